// Audio file back end: any file libsndfile reads, converted to the capture
// format (channels mixed or duplicated, rate converted by linear
// interpolation) and paced in real time. After the end of the file the
// input stays silent, as a sound card does when the music stops.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/audio_backend.h"
#include "analysis/audio_pacer.h"

namespace lv {
namespace {

constexpr int chunkFrames = 1024;

struct FileStream {
    SNDFILE* file = nullptr;
    int fileChannels = 0;
    AudioFormat format;
    double step = 1.0;              // file frames per output frame
    double position = 0.0;          // of the next output frame within source
    std::vector<int32_t> source;    // file frames in the output channel count
    std::vector<int32_t> readBuffer;
    bool ended = false;
    AudioPacer pacer;
    explicit FileStream(int bytesPerSecond) : pacer(bytesPerSecond) {}
};

int sourceFrames(const FileStream& f) {
    return static_cast<int>(f.source.size()) / f.format.channels;
}

// Appends up to `frames` file frames to source; false at the end of the file.
bool readMore(FileStream& f, int frames) {
    f.readBuffer.resize(static_cast<size_t>(frames) * f.fileChannels);
    const sf_count_t got = f.ended ? 0 : sf_readf_int(f.file, f.readBuffer.data(), frames);
    if (got <= 0) {
        f.ended = true;
        return false;
    }
    const int in = f.fileChannels;
    for (sf_count_t i = 0; i < got; ++i) {
        const int32_t* frame = &f.readBuffer[static_cast<size_t>(i) * in];
        if (f.format.channels == 1) {
            const int64_t sum = in == 1 ? frame[0] : (int64_t(frame[0]) + frame[1]) / 2;
            f.source.push_back(static_cast<int32_t>(sum));
        } else {
            f.source.push_back(frame[0]);
            f.source.push_back(in == 1 ? frame[0] : frame[1]);
        }
    }
    return true;
}

void putSample(unsigned char*& out, int bits, int32_t v) {
    switch (bits) {
    case 8:
        *out++ = static_cast<unsigned char>((v >> 24) + 128);
        break;
    case 16:
        v >>= 16;
        *out++ = static_cast<unsigned char>(v & 0xFF);
        *out++ = static_cast<unsigned char>((v >> 8) & 0xFF);
        break;
    case 24:
        v >>= 8;
        for (int b = 0; b < 3; ++b) *out++ = static_cast<unsigned char>((v >> (8 * b)) & 0xFF);
        break;
    default:
        for (int b = 0; b < 4; ++b) *out++ = static_cast<unsigned char>((uint32_t(v) >> (8 * b)) & 0xFF);
        break;
    }
}

void* openCapture(const AudioFormat& format, int, const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return nullptr;
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(file);
        return nullptr;
    }
    auto* f = new FileStream(format.rate * format.frameBytes());
    f->file = file;
    f->fileChannels = info.channels;
    f->format = format;
    f->step = double(info.samplerate) / format.rate;
    return f;
}

int read(void* stream, void* buffer, int maxBytes) {
    auto& f = *static_cast<FileStream*>(stream);
    const int frameBytes = f.format.frameBytes();
    const int frames = std::min(maxBytes / frameBytes, chunkFrames);
    if (frames <= 0) return 0;
    const int ch = f.format.channels;
    auto* out = static_cast<unsigned char*>(buffer);
    for (int j = 0; j < frames; ++j) {
        const int i = static_cast<int>(f.position);
        while (!f.ended && sourceFrames(f) < i + 2) readMore(f, chunkFrames);
        const double frac = f.position - i;
        for (int c = 0; c < ch; ++c) {
            const size_t a = static_cast<size_t>(i) * ch + c;
            const double s0 = a < f.source.size() ? f.source[a] : 0.0;
            const double s1 = a + ch < f.source.size() ? f.source[a + ch] : 0.0;
            const double v = frac == 0.0 ? s0 : s0 + (s1 - s0) * frac;
            putSample(out, f.format.bits, static_cast<int32_t>(std::clamp(std::lround(v), -2147483648L, 2147483647L)));
        }
        f.position += f.step;
    }
    // Drop the source frames that no later output frame needs.
    const int used = std::min(static_cast<int>(f.position), sourceFrames(f));
    f.source.erase(f.source.begin(), f.source.begin() + static_cast<ptrdiff_t>(used) * ch);
    f.position -= used;
    f.pacer.pace(frames * frameBytes);
    return frames * frameBytes;
}

void close(void* stream) {
    auto* f = static_cast<FileStream*>(stream);
    sf_close(f->file);
    delete f;
}

const AudioBackend backend{"file", openCapture, read, nullptr, nullptr, close, nullptr};

}  // namespace

const AudioBackend& fileAudioBackend() {
    return backend;
}

}  // namespace lv
