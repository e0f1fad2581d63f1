/*
 * Drives the PulseAudio client library by hand on a blocking main loop. newContext names the
 * client, and connectAndWait turns the loop until the context is ready. listServerDevices sends
 * three queries whose callbacks fill one shared Listing and count down pending until all have
 * answered; the sources are then reordered and the default output's monitor is looked up. The
 * second listServerDevices runs that sequence over a loop and context of its own and frees both
 * afterwards.
 */
#include "analysis/pulse_util.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace lv::pulse {

namespace {

// The names the sound server knows us by. They never change, so that a
// mixer (pavucontrol) shows our stream under the same name on every start.
constexpr const char* clientName = "Lumivexor";
constexpr const char* clientId = "lumivexor";

// Shared by the three callbacks of one listing: pending counts the queries still open, and failed
// records a list that ended in an error.
struct Listing {
    ServerDevices* out;
    std::map<uint32_t, std::string> sinkDescriptions;   // by index
    std::map<std::string, std::string> sinkMonitors;     // sink name -> monitor source
    std::vector<std::pair<AudioSource, uint32_t>> sources;   // with the monitored sink's index
    int pending = 0;
    bool failed = false;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* l = static_cast<Listing*>(data);
    if (info) {
        l->out->defaultSource = info->default_source_name ? info->default_source_name : "";
        l->out->defaultSink = info->default_sink_name ? info->default_sink_name : "";
    }
    // Counts the query as done even when info is null, so a failed query still ends the wait.
    --l->pending;
}

void onSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* l = static_cast<Listing*>(data);
    // A nonzero eol ends the list: positive is the normal end and negative an error, and both
    // close the query.
    if (eol != 0) {
        if (eol < 0) l->failed = true;
        --l->pending;
        return;
    }
    // Keyed by index because a monitor source knows only its sink's index; the description falls
    // back to the name, then to an empty string.
    l->sinkDescriptions[info->index] = info->description ? info->description : (info->name ? info->name : "");
    if (info->name) l->out->sinks.push_back(info->name);
    if (info->name && info->monitor_source_name) l->sinkMonitors[info->name] = info->monitor_source_name;
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* l = static_cast<Listing*>(data);
    if (eol != 0) {
        if (eol < 0) l->failed = true;
        --l->pending;
        return;
    }
    AudioSource s;
    s.name = info->name ? info->name : "";
    s.description = info->description ? info->description : "";
    // Real inputs carry PA_INVALID_INDEX here.
    s.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    l->sources.emplace_back(std::move(s), info->monitor_of_sink);
}

}  // namespace

pa_context* newContext(pa_mainloop_api* api) {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, clientName);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, clientId);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, clientId);
    pa_context* context = pa_context_new_with_proplist(api, clientName, props);
    pa_proplist_free(props);
    return context;
}

std::string serverProblem(pa_context* context) {
    if (!context) return "out of memory";
    const int code = pa_context_errno(context);
    if (code == PA_OK || code == PA_ERR_TIMEOUT) return "the sound server does not answer";
    return pa_strerror(code);
}

bool iterate(pa_mainloop* loop, int timeoutUs) {
    return pa_mainloop_prepare(loop, timeoutUs) >= 0 && pa_mainloop_poll(loop) >= 0 &&
           pa_mainloop_dispatch(loop) >= 0;
}

bool connectAndWait(pa_context* context, pa_mainloop* loop) {
    // With PA_CONTEXT_NOAUTOSPAWN, a missing server is not started by this call.
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    pa_context_state_t state;
    // Ends on ready, on a failed or terminated state, after 3 s, or when the loop fails; each turn
    // waits at most 100 ms.
    while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) &&
           std::chrono::steady_clock::now() < deadline && iterate(loop, 100000)) {
    }
    return state == PA_CONTEXT_READY;
}

bool listServerDevices(pa_context* context, pa_mainloop* loop, ServerDevices* devices) {
    *devices = ServerDevices{};
    Listing l{devices};
    // Set to the three queries before they are sent, so no callback can bring it to zero early.
    l.pending = 3;
    // Unreferencing drops only our handle; the query keeps running and its callback still fires.
    pa_operation_unref(pa_context_get_server_info(context, onServerInfo, &l));
    pa_operation_unref(pa_context_get_sink_info_list(context, onSink, &l));
    pa_operation_unref(pa_context_get_source_info_list(context, onSource, &l));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (l.pending > 0 && std::chrono::steady_clock::now() < deadline && iterate(loop, 100000)) {
    }
    if (l.pending > 0) {
        // The callbacks point at l: they must never run after this.
        pa_context_disconnect(context);
        // l is about to go out of scope, which is why the connection is dropped first.
        return false;
    }
    if (l.failed) return false;
    // Outputs' monitors first, then the inputs, each in the server's order.
    std::stable_partition(l.sources.begin(), l.sources.end(), [](const auto& s) { return s.first.isMonitor; });
    for (auto& [s, sink] : l.sources) {
        if (s.isMonitor) {
            auto d = l.sinkDescriptions.find(sink);
            // A monitor whose sink does not appear in the sink list falls back to its own
            // description.
            s.monitorOf = d != l.sinkDescriptions.end() ? d->second : s.description;
        }
        s.isDefault = s.name == devices->defaultSource;
        devices->sources.push_back(std::move(s));
    }
    // An empty or unknown default sink leaves both defaultSinkMonitor and defaultSinkDescription
    // empty.
    auto m = l.sinkMonitors.find(devices->defaultSink);
    if (m != l.sinkMonitors.end()) devices->defaultSinkMonitor = m->second;
    for (const AudioSource& s : devices->sources)
        if (s.name == devices->defaultSinkMonitor) devices->defaultSinkDescription = s.monitorOf;
    return true;
}

bool listServerDevices(ServerDevices* devices, std::string* error) {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = newContext(pa_mainloop_get_api(loop));
    bool ok = connectAndWait(context, loop) && listServerDevices(context, loop, devices);
    // serverProblem reads the context's error code, so it has to run before the context is
    // released.
    if (!ok && error) *error = serverProblem(context);
    // newContext may have returned null; the loop is freed in either case.
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return ok;
}

}  // namespace lv::pulse
