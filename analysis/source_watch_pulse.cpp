// The source watch on PulseAudio and PipeWire's PulseAudio server: one
// connection of its own, subscribed to the changes of sources, outputs and
// the server's defaults.
#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "analysis/pulse_util.h"
#include "analysis/source_watch.h"

namespace lv {

std::atomic<int> sourceListGeneration{0};

namespace {

// listLock guards list and reached together, so watchedSources always gets a matching pair.
std::mutex listLock;
std::vector<AudioSource> list;
bool reached = false;
std::atomic<void (*)()> changeHook{nullptr};

// Compares name, description, isDefault and monitorOf; isMonitor is not compared.
bool same(const std::vector<AudioSource>& a, const std::vector<AudioSource>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].description != b[i].description || a[i].isDefault != b[i].isDefault ||
            a[i].monitorOf != b[i].monitorOf)
            return false;
    return true;
}

void publish(bool ok, std::vector<AudioSource> sources) {
    {
        std::lock_guard<std::mutex> g(listLock);
        // A listing that changes nothing returns here, before the generation count moves.
        if (ok == reached && same(sources, list)) return;
        reached = ok;
        list = std::move(sources);
    }
    // The count and the hook run after the lock is released, so a hook may call watchedSources.
    sourceListGeneration.fetch_add(1);
    if (auto hook = changeHook.load()) hook();
}

// Only marks the list as stale; the listing itself runs from the loop in watchOnce.
void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* changed) {
    *static_cast<bool*>(changed) = true;
}

// One connection, until the server goes.
void watchOnce() {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pulse::newContext(pa_mainloop_get_api(loop));
    // Starts true so that the first pass lists the sources at once.
    bool changed = true;
    if (pulse::connectAndWait(context, loop)) {
        pa_context_set_subscribe_callback(context, onEvent, &changed);
        pa_operation* op = pa_context_subscribe(
            context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK |
                                                         PA_SUBSCRIPTION_MASK_SOURCE),
            nullptr, nullptr);
        if (op) pa_operation_unref(op);
        // Each turn waits up to 1 s for events; a failed listing or a failed iteration ends the
        // connection.
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
            if (changed) {
                changed = false;
                pulse::ServerDevices d;
                if (!pulse::listServerDevices(context, loop, &d)) break;
                publish(true, std::move(d.sources));
            }
            if (!pulse::iterate(loop, 1000000)) break;
        }
    }
    if (context) {
        // The callback points at the local changed flag, so it is detached before the context
        // goes.
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    // Marks the server unreached after every connection ends, including one that never became
    // ready.
    publish(false, {});
}

void watchThread() {
    pthread_setname_np(pthread_self(), "lv-sources");
    for (;;) {
        watchOnce();
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
}

}  // namespace

void startSourceWatch() {
    static std::once_flag once;
    // The detached thread runs for the life of the process, retrying every 2 s.
    std::call_once(once, [] { std::thread(watchThread).detach(); });
}

bool watchedSources(std::vector<AudioSource>* sources) {
    std::lock_guard<std::mutex> g(listLock);
    *sources = list;
    return reached;
}

void setSourceListHook(void (*hook)()) { changeHook.store(hook); }

}  // namespace lv
