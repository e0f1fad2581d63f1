// No input: the stream opens and never delivers, so the system runs on
// without sound.
#include <chrono>
#include <thread>

#include "analysis/audio_backend.h"

namespace lv {
namespace {

int noStream;

void* openCapture(const AudioFormat&, int, const std::string&) {
    return &noStream;
}

int read(void*, void*, int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

void close(void*) {}

const AudioBackend backend{"none", openCapture, read, nullptr, nullptr, close, nullptr};

}  // namespace

const AudioBackend& noAudioBackend() {
    return backend;
}

}  // namespace lv
