// PulseAudio back end (also serves PipeWire's PulseAudio server). Each
// stream has its own main loop that the capture thread runs while it reads,
// so a block costs one wake-up of one thread; a read waits at most 100 ms,
// so a stop request is seen at once even when the server hangs.
#include <pulse/error.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "analysis/audio_backend.h"
#include "analysis/audio_notices.h"

namespace lv {
namespace {

// Why the server could not be used, in words. A server that is there but
// does not answer (stopped, hung) leaves no error code at all, which
// pa_strerror would call "OK".
std::string serverProblem(pa_context* context) {
    if (!context) return "out of memory";
    const int code = pa_context_errno(context);
    if (code == PA_OK || code == PA_ERR_TIMEOUT) return "the sound server does not answer";
    return pa_strerror(code);
}

// The names the sound server knows us by. They never change, so that a
// source chosen for our capture in a mixer (pavucontrol) is remembered by
// the server and given to the next start.
constexpr const char* clientName = "Lumivexor";
constexpr const char* clientId = "lumivexor";
constexpr const char* captureStreamName = "Sound for the lights";

pa_context* newContext(pa_mainloop* loop) {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, clientName);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, clientId);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, clientId);
    pa_context* context = pa_context_new_with_proplist(pa_mainloop_get_api(loop), clientName, props);
    pa_proplist_free(props);
    return context;
}

std::string shownSource(const std::string& name) {
    return name == "@DEFAULT_MONITOR@" ? std::string("the monitor of the default output") : "'" + name + "'";
}

void onMoved(pa_stream* stream, void*) {
    const char* now = pa_stream_get_device_name(stream);
    if (now) audioNotice(std::string("capturing from ") + now);
}

pa_sample_format_t sampleFormat(int bits) {
    switch (bits) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    case 24: return PA_SAMPLE_S24LE;
    default: return PA_SAMPLE_S32LE;
    }
}

// Devices of the server, listed through the asynchronous API.
struct DeviceList {
    std::vector<AudioSource> devices;
    std::string defaultSource;
    std::string defaultSink;
    int pending = 0;
    bool failed = false;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* list = static_cast<DeviceList*>(data);
    if (info) {
        list->defaultSource = info->default_source_name ? info->default_source_name : "";
        list->defaultSink = info->default_sink_name ? info->default_sink_name : "";
    }
    --list->pending;
}

template <typename Info>
void addDevice(DeviceList* list, int eol, const Info* info, bool monitor) {
    if (eol < 0) list->failed = true;
    if (eol != 0) {
        --list->pending;
        return;
    }
    AudioSource d;
    d.name = info->name ? info->name : "";
    d.description = info->description ? info->description : "";
    d.isMonitor = monitor;
    list->devices.push_back(std::move(d));
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    addDevice(static_cast<DeviceList*>(data), eol, info,
              eol == 0 && info->monitor_of_sink != PA_INVALID_INDEX);
}

void onSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    addDevice(static_cast<DeviceList*>(data), eol, info, false);
}

// Lists the sources (or the sinks) with the default one marked; waits at
// most 3 s for the server.
bool listDevices(bool sinks, DeviceList* list, std::string* error) {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = newContext(loop);
    bool ok = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    auto expired = [&] { return std::chrono::steady_clock::now() > deadline; };
    auto iterate = [&] {
        if (pa_mainloop_prepare(loop, 100000) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0)
            return false;
        return true;
    };
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        pa_context_state_t state;
        while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) &&
               !expired() && iterate()) {
        }
        if (state == PA_CONTEXT_READY) {
            list->pending = 2;
            pa_operation_unref(pa_context_get_server_info(context, onServerInfo, list));
            pa_operation_unref(sinks ? pa_context_get_sink_info_list(context, onSink, list)
                                     : pa_context_get_source_info_list(context, onSource, list));
            while (list->pending > 0 && !expired() && iterate()) {
            }
            ok = list->pending == 0 && !list->failed;
        }
        if (!ok && error) *error = serverProblem(context);
        pa_context_disconnect(context);
    } else if (error) {
        *error = serverProblem(context);
    }
    if (context) pa_context_unref(context);
    pa_mainloop_free(loop);
    const std::string& def = sinks ? list->defaultSink : list->defaultSource;
    for (auto& d : list->devices) d.isDefault = d.name == def;
    return ok;
}

// The name of device n (n >= 0) of the server's list; empty when absent.
std::string deviceName(bool sinks, int n) {
    DeviceList list;
    if (!listDevices(sinks, &list, nullptr) || n >= static_cast<int>(list.devices.size())) return {};
    return list.devices[n].name;
}

// One stream with its own main loop, run by whichever thread reads or
// writes: no extra thread and no hand-over between threads per block.
struct PulseStream {
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    bool playback = false;
    const uint8_t* fragment = nullptr;   // peeked and not yet dropped
    size_t fragmentBytes = 0;
    size_t fragmentUsed = 0;
    bool peeked = false;
};

void closeStream(PulseStream* p) {
    if (p->stream) {
        if (p->peeked) pa_stream_drop(p->stream);
        pa_stream_disconnect(p->stream);
        pa_stream_unref(p->stream);
    }
    if (p->context) {
        pa_context_disconnect(p->context);
        pa_context_unref(p->context);
    }
    if (p->loop) pa_mainloop_free(p->loop);
    delete p;
}

// Runs the loop once, waiting at most timeoutUs; false when it failed.
bool iterate(PulseStream* p, int timeoutUs) {
    return pa_mainloop_prepare(p->loop, timeoutUs) >= 0 && pa_mainloop_poll(p->loop) >= 0 &&
           pa_mainloop_dispatch(p->loop) >= 0;
}

bool alive(PulseStream* p) {
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(p->context)) &&
           PA_STREAM_IS_GOOD(pa_stream_get_state(p->stream));
}

void* open(pa_stream_direction_t direction, const AudioFormat& format, int device, std::string name) {
    const bool playback = direction == PA_STREAM_PLAYBACK;
    if (name.empty() && device >= 0) {
        name = deviceName(playback, device);
        if (name.empty()) return nullptr;
    }
    auto* p = new PulseStream;
    p->playback = playback;
    p->loop = pa_mainloop_new();
    p->context = newContext(p->loop);
    auto serverAway = [&] {
        if (!playback)
            audioNotice("cannot reach the sound server (" + serverProblem(p->context) +
                        "); trying again every 2 s. Is PulseAudio or PipeWire running for this user?");
        closeStream(p);
    };
    if (!p->context || pa_context_connect(p->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        serverAway();
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    auto expired = [&] { return std::chrono::steady_clock::now() > deadline; };
    pa_context_state_t cs;
    while ((cs = pa_context_get_state(p->context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(cs) && !expired() &&
           iterate(p, 100000)) {
    }
    if (cs != PA_CONTEXT_READY) {
        serverAway();
        return nullptr;
    }
    const pa_sample_spec spec{sampleFormat(format.bits), static_cast<uint32_t>(format.rate),
                              static_cast<uint8_t>(format.channels)};
    const uint32_t block = static_cast<uint32_t>(
        (format.blockFrames > 0 ? format.blockFrames : 1024) * format.frameBytes());
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = playback ? 2 * block : static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = playback ? static_cast<uint32_t>(-1) : block;   // one wake-up per block
    p->stream = pa_stream_new(p->context, playback ? "playback" : captureStreamName, &spec, nullptr);
    if (p->stream && !playback) pa_stream_set_moved_callback(p->stream, onMoved, nullptr);
    const char* dev = name.empty() ? nullptr : name.c_str();
    const auto flags = PA_STREAM_ADJUST_LATENCY;
    const int r = !p->stream ? -1
                  : playback ? pa_stream_connect_playback(p->stream, dev, &attr, flags, nullptr, nullptr)
                             : pa_stream_connect_record(p->stream, dev, &attr, flags);
    if (r < 0) {
        closeStream(p);
        return nullptr;
    }
    pa_stream_state_t ss;
    while ((ss = pa_stream_get_state(p->stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(ss) && !expired() &&
           iterate(p, 100000)) {
    }
    if (ss != PA_STREAM_READY) {
        if (!playback && pa_context_errno(p->context) == PA_ERR_NOENTITY)
            audioNotice(name.empty() ? std::string("the sound server has no default source; trying again every 2 s")
                                     : "there is no sound source " + shownSource(name) +
                                           " (lumivexor --list-sources lists them); trying again every 2 s");
        closeStream(p);
        return nullptr;
    }
    if (!playback) {
        const char* device = pa_stream_get_device_name(p->stream);
        audioNotice(std::string("capturing from ") + (device ? device : name.empty() ? "the default source" : name.c_str()));
    }
    return p;
}

void* openCapture(const AudioFormat& format, int device, const std::string& name) {
    return open(PA_STREAM_RECORD, format, device, name);
}

void* openPlayback(const AudioFormat& format, int device) {
    return open(PA_STREAM_PLAYBACK, format, device, {});
}

int read(void* stream, void* buffer, int maxBytes) {
    auto* p = static_cast<PulseStream*>(stream);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (;;) {
        if (!p->peeked) {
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
            const size_t n = std::min(static_cast<size_t>(maxBytes), p->fragmentBytes - p->fragmentUsed);
            std::memcpy(buffer, p->fragment + p->fragmentUsed, n);
            p->fragmentUsed += n;
            if (p->fragmentUsed == p->fragmentBytes) {
                pa_stream_drop(p->stream);
                p->peeked = false;
            }
            return static_cast<int>(n);
        }
        if (!alive(p)) return -1;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) return 0;
        if (!iterate(p, static_cast<int>(left.count()))) return -1;
    }
}

int write(void* stream, const void* buffer, int bytes) {
    auto* p = static_cast<PulseStream*>(stream);
    const auto* data = static_cast<const uint8_t*>(buffer);
    size_t left = static_cast<size_t>(bytes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (left > 0) {
        if (!alive(p)) return -1;
        const size_t room = pa_stream_writable_size(p->stream);
        if (room == static_cast<size_t>(-1)) return -1;
        if (room == 0) {
            if (std::chrono::steady_clock::now() > deadline) return 0;   // the sink stalls: drop the rest
            if (!iterate(p, 50000)) return -1;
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
    DeviceList list;
    const bool ok = listDevices(false, &list, error);
    if (ok) *sources = std::move(list.devices);
    return ok;
}

const AudioBackend backend{"pulse", openCapture, read, openPlayback, write, close, listSources};

}  // namespace

const AudioBackend& platformAudioBackend() {
    return backend;
}

}  // namespace lv
