#include "analysis/capture.h"

#include <pthread.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/wake.h"

namespace lv {

std::atomic<int> captureState{0};
std::atomic<int> captureStreamOpen{0};

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds retryInterval{2000};
constexpr milliseconds stopWaitLimit{500};

enum class Config { captureOnly, passThrough, playback };

// One run of the capture thread, from startAudio to stopAudio. The thread
// shares it, so a thread abandoned by stopAudio (its stream hangs) still
// owns valid buffers and streams until it returns.
struct Session {
    const AudioBackend* backend = nullptr;
    std::string sourceName;
    AudioFormat format;
    int blockBytes = 0;
    Config config = Config::captureOnly;
    int inDevice = -1;
    int outDevice = -1;
    CaptureHandoff capture = nullptr;
    PassThroughHandoff passThrough = nullptr;
    PlaybackHandoff playback = nullptr;
    void* in = nullptr;
    void* out = nullptr;
    std::vector<std::vector<unsigned char>> inBuffers;
    std::vector<std::vector<unsigned char>> outBuffers;
    bool openOnThread = false;   // the first open is the capture thread's
    std::atomic<bool> abandoned{false};
};

// Module state; changed only under controlLock by the controlling thread.
struct Module {
    std::mutex controlLock;
    bool formatSet = false;
    AudioFormat format;
    int bufferCount = 0;
    int blockBytes = 0;
    const AudioBackend* backend = nullptr;
    std::string sourceName;
    std::shared_ptr<Session> session;
    std::thread thread;
};

// Never destroyed: a capture that a source change started on its worker may
// still be running while the process exits, and a joinable thread must not
// be destroyed then.
Module& module() {
    static Module& m = *new Module;
    return m;
}

// Guards captureStreamOpen against a thread that stopAudio has abandoned:
// such a thread may finish an open long after the stop and must not report
// its stream.
std::mutex streamFlagLock;

void reportStream(const Session& s, bool open) {
    std::lock_guard<std::mutex> g(streamFlagLock);
    if (!s.abandoned.load()) captureStreamOpen.store(open ? 1 : 0);
}

void abandon(Session& s) {
    std::lock_guard<std::mutex> g(streamFlagLock);
    s.abandoned.store(true);
    captureStreamOpen.store(0);
}

void closeStreams(Session& s) {
    if (s.in) s.backend->close(s.in);
    if (s.out) s.backend->close(s.out);
    s.in = s.out = nullptr;
    reportStream(s, false);
}

bool openStreams(Session& s) {
    const int captureDevice = s.config == Config::playback ? -1 : s.inDevice;
    s.in = s.backend->openCapture(s.format, captureDevice, s.sourceName);
    if (s.in && s.config != Config::captureOnly) {
        s.out = s.backend->openPlayback ? s.backend->openPlayback(s.format, s.outDevice) : nullptr;
        if (!s.out) closeStreams(s);
    }
    if (s.in) reportStream(s, true);
    return s.in != nullptr;
}

bool stopRequested(const Session& s) {
    return s.abandoned.load() || captureState.load() != 1;
}

// Waits one retry interval and tries to open again. The wait sleeps on
// captureState, which stopAudio changes and wakes, so a stop ends it at once.
void reopenAfterPause(Session& s) {
    const auto until = Clock::now() + retryInterval;
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        if (stopRequested(s)) return;
        const auto left = std::chrono::ceil<milliseconds>(until - now);
        sleepWhileEquals(captureState, 1, static_cast<int>(left.count()));
    }
    if (!stopRequested(s)) openStreams(s);
}

// Hands one complete block on; false when the playback stream is lost.
bool deliver(Session& s, int index) {
    void* input = s.inBuffers[index].data();
    void* output = s.outBuffers[index].data();
    switch (s.config) {
    case Config::captureOnly:
        s.capture(input, s.blockBytes);
        return true;
    case Config::passThrough:
        s.passThrough(input, output, s.blockBytes);
        break;
    case Config::playback:
        s.playback(output, s.blockBytes);
        break;
    }
    return s.backend->write(s.out, output, s.blockBytes) >= 0;
}

void captureLoop(std::shared_ptr<Session> session) {
    pthread_setname_np(pthread_self(), "lv-capture");
    Session& s = *session;
    const int bufferCount = static_cast<int>(s.inBuffers.size());
    int index = 0;
    int fill = 0;
    while (!stopRequested(s)) {
        if (!s.in) {
            if (s.openOnThread) {
                s.openOnThread = false;
                openStreams(s);
            } else {
                reopenAfterPause(s);
            }
            fill = 0;
            continue;
        }
        unsigned char* block = s.inBuffers[index].data();
        const int n = s.backend->read(s.in, block + fill, s.blockBytes - fill);
        if (n < 0) {
            closeStreams(s);
            continue;
        }
        fill += std::min(n, s.blockBytes - fill);
        if (fill < s.blockBytes) continue;
        fill = 0;
        if (stopRequested(s)) break;
        if (!deliver(s, index)) closeStreams(s);
        index = (index + 1) % bufferCount;
    }
    closeStreams(s);
    // Acknowledge the stop, unless stopAudio has given up on this thread.
    if (!s.abandoned.load()) {
        int expected = 0;
        captureState.compare_exchange_strong(expected, -1);
    }
}

bool validRate(int rate) {
    for (int r : {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000})
        if (rate == r) return true;
    return false;
}

// Starts a capture session. With openNow the streams are opened here and a
// failure is returned; otherwise the capture thread opens them.
int start(int input, int output, CaptureHandoff capture, PassThroughHandoff passThrough,
          PlaybackHandoff playback, bool openNow) {
    Module& m = module();
    std::lock_guard<std::mutex> guard(m.controlLock);
    if (captureState.load() == 1) return audioAlreadyRunning;
    if (!m.formatSet) return audioNoFormat;

    auto s = std::make_shared<Session>();
    if (input > 0 && output > 0 && passThrough) {
        s->config = Config::passThrough;
        s->passThrough = passThrough;
    } else if (input > 0 && output == 0 && capture) {
        s->config = Config::captureOnly;
        s->capture = capture;
    } else if (input == 0 && output > 0 && playback) {
        s->config = Config::playback;
        s->playback = playback;
    } else {
        return audioOpenFailed;  // fits no configuration: nothing is opened
    }
    // Device d > 0 is system device d - 3: 2 the default (-1), 3 the first.
    s->inDevice = input - 3;
    s->outDevice = output - 3;
    if ((input > 0 && s->inDevice < -1) || (output > 0 && s->outDevice < -1)) return audioOpenFailed;

    s->backend = m.backend ? m.backend : &platformAudioBackend();
    s->sourceName = m.sourceName;
    s->format = m.format;
    s->blockBytes = m.blockBytes;
    s->inBuffers.assign(m.bufferCount, std::vector<unsigned char>(m.blockBytes));
    s->outBuffers.assign(m.bufferCount, std::vector<unsigned char>(m.blockBytes));
    s->openOnThread = !openNow;
    if (openNow && !openStreams(*s)) return audioOpenFailed;

    if (m.thread.joinable()) m.thread.join();  // a thread that already acknowledged
    captureState.store(1);
    try {
        m.thread = std::thread(captureLoop, s);
    } catch (const std::system_error&) {
        captureState.store(0);
        closeStreams(*s);
        return audioOpenFailed;
    }
    m.session = std::move(s);
    return audioOk;
}

}  // namespace

int setupAudioFormat(int bufferCount, int exponent, int rate, int bits, int channels) {
    Module& m = module();
    std::lock_guard<std::mutex> guard(m.controlLock);
    if (captureState.load() == 1) return audioAlreadyRunning;
    if (exponent < 8 || exponent > 16) return audioInvalidParameter;
    if (bufferCount < 2 || bufferCount > 8) return audioInvalidParameter;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return audioInvalidParameter;
    if (channels != 1 && channels != 2) return audioInvalidParameter;
    if (!validRate(rate)) return audioInvalidParameter;

    const int frames = static_cast<int>(std::lround(std::pow(2.0, exponent)));
    m.bufferCount = bufferCount;
    m.blockBytes = static_cast<int>(std::lround(frames * channels * (bits / 8.0)));
    m.format.rate = rate;
    m.format.bits = bits;
    m.format.channels = channels;
    m.format.blockFrames = frames;
    m.formatSet = true;
    return audioOk;
}

int startAudio(int input, int output, CaptureHandoff handoff) {
    return start(input, output, handoff, nullptr, nullptr, true);
}
int startAudio(int input, int output, PassThroughHandoff handoff) {
    return start(input, output, nullptr, handoff, nullptr, true);
}
int startAudio(int input, int output, PlaybackHandoff handoff) {
    return start(input, output, nullptr, nullptr, handoff, true);
}

int startAudioInBackground(int input, int output, CaptureHandoff handoff) {
    return start(input, output, handoff, nullptr, nullptr, false);
}
int startAudioInBackground(int input, int output, PassThroughHandoff handoff) {
    return start(input, output, nullptr, handoff, nullptr, false);
}
int startAudioInBackground(int input, int output, PlaybackHandoff handoff) {
    return start(input, output, nullptr, nullptr, handoff, false);
}

int stopAudio() {
    Module& m = module();
    std::lock_guard<std::mutex> guard(m.controlLock);
    if (captureState.load() != 1) return audioNotRunning;
    captureState.store(0);
    wakeSleepers(captureState);   // a thread waiting to re-open
    const auto until = Clock::now() + stopWaitLimit;
    while (captureState.load() != -1 && Clock::now() < until)
        std::this_thread::sleep_for(milliseconds(1));
    if (captureState.load() == -1) {
        if (m.thread.joinable()) m.thread.join();
    } else {
        // The stream hangs (device gone, server frozen): leave the thread to
        // finish on its own; it closes its streams and touches nothing else.
        abandon(*m.session);
        if (m.thread.joinable()) m.thread.detach();
    }
    m.session.reset();
    captureStreamOpen.store(0);
    captureState.store(0);
    return audioOk;
}

int audioBlockBytes() {
    Module& m = module();
    std::lock_guard<std::mutex> guard(m.controlLock);
    return m.formatSet ? m.blockBytes : 0;
}

void useAudioBackend(const AudioBackend& backend, const std::string& sourceName) {
    Module& m = module();
    std::lock_guard<std::mutex> guard(m.controlLock);
    m.backend = &backend;
    m.sourceName = sourceName;
}

std::string serverSourceFor(const std::string& setting) {
    if (setting.empty() || setting == "monitor") return "@DEFAULT_MONITOR@";
    if (setting == "default") return "@DEFAULT_SOURCE@";
    return setting;
}

bool listCaptureSources(std::vector<AudioSource>* sources, std::string* error) {
    const AudioBackend& b = platformAudioBackend();
    if (!b.listSources) {
        if (error) *error = std::string("the ") + b.name + " back end has no sources";
        return false;
    }
    return b.listSources(sources, error);
}

}  // namespace lv
