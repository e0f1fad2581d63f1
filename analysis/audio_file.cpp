// Audio file back end: any regular file libsndfile reads, converted to the
// capture format (channels mixed or duplicated; another sample rate
// converted with libsamplerate, so the music plays at its own speed and
// pitch without folding its highs back into the band) and paced in real
// time. After the end of the file the input stays silent, as a sound card
// does when the music stops, for as long as the program runs, unless the
// file is set to loop (a short one then plays from memory). FIFOs and devices are refused at once (a FIFO without
// a writer would otherwise hold up the open for ever); standard input has
// its own back end.
#include "analysis/audio_file.h"

#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/audio_backend.h"
#include "analysis/audio_pacer.h"
#include "analysis/source_window.h"

namespace lv {
namespace {

constexpr int chunkFrames = 1024;

// A looping file of at most this many samples (all channels) is read once
// and played from memory: a file of a few frames would otherwise be sought
// and read again hundreds of times per block.
constexpr sf_count_t memoryLoopSamples = 1 << 18;   // 1 MiB of floats

std::atomic<bool> loopFiles{false};

struct FileStream {
    SNDFILE* file = nullptr;
    int fd = -1;                     // the file's descriptor, closed after file
    int fileChannels = 0;
    AudioFormat format;
    bool loop = false;
    bool ended = false;              // no more file frames will come
    SRC_STATE* converter = nullptr;  // null at our own rate
    double ratio = 1.0;              // output frames per file frame
    std::vector<float> readBuffer;   // file frames as the file has them
    std::vector<float> whole;        // a short looping file, all of it
    size_t wholeAt = 0;              // the next frame of it
    std::vector<float> input;        // file frames in the output channel count
    size_t inputUsed = 0;            // frames of input already converted
    std::vector<float> output;       // converted frames
    AudioPacer pacer;
    explicit FileStream(int bytesPerSecond) : pacer(bytesPerSecond) {}
};

// Reads up to a chunk of file frames (from the start again when looping);
// 0 once the file has nothing more to give.
sf_count_t readFile(FileStream& f) {
    f.readBuffer.resize(static_cast<size_t>(chunkFrames) * f.fileChannels);
    if (!f.whole.empty()) {   // a whole chunk, the file over and over
        const size_t ch = static_cast<size_t>(f.fileChannels);
        const size_t frames = f.whole.size() / ch;
        for (size_t done = 0; done < static_cast<size_t>(chunkFrames);) {
            const size_t n = std::min(frames - f.wholeAt, static_cast<size_t>(chunkFrames) - done);
            std::copy_n(f.whole.begin() + static_cast<ptrdiff_t>(f.wholeAt * ch), n * ch,
                        f.readBuffer.begin() + static_cast<ptrdiff_t>(done * ch));
            done += n;
            f.wholeAt = (f.wholeAt + n) % frames;
        }
        return chunkFrames;
    }
    sf_count_t got = sf_readf_float(f.file, f.readBuffer.data(), chunkFrames);
    if (got <= 0 && f.loop && sf_seek(f.file, 0, SEEK_SET) == 0)
        got = sf_readf_float(f.file, f.readBuffer.data(), chunkFrames);   // nothing even then: an empty file
    return got < 0 ? 0 : got;
}

// Appends the next file frames to input, in the output channel count;
// false at the end of the file.
bool readMore(FileStream& f) {
    const sf_count_t got = f.ended ? 0 : readFile(f);
    if (got <= 0) {
        f.ended = true;
        return false;
    }
    if (f.inputUsed > 0) {
        f.input.erase(f.input.begin(), f.input.begin() + static_cast<ptrdiff_t>(f.inputUsed * f.format.channels));
        f.inputUsed = 0;
    }
    const int in = f.fileChannels;
    for (sf_count_t i = 0; i < got; ++i) {
        const float* frame = &f.readBuffer[static_cast<size_t>(i) * in];
        if (f.format.channels == 1) {
            f.input.push_back(in == 1 ? frame[0] : (frame[0] + frame[1]) * 0.5f);
        } else {
            f.input.push_back(frame[0]);
            f.input.push_back(in == 1 ? frame[0] : frame[1]);
        }
    }
    return true;
}

size_t outputFrames(const FileStream& f) { return f.output.size() / static_cast<size_t>(f.format.channels); }

// Makes at least `wanted` output frames, or as many as the file still gives.
void fill(FileStream& f, size_t wanted) {
    const size_t ch = static_cast<size_t>(f.format.channels);
    while (outputFrames(f) < wanted) {
        const size_t pending = f.input.size() / ch - f.inputUsed;
        if (pending == 0 && !f.ended && readMore(f)) continue;
        if (!f.converter) {
            if (pending == 0) return;
            f.output.insert(f.output.end(), f.input.begin() + static_cast<ptrdiff_t>(f.inputUsed * ch), f.input.end());
            f.inputUsed += pending;
            continue;
        }
        const size_t room = static_cast<size_t>(chunkFrames * std::max(1.0, f.ratio)) + 16;
        const size_t at = f.output.size();
        f.output.resize(at + room * ch);
        SRC_DATA d{};
        d.data_in = f.input.data() + f.inputUsed * ch;
        d.input_frames = static_cast<long>(pending);
        d.data_out = f.output.data() + at;
        d.output_frames = static_cast<long>(room);
        d.end_of_input = f.ended ? 1 : 0;
        d.src_ratio = f.ratio;
        const int error = src_process(f.converter, &d);
        f.output.resize(at + static_cast<size_t>(error ? 0 : d.output_frames_gen) * ch);
        if (error) {
            f.ended = true;
            return;
        }
        f.inputUsed += static_cast<size_t>(d.input_frames_used);
        if (f.ended && d.output_frames_gen == 0) return;   // the converter has given its last frames
    }
}

void putSample(unsigned char*& out, int bits, float x) {
    const double scaled = std::clamp(static_cast<double>(x) * 2147483648.0, -2147483648.0, 2147483647.0);
    int32_t v = static_cast<int32_t>(std::lrint(scaled));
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

struct Opened {
    int fd = -1;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    std::string error;
};

Opened openFile(const std::string& path, int rate) {
    Opened o;
    o.fd = openRegularFile(path, &o.error);
    if (o.fd < 0) return o;
    o.file = sf_open_fd(o.fd, SFM_READ, &o.info, SF_FALSE);
    if (!o.file) {
        o.error = std::string("it is no sound file that can be read (") + sf_strerror(nullptr) + ")";
    } else if (o.info.channels < 1 || o.info.samplerate < 1) {
        o.error = "its header gives no channels or no sample rate";
    } else if (o.info.frames <= 0) {
        o.error = "it holds no sound";
    } else if (o.info.samplerate != rate && !src_is_valid_ratio(double(rate) / o.info.samplerate)) {
        o.error = "its sample rate of " + std::to_string(o.info.samplerate) + " Hz cannot be converted to " +
                  std::to_string(rate) + " Hz (convert the file first, e.g. with sox or ffmpeg)";
    }
    if (!o.error.empty()) {
        if (o.file) sf_close(o.file);
        o.file = nullptr;
        ::close(o.fd);
        o.fd = -1;
    }
    return o;
}

void* openCapture(const AudioFormat& format, int, const std::string& path) {
    Opened o = openFile(path, format.rate);
    if (!o.file) return nullptr;
    auto* f = new FileStream(format.rate * format.frameBytes());
    f->file = o.file;
    f->fd = o.fd;
    f->fileChannels = o.info.channels;
    f->format = format;
    f->loop = loopFiles.load();
    if (f->loop && o.info.frames * o.info.channels <= memoryLoopSamples) {
        f->whole.resize(static_cast<size_t>(o.info.frames * o.info.channels));
        const sf_count_t got = sf_readf_float(f->file, f->whole.data(), o.info.frames);
        f->whole.resize(static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(o.info.channels));
        if (f->whole.empty()) sf_seek(f->file, 0, SEEK_SET);   // read as it comes, then
    }
    if (o.info.samplerate != format.rate) {
        int error = 0;
        f->converter = src_new(SRC_SINC_FASTEST, format.channels, &error);
        f->ratio = double(format.rate) / o.info.samplerate;
        if (!f->converter) {
            sf_close(f->file);
            ::close(f->fd);
            delete f;
            return nullptr;
        }
    }
    return f;
}

int read(void* stream, void* buffer, int maxBytes) {
    auto& f = *static_cast<FileStream*>(stream);
    const int frameBytes = f.format.frameBytes();
    const int frames = std::min(maxBytes / frameBytes, chunkFrames);
    if (frames <= 0) return 0;
    const size_t ch = static_cast<size_t>(f.format.channels);
    fill(f, static_cast<size_t>(frames));
    const size_t have = std::min(outputFrames(f), static_cast<size_t>(frames));
    auto* out = static_cast<unsigned char*>(buffer);
    for (size_t i = 0; i < have * ch; ++i) putSample(out, f.format.bits, f.output[i]);
    std::memset(out, f.format.bits == 8 ? 128 : 0, (static_cast<size_t>(frames) - have) * frameBytes);   // silence after the end
    f.output.erase(f.output.begin(), f.output.begin() + static_cast<ptrdiff_t>(have * ch));
    f.pacer.pace(frames * frameBytes);
    return frames * frameBytes;
}

void close(void* stream) {
    auto* f = static_cast<FileStream*>(stream);
    if (f->converter) src_delete(f->converter);
    sf_close(f->file);
    ::close(f->fd);
    delete f;
}

const AudioBackend backend{"file", openCapture, read, nullptr, nullptr, close, nullptr};

}  // namespace

int openRegularFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = "it is not a regular file (a FIFO, device or folder is refused)";
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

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

bool checkAudioFile(const std::string& path, int rate, std::string* error) {
    Opened o = openFile(path, rate);
    if (!o.file) {
        *error = o.error;
        return false;
    }
    sf_close(o.file);
    ::close(o.fd);
    return true;
}

void setFileInputLoop(bool loop) { loopFiles.store(loop); }

}  // namespace lv
