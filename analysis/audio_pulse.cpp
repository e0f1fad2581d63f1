// PulseAudio back end (also serves PipeWire's PulseAudio server): blocking
// pa_simple streams on the capture thread, the asynchronous API to list the
// sources and sinks.
#include <pulse/error.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <chrono>

#include "analysis/audio_backend.h"

namespace lv {
namespace {

constexpr const char* clientName = "Lumivexor";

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
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), clientName);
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
        if (!ok && error) *error = pa_strerror(pa_context_errno(context));
        if (!ok && error && error->empty()) *error = "no answer from the sound server";
        pa_context_disconnect(context);
    } else if (error) {
        *error = context ? pa_strerror(pa_context_errno(context)) : "out of memory";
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

void* open(pa_stream_direction_t direction, const AudioFormat& format, int device, std::string name) {
    const bool playback = direction == PA_STREAM_PLAYBACK;
    if (name.empty() && device >= 0) {
        name = deviceName(playback, device);
        if (name.empty()) return nullptr;
    }
    pa_sample_spec spec{sampleFormat(format.bits), static_cast<uint32_t>(format.rate),
                        static_cast<uint8_t>(format.channels)};
    const uint32_t block = static_cast<uint32_t>(
        (format.blockFrames > 0 ? format.blockFrames : 1024) * format.frameBytes());
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = playback ? 2 * block : static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = playback ? static_cast<uint32_t>(-1) : block;
    int error = 0;
    return pa_simple_new(nullptr, clientName, direction, name.empty() ? nullptr : name.c_str(),
                         playback ? "playback" : "capture", &spec, nullptr, &attr, &error);
}

void* openCapture(const AudioFormat& format, int device, const std::string& name) {
    return open(PA_STREAM_RECORD, format, device, name);
}

void* openPlayback(const AudioFormat& format, int device) {
    return open(PA_STREAM_PLAYBACK, format, device, {});
}

int read(void* stream, void* buffer, int maxBytes) {
    int error = 0;
    if (pa_simple_read(static_cast<pa_simple*>(stream), buffer, static_cast<size_t>(maxBytes), &error) < 0)
        return -1;
    return maxBytes;
}

int write(void* stream, const void* buffer, int bytes) {
    int error = 0;
    return pa_simple_write(static_cast<pa_simple*>(stream), buffer, static_cast<size_t>(bytes), &error) < 0
               ? -1
               : 0;
}

void close(void* stream) {
    pa_simple_free(static_cast<pa_simple*>(stream));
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
