// The page's WebSocket: the live levels (a timer while a page is open), the
// controls, the sources and the engine's messages out, newest first and
// never a backlog; the page's commands in, checked and queued for the main
// thread.
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "analysis/capture.h"
#include "analysis/source_watch.h"
#include "app/state.h"
#include "web/web.h"
#include "web/web_engine.h"
#include "web/web_server_state.h"

namespace lv::web::server {

namespace {

constexpr int maxQueuedCommands = 64;     // waiting for the main thread
constexpr long liveIntervalNs = 34'000'000;                // at most 30 sets a second
constexpr int controlsEveryTicks = 30;                    // the status about once a second

// Under `shared`:
std::string sources;                    // the capture sources, as the page lists them
uint64_t sourcesGeneration = 0;
std::vector<Command> queued;            // commands for the main thread
bool drainPosted = false;

// The server thread's own:
std::string live;
uint64_t liveGeneration = 0;
int ticksSinceControls = 0;

void makeLive() {
    std::string j = "{\"t\":\"live\",\"l\":[";
    for (int k = 0; k < channelCount; ++k) j += (k ? "," : "") + std::to_string(serialLevels[k].load(std::memory_order_relaxed));
    const char* state = effectsActive.load() ? "effects"
                        : backgroundActive.load() ? "background"
                        : captureStreamOpen.load() ? "music"
                                                   : "no_input";
    j += "],\"s\":\"" + std::string(state) + "\",\"m\":" + std::to_string(currentMode.load()) +
         ",\"e\":" + jsonString(effectName.get()) + ",\"o\":" + std::to_string(allChannelsOff.load()) +
         ",\"serial\":" + std::to_string(serialOpen.load()) + "}";
    if (j != live) {
        live = std::move(j);
        ++liveGeneration;
    }
}

// The sound server's sources for the page's source box when a page
// connects and the source can be changed here: the source watch's list,
// so that a slow or hung server never holds up this thread.
void listSourcesForPage() {
    if (!links().chooseSource) return;
    startSourceWatch();
    std::vector<AudioSource> list;
    if (!watchedSources(&list)) return;
    std::string j = "{\"t\":\"sources\",\"list\":[";
    for (size_t i = 0; i < list.size() && i < 64; ++i)
        j += (i ? "," : "") + std::string("{\"n\":") + jsonString(list[i].name) + ",\"d\":" +
             jsonString(list[i].description) + "}";
    j += "]}";
    std::lock_guard<std::mutex> g(shared);
    if (j == sources) return;
    sources = std::move(j);
    ++sourcesGeneration;
}


void askForControls() {
    onMainThread(publishPage);
}

void armLiveTimer(bool on) {
    if (timerFd < 0 || on == liveTimerOn) return;
    itimerspec t{};
    if (on) t.it_interval.tv_nsec = t.it_value.tv_nsec = liveIntervalNs;
    timerfd_settime(timerFd, 0, &t, nullptr);
    liveTimerOn = on;
}

void drainCommands() {
    std::vector<Command> batch;
    {
        std::lock_guard<std::mutex> g(shared);
        batch.swap(queued);
        drainPosted = false;
    }
    applyCommands(batch);
    publishPage();
}

// False when the queue is full (a client sending faster than the engine
// takes commands is cut off).
bool queueCommand(const Command& c) {
    std::lock_guard<std::mutex> g(shared);
    if (queued.size() >= maxQueuedCommands) return false;
    queued.push_back(c);
    if (!drainPosted) {
        drainPosted = true;
        onMainThread(drainCommands);
    }
    return true;
}

int writeMessage(lws* wsi, const std::string& text) {
    std::vector<unsigned char> buf(LWS_PRE + text.size());
    std::memcpy(buf.data() + LWS_PRE, text.data(), text.size());
    return L->write(wsi, buf.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT) < static_cast<int>(text.size()) ? -1 : 0;
}

// One message per writable turn, the most important first; a slow client
// gets the newest state, never a backlog.
int onWritable(lws* wsi, WsSession* s) {
    if (config.needPassword && !sessionValid(s->token)) {   // the password changed, or the session ran out
        L->close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, nullptr, 0);
        return -1;
    }
    std::string message;
    bool more = false;
    {
        std::lock_guard<std::mutex> g(shared);
        if (s->controlsSent != controlsGeneration && !controls.empty()) {
            message = controls;
            s->controlsSent = controlsGeneration;
        } else if (s->sourcesSent != sourcesGeneration) {
            message = sources;
            s->sourcesSent = sourcesGeneration;
        } else {
            for (const auto& [seq, text] : notices) {
                if (seq > s->noticeSent) {
                    message = text;
                    s->noticeSent = seq;
                    break;
                }
            }
        }
        more = s->controlsSent != controlsGeneration || s->sourcesSent != sourcesGeneration ||
               (!notices.empty() && notices.back().first > s->noticeSent);
    }
    if (message.empty() && s->liveSent != liveGeneration && !live.empty()) {
        message = live;
        s->liveSent = liveGeneration;
    }
    if (message.empty()) return 0;
    if (writeMessage(wsi, message)) return -1;
    if (more || s->liveSent != liveGeneration) L->callback_on_writable(wsi);
    return 0;
}

int onReceive(lws* wsi, WsSession* s, const void* in, size_t len) {
    if (L->frame_is_binary(wsi) || s->rxLength + len > sizeof s->rx) {
        L->close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, nullptr, 0);
        return -1;
    }
    std::memcpy(s->rx + s->rxLength, in, len);
    s->rxLength += len;
    if (!L->is_final_fragment(wsi) || L->remaining_packet_payload(wsi)) return 0;
    const std::string_view message(s->rx, s->rxLength);
    s->rxLength = 0;
    touch(wsi);
    watchPassword();
    if (config.needPassword && !sessionValid(s->token)) {
        L->close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, nullptr, 0);
        return -1;
    }
    const auto command = parseCommand(message);
    if (!command || !queueCommand(*command)) {
        L->close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, nullptr, 0);
        return -1;
    }
    return 0;
}

}  // namespace

void liveTick() {
    if (wsClients <= 0 || !context) {
        armLiveTimer(false);
        return;
    }
    watchPassword();
    const uint64_t before = liveGeneration;
    makeLive();
    // The source watch's list changed (a device came or went, the first
    // answer of the server): the pages get it.
    static int sourcesSeen = -1;
    bool sourcesChanged = false;
    if (const int g = sourceListGeneration.load(); g != sourcesSeen) {
        sourcesSeen = g;
        uint64_t had = 0;
        {
            std::lock_guard<std::mutex> lock(shared);
            had = sourcesGeneration;
        }
        listSourcesForPage();
        std::lock_guard<std::mutex> lock(shared);
        sourcesChanged = sourcesGeneration != had;
    }
    if (liveGeneration != before || sourcesChanged) L->callback_on_writable_all_protocol(context, wsProtocol);
    if (++ticksSinceControls >= controlsEveryTicks) {
        ticksSinceControls = 0;
        askForControls();
    }
}

int wsCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    auto* s = static_cast<WsSession*>(user);
    switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
        // Our host name, our own page, a logged-in browser: else no WebSocket.
        if (!hostOk(wsi) || !originOk(wsi) || !authorised(wsi)) return 1;
        return 0;
    case LWS_CALLBACK_ESTABLISHED: {
        *s = WsSession{};
        s->established = true;
        touch(wsi, true);
        const std::string token = cookieValue(header(wsi, WSI_TOKEN_HTTP_COOKIE), config.cookie);
        std::snprintf(s->token, sizeof s->token, "%s", token.c_str());
        {
            std::lock_guard<std::mutex> g(shared);
            s->noticeSent = notices.empty() ? 0 : notices.front().first - 1;
        }
        ++wsClients;
        listSourcesForPage();
        makeLive();
        askForControls();
        armLiveTimer(true);
        L->callback_on_writable(wsi);
        return 0;
    }
    case LWS_CALLBACK_CLOSED:
        if (s && s->established) {
            s->established = false;
            --wsClients;
        }
        return 0;
    case LWS_CALLBACK_RECEIVE: return onReceive(wsi, s, in, len);
    case LWS_CALLBACK_SERVER_WRITEABLE: return onWritable(wsi, s);
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        if (context && wsClients > 0) L->callback_on_writable_all_protocol(context, wsProtocol);
        return 0;
    default: return 0;
    }
}

}  // namespace lv::web::server
