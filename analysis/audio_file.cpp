// Audio file back end: any regular file libsndfile reads, converted to the
// capture format (channels mixed or duplicated, rate converted by linear
// interpolation) and paced in real time. After the end of the file the
// input stays silent, as a sound card does when the music stops, for as
// long as the program runs. FIFOs and devices are refused at once (a FIFO
// without a writer would otherwise hold up the open for ever); standard
// input has its own back end.
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/audio_backend.h"
#include "analysis/audio_pacer.h"
#include "analysis/source_window.h"

namespace lv {
namespace {

constexpr int chunkFrames = 1024;

struct FileStream {
    SNDFILE* file = nullptr;
    int fd = -1;                    // the file's descriptor, closed after file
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

int64_t sourceFrames(const FileStream& f) {
    return static_cast<int64_t>(f.source.size()) / f.format.channels;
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

// Opens path only when it is a regular file, without ever waiting for a
// writer; -1 otherwise.
int openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void* openCapture(const AudioFormat& format, int, const std::string& path) {
    const int fd = openRegularFile(path);
    if (fd < 0) return nullptr;
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (file && (info.channels < 1 || info.samplerate < 1)) {
        sf_close(file);
        file = nullptr;
    }
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    auto* f = new FileStream(format.rate * format.frameBytes());
    f->file = file;
    f->fd = fd;
    f->fileChannels = info.channels;
    f->format = format;
    f->step = double(info.samplerate) / format.rate;
    return f;
}

// Lets go of the frames behind the position.
void dropBehind(FileStream& f) {
    const SourceAdvance a = advanceSource(f.position, sourceFrames(f), f.ended);
    f.source.erase(f.source.begin(), f.source.begin() + static_cast<ptrdiff_t>(a.drop * f.format.channels));
    f.position = a.position;
}

// Makes sure the window holds the two frames the output frame at the
// position blends (unless the file has ended). The window is trimmed once
// a chunk lies behind the position, so that a file at many times our rate
// never piles up more than about a chunk.
void fillWindow(FileStream& f) {
    for (;;) {
        if (f.position >= chunkFrames) dropBehind(f);
        if (f.ended || sourceFrames(f) >= static_cast<int64_t>(f.position) + 2) return;
        readMore(f, chunkFrames);
    }
}

int read(void* stream, void* buffer, int maxBytes) {
    auto& f = *static_cast<FileStream*>(stream);
    const int frameBytes = f.format.frameBytes();
    const int frames = std::min(maxBytes / frameBytes, chunkFrames);
    if (frames <= 0) return 0;
    const size_t ch = static_cast<size_t>(f.format.channels);
    auto* out = static_cast<unsigned char*>(buffer);
    for (int j = 0; j < frames; ++j) {
        fillWindow(f);
        const auto i = static_cast<size_t>(f.position);
        const double frac = f.position - static_cast<double>(i);
        for (size_t c = 0; c < ch; ++c) {
            const size_t a = i * ch + c;
            const double s0 = a < f.source.size() ? f.source[a] : 0.0;
            const double s1 = a + ch < f.source.size() ? f.source[a + ch] : 0.0;
            const double v = frac == 0.0 ? s0 : s0 + (s1 - s0) * frac;
            putSample(out, f.format.bits, static_cast<int32_t>(std::clamp(std::lround(v), -2147483648L, 2147483647L)));
        }
        f.position += f.step;
    }
    dropBehind(f);
    f.pacer.pace(frames * frameBytes);
    return frames * frameBytes;
}

void close(void* stream) {
    auto* f = static_cast<FileStream*>(stream);
    sf_close(f->file);
    ::close(f->fd);
    delete f;
}

const AudioBackend backend{"file", openCapture, read, nullptr, nullptr, close, nullptr};

}  // namespace

SourceAdvance advanceSource(double position, int64_t available, bool ended) {
    const double whole = std::floor(position);
    const int64_t drop = whole <= 0.0                               ? 0
                         : whole >= static_cast<double>(available) ? available
                                                                     : static_cast<int64_t>(whole);
    double rest = position - static_cast<double>(drop);
    const auto end = static_cast<double>(available - drop);
    if (ended && rest > end) rest = end;
    return {drop, rest};
}

const AudioBackend& fileAudioBackend() {
    return backend;
}

}  // namespace lv
