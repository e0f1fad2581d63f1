// Platforms without a supported sound server: the system runs without sound.
#include "analysis/audio_backend.h"

namespace lv {

const AudioBackend& platformAudioBackend() {
    return noAudioBackend();
}

}  // namespace lv
