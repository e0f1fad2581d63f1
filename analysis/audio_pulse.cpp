// PulseAudio back end (also serves PipeWire's PulseAudio server). Each
// stream has its own main loop that the capture thread runs while it reads,
// so a fragment costs one wake-up of one thread; a read waits at most
// 100 ms, so a stop request is seen at once even when the server hangs.
//
// The source is found here, never left to the server: "@DEFAULT_MONITOR@"
// is the monitor of the server's default output (PipeWire does not resolve
// that name itself), "" or "@DEFAULT_SOURCE@" the default source, any other
// name that source. The stream may not be moved by the server: a named
// source that goes away ends the stream and it is waited for, and a change
// of the default output or source (server events) moves us ourselves.
#include <pulse/error.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "analysis/audio_backend.h"
#include "analysis/audio_notices.h"
#include "analysis/pulse_util.h"

namespace lv {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* captureStreamName = "Sound for the lights";
constexpr const char* monitorToken = "@DEFAULT_MONITOR@";
constexpr const char* defaultToken = "@DEFAULT_SOURCE@";
// No fragment for this long while the stream should run: the server is
// asked whether it is there at all.
constexpr milliseconds quietLimit{500};
// A stream the server has not started after this long never will be by
// itself (PipeWire without its session manager).
constexpr milliseconds startLimit{1500};

// A named source the capture lost: its absence was said once already.
std::mutex goneLock;
std::string goneSource;

pa_sample_format_t sampleFormat(int bits) {
    switch (bits) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    case 24: return PA_SAMPLE_S24LE;
    default: return PA_SAMPLE_S32LE;
    }
}

enum class Target { monitor, defaultSource, named };

// The notice that names the source in use.
struct Saying {
    AudioNotice what = AudioNotice::capturingNamed;
    std::string a1, a2;
};

struct PulseStream {
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    bool playback = false;
    // Capture: what is wanted and what the stream is on.
    Target target = Target::named;
    std::string wanted;        // the named source
    std::string source;        // the source the stream records from
    Saying saying;             // the notice that names it
    pa_sample_spec spec{};
    pa_buffer_attr attr{};
    bool devicesChanged = false;   // a server event since the last look
    // Fragments.
    const uint8_t* fragment = nullptr;   // peeked and not yet dropped
    size_t fragmentBytes = 0;
    size_t fragmentUsed = 0;
    bool peeked = false;
    // Whether sound comes.
    Clock::time_point lastSound;
    Clock::time_point pingSent;
    pa_operation* ping = nullptr;
    bool started = false;      // the stream became ready
    bool stalled = false;      // said that nothing comes
};

void dropStream(PulseStream* p) {
    if (!p->stream) return;
    if (p->peeked) pa_stream_drop(p->stream);
    p->peeked = false;
    pa_stream_set_state_callback(p->stream, nullptr, nullptr);
    pa_stream_disconnect(p->stream);
    pa_stream_unref(p->stream);
    p->stream = nullptr;
}

void closeStream(PulseStream* p) {
    if (p->ping) {
        pa_operation_cancel(p->ping);
        pa_operation_unref(p->ping);
    }
    dropStream(p);
    if (p->context) {
        pa_context_set_subscribe_callback(p->context, nullptr, nullptr);
        pa_context_disconnect(p->context);
        pa_context_unref(p->context);
    }
    if (p->loop) pa_mainloop_free(p->loop);
    delete p;
}

bool contextGood(PulseStream* p) { return PA_CONTEXT_IS_GOOD(pa_context_get_state(p->context)); }

void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
    static_cast<PulseStream*>(data)->devicesChanged = true;
}

// The source the target stands for now, and the words for it; false with
// the reason said when there is none.
bool resolve(PulseStream* p, std::string* source, Saying* saying) {
    pulse::ServerDevices d;
    if (!pulse::listServerDevices(p->context, p->loop, &d)) return false;
    switch (p->target) {
    case Target::monitor:
        if (d.defaultSinkMonitor.empty()) {
            audioNotice(AudioNotice::noDefaultOutput);
            return false;
        }
        *source = d.defaultSinkMonitor;
        *saying = {AudioNotice::capturingMonitor, d.defaultSinkDescription, d.defaultSinkMonitor};
        return true;
    case Target::defaultSource:
        if (d.defaultSource.empty()) {
            audioNotice(AudioNotice::noDefaultSource);
            return false;
        }
        *source = d.defaultSource;
        *saying = {AudioNotice::capturingDefault, d.defaultSource, {}};
        return true;
    case Target::named:
        for (const AudioSource& s : d.sources)
            if (s.name == p->wanted) {
                *source = p->wanted;
                *saying = {AudioNotice::capturingNamed, p->wanted, {}};
                return true;
            }
        {
            std::lock_guard<std::mutex> g(goneLock);
            if (goneSource == p->wanted) return false;   // said when it went
        }
        audioNotice(AudioNotice::noSuchSource, p->wanted);
        return false;
    }
    return false;
}

// A record stream on p->source that the server may not move elsewhere.
bool connectRecord(PulseStream* p) {
    p->stream = pa_stream_new(p->context, captureStreamName, &p->spec, nullptr);
    if (!p->stream) return false;
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(p->stream, p->source.c_str(), &p->attr, flags) < 0) {
        dropStream(p);
        return false;
    }
    p->started = false;
    p->lastSound = Clock::now();
    return true;
}

// Waits (at most `limit`) until the stream runs; false when it failed.
bool waitForStart(PulseStream* p, milliseconds limit) {
    const auto until = Clock::now() + limit;
    pa_stream_state_t s;
    while ((s = pa_stream_get_state(p->stream)) == PA_STREAM_CREATING && Clock::now() < until &&
           pulse::iterate(p->loop, 50000)) {
    }
    return s == PA_STREAM_READY || s == PA_STREAM_CREATING;
}

void announce(PulseStream* p) {
    if (p->started)
        audioNotice(p->saying.what, p->saying.a1, p->saying.a2);
    else
        audioNotice(AudioNotice::neverStarts);
}

// The name of device n (n >= 0) of the server's sources or outputs; empty
// when there are fewer.
std::string deviceName(bool sinks, int n) {
    pulse::ServerDevices d;
    if (!pulse::listServerDevices(&d, nullptr)) return {};
    if (sinks) return n < static_cast<int>(d.sinks.size()) ? d.sinks[n] : std::string();
    return n < static_cast<int>(d.sources.size()) ? d.sources[n].name : std::string();
}

void* openCapture(const AudioFormat& format, int device, std::string name) {
    if (name.empty() && device >= 0) {
        name = deviceName(false, device);
        if (name.empty()) return nullptr;
    }
    auto* p = new PulseStream;
    p->loop = pa_mainloop_new();
    p->context = pulse::newContext(pa_mainloop_get_api(p->loop));
    if (!pulse::connectAndWait(p->context, p->loop)) {
        audioNotice(AudioNotice::cannotReach, pulse::serverProblem(p->context));
        closeStream(p);
        return nullptr;
    }
    p->target = name == monitorToken                      ? Target::monitor
                : name.empty() || name == defaultToken ? Target::defaultSource
                                                       : Target::named;
    p->wanted = name;
    p->spec = {sampleFormat(format.bits), static_cast<uint32_t>(format.rate), static_cast<uint8_t>(format.channels)};
    // A quarter of a block per fragment: a block is complete at most a
    // quarter block after its last sample was played, at four wake-ups a
    // block.
    const int blockFrames = format.blockFrames > 0 ? format.blockFrames : 1024;
    p->attr.maxlength = static_cast<uint32_t>(-1);
    p->attr.tlength = static_cast<uint32_t>(-1);
    p->attr.prebuf = static_cast<uint32_t>(-1);
    p->attr.minreq = static_cast<uint32_t>(-1);
    p->attr.fragsize = static_cast<uint32_t>(std::max(64, blockFrames / 4) * format.frameBytes());
    pa_context_set_subscribe_callback(p->context, onEvent, p);
    pa_operation* sub = pa_context_subscribe(
        p->context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK |
                                                        PA_SUBSCRIPTION_MASK_SOURCE),
        nullptr, nullptr);
    if (sub) pa_operation_unref(sub);
    if (!resolve(p, &p->source, &p->saying) || !connectRecord(p) || !waitForStart(p, startLimit)) {
        closeStream(p);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> g(goneLock);
        goneSource.clear();
    }
    p->started = pa_stream_get_state(p->stream) == PA_STREAM_READY;
    p->stalled = !p->started;
    announce(p);
    return p;
}

// After a server event: moves the stream when the default output (or
// source) it follows is another now. False when the server is lost.
bool follow(PulseStream* p) {
    p->devicesChanged = false;
    if (p->target == Target::named) return true;   // its loss ends the stream
    std::string source;
    Saying saying;
    if (!resolve(p, &source, &saying)) return contextGood(p);
    if (source == p->source) return true;
    dropStream(p);
    p->source = source;
    p->saying = saying;
    if (!connectRecord(p)) return false;
    p->stalled = false;
    return true;
}

void onPing(pa_context*, const pa_server_info*, void* data) {
    auto* p = static_cast<PulseStream*>(data);
    pa_operation_unref(p->ping);
    p->ping = nullptr;
}

// Nothing came for a while: asks the server whether it is there, and says
// once what is wrong when it does not answer.
void checkQuiet(PulseStream* p) {
    const auto now = Clock::now();
    if (now - p->lastSound < quietLimit || p->stalled) return;
    if (!p->started) {
        p->stalled = true;
        announce(p);
        return;
    }
    if (!p->ping) {
        p->ping = pa_context_get_server_info(p->context, onPing, p);
        p->pingSent = now;
    } else if (now - p->pingSent >= quietLimit) {
        p->stalled = true;
        audioNotice(AudioNotice::noAnswer);
    }
}

int read(void* stream, void* buffer, int maxBytes) {
    auto* p = static_cast<PulseStream*>(stream);
    const auto deadline = Clock::now() + milliseconds(100);
    for (;;) {
        if (p->devicesChanged && !follow(p)) return -1;
        const pa_stream_state_t state = pa_stream_get_state(p->stream);
        if (!contextGood(p)) return -1;
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            if (p->target == Target::named) {
                audioNotice(AudioNotice::sourceGone, p->wanted);
                std::lock_guard<std::mutex> g(goneLock);
                goneSource = p->wanted;
            }
            return -1;
        }
        if (state == PA_STREAM_READY && !p->started) {
            p->started = true;
            p->stalled = false;
            announce(p);
        }
        if (state == PA_STREAM_READY && !p->peeked) {
            const void* data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(p->stream, &data, &bytes) < 0) return -1;
            if (bytes > 0 && !data) {
                pa_stream_drop(p->stream);   // a hole in the stream: nothing to read
                continue;
            }
            if (bytes > 0) {
                p->fragment = static_cast<const uint8_t*>(data);
                p->fragmentBytes = bytes;
                p->fragmentUsed = 0;
                p->peeked = true;
            }
        }
        if (p->peeked) {
            p->lastSound = Clock::now();
            if (p->stalled) {
                p->stalled = false;
                announce(p);
            }
            const size_t n = std::min(static_cast<size_t>(maxBytes), p->fragmentBytes - p->fragmentUsed);
            std::memcpy(buffer, p->fragment + p->fragmentUsed, n);
            p->fragmentUsed += n;
            if (p->fragmentUsed == p->fragmentBytes) {
                pa_stream_drop(p->stream);
                p->peeked = false;
            }
            return static_cast<int>(n);
        }
        checkQuiet(p);
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return 0;
        if (!pulse::iterate(p->loop, static_cast<int>(left.count()))) return -1;
    }
}

// ---- playback (pass-through and playback clocked by capture) --------------

void* openPlayback(const AudioFormat& format, int device) {
    std::string name;
    if (device >= 0) {
        name = deviceName(true, device);
        if (name.empty()) return nullptr;
    }
    auto* p = new PulseStream;
    p->playback = true;
    p->loop = pa_mainloop_new();
    p->context = pulse::newContext(pa_mainloop_get_api(p->loop));
    if (!pulse::connectAndWait(p->context, p->loop)) {
        closeStream(p);
        return nullptr;
    }
    const pa_sample_spec spec{sampleFormat(format.bits), static_cast<uint32_t>(format.rate),
                              static_cast<uint8_t>(format.channels)};
    const uint32_t block = static_cast<uint32_t>((format.blockFrames > 0 ? format.blockFrames : 1024) *
                                                 format.frameBytes());
    pa_buffer_attr attr{static_cast<uint32_t>(-1), 2 * block, static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                        static_cast<uint32_t>(-1)};
    p->stream = pa_stream_new(p->context, "playback", &spec, nullptr);
    if (!p->stream || pa_stream_connect_playback(p->stream, name.empty() ? nullptr : name.c_str(), &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                                 nullptr) < 0 ||
        !waitForStart(p, milliseconds(3000)) || pa_stream_get_state(p->stream) != PA_STREAM_READY) {
        closeStream(p);
        return nullptr;
    }
    return p;
}

int write(void* stream, const void* buffer, int bytes) {
    auto* p = static_cast<PulseStream*>(stream);
    const auto* data = static_cast<const uint8_t*>(buffer);
    size_t left = static_cast<size_t>(bytes);
    const auto deadline = Clock::now() + milliseconds(500);
    while (left > 0) {
        if (!contextGood(p) || !PA_STREAM_IS_GOOD(pa_stream_get_state(p->stream))) return -1;
        const size_t room = pa_stream_writable_size(p->stream);
        if (room == static_cast<size_t>(-1)) return -1;
        if (room == 0) {
            if (Clock::now() > deadline) return 0;   // the sink stalls: drop the rest
            if (!pulse::iterate(p->loop, 50000)) return -1;
            continue;
        }
        const size_t n = std::min(room, left);
        if (pa_stream_write(p->stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return -1;
        data += n;
        left -= n;
    }
    // Let the loop send what was written without waiting.
    while (pa_mainloop_iterate(p->loop, 0, nullptr) > 0) {
    }
    return 0;
}

void close(void* stream) {
    closeStream(static_cast<PulseStream*>(stream));
}

bool listSources(std::vector<AudioSource>* sources, std::string* error) {
    pulse::ServerDevices d;
    if (!pulse::listServerDevices(&d, error)) return false;
    *sources = std::move(d.sources);
    return true;
}

void* openCaptureStream(const AudioFormat& format, int device, const std::string& name) {
    return openCapture(format, device, name);
}

const AudioBackend backend{"pulse", openCaptureStream, read, openPlayback, write, close, listSources};

}  // namespace

const AudioBackend& platformAudioBackend() {
    return backend;
}

}  // namespace lv
