// Standard-input back end: raw s16le stereo 44100 Hz, paced in real time
// (a writer that is faster than real time simply blocks on the pipe). After
// the end of the input it stays silent.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "analysis/audio_backend.h"
#include "analysis/audio_pacer.h"

namespace lv {
namespace {

constexpr int bytesPerSecond = 44100 * 4;
constexpr int silenceChunk = 4096;

struct StdinStream {
    bool ended = false;
    AudioPacer pacer{bytesPerSecond};
};

void* openCapture(const AudioFormat& format, int, const std::string&) {
    if (format.rate != 44100 || format.bits != 16 || format.channels != 2) return nullptr;
    return new StdinStream;
}

int read(void* stream, void* buffer, int maxBytes) {
    auto& s = *static_cast<StdinStream*>(stream);
    if (maxBytes <= 0) return 0;
    if (s.ended) {
        const int n = std::min(maxBytes, silenceChunk);
        std::memset(buffer, 0, static_cast<size_t>(n));
        s.pacer.pace(n);
        return n;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&p, 1, 100);
    if (ready <= 0) return 0;
    const ssize_t n = ::read(STDIN_FILENO, buffer, static_cast<size_t>(maxBytes));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    if (n <= 0) {
        s.ended = true;
        return 0;
    }
    s.pacer.pace(static_cast<int>(n));
    return static_cast<int>(n);
}

void close(void* stream) {
    delete static_cast<StdinStream*>(stream);
}

const AudioBackend backend{"stdin", openCapture, read, nullptr, nullptr, close, nullptr};

}  // namespace

const AudioBackend& stdinAudioBackend() {
    return backend;
}

}  // namespace lv
