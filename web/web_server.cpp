// The page's server: libwebsockets (HTTP/1.1 and WebSocket in one event
// loop) on a thread of its own. Everything in this file except the
// publish/notice entry points runs on that thread.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/capture.h"
#include "analysis/source_watch.h"
#include "app/hooks.h"
#include "app/state.h"
#include "web/lws_library.h"
#include "web/web.h"
#include "web/web_engine.h"
#include "web/web_guard.h"
#include "web/web_listen.h"
#include "web/web_messages.h"
#include "web/web_page.h"
#include "web/web_password.h"
#include "web/web_protocol.h"
#include "web/web_server.h"

namespace lv::web {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int maxSessions = 32;           // logged-in browsers remembered
constexpr int maxQueuedCommands = 64;     // waiting for the main thread
constexpr size_t maxNotices = 16;         // the newest messages kept for the page
constexpr auto sessionLife = std::chrono::hours(12);
constexpr long liveIntervalNs = 34'000'000;                // at most 30 sets a second
constexpr int controlsEveryTicks = 30;                    // the status about once a second
constexpr size_t maxLoginPeers = 256;     // addresses whose wrong passwords are remembered

// ---- shared with other threads (under `shared`) ---------------------------------
std::mutex shared;
const Lws* L = nullptr;                 // set once, before the first context
lws_context* context = nullptr;
std::string controls;                   // newest snapshot from the main thread
std::string loginWords = "{}";          // the log-in form's words, for /session
uint64_t controlsGeneration = 0;
std::deque<std::pair<uint64_t, std::string>> notices;   // (sequence, JSON)
uint64_t noticeSequence = 0;
std::string sources;                    // the capture sources, as the page lists them
uint64_t sourcesGeneration = 0;
std::vector<Command> queued;            // commands for the main thread
bool drainPosted = false;
std::string pageUrl, networkUrls;

std::thread serverThread;
std::atomic<bool> stopping{false};

// ---- the server thread's own ---------------------------------------------------------
struct Config {
    std::string address;   // as given; empty: loopback
    int port = 0;
    bool needPassword = false;
    std::string hash;
    std::vector<std::string> hosts;
    std::string cookie;    // the session cookie's name, one per port: two engines on one host keep theirs
} config;

// The password file as last seen: a new password (lumivexor --web-password)
// ends every session logged in with the old one.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};
FileStamp passwordStamp;
Clock::time_point nextPasswordLook;

struct Session {
    std::string token;
    Clock::time_point expires;
};
std::vector<Session> sessions;
std::unordered_map<std::string, LoginTries> loginTries;   // per address
Connections conns;      // every client connection, by its lws
lws_vhost* vhost = nullptr;
int listenFd = -1;
lws* listenWsi = nullptr;
int spareFd = -1;       // kept for a client that comes when no descriptor is left
std::atomic<int> wsClients{0};   // read by publishNotice on any thread
std::string live;
uint64_t liveGeneration = 0;
int ticksSinceControls = 0;
// The live tick is a timerfd in the event loop, armed only while a page is
// connected: poll sleeps until it fires (a timer of the library's own would
// wake up to a millisecond early and poll again and again until it is due).
int timerFd = -1;
bool liveTimerOn = false;
const lws_protocols* wsProtocol = nullptr;

// ---- headers ----------------------------------------------------------------
std::string header(lws* wsi, lws_token_indexes token) {
    const int n = L->hdr_total_length(wsi, token);
    if (n <= 0 || n > 4096) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    if (L->hdr_copy(wsi, out.data(), n + 1, token) < 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

bool hostOk(lws* wsi) { return hostAllowed(header(wsi, WSI_TOKEN_HOST), config.hosts, config.port); }
bool originOk(lws* wsi) { return originAllowed(header(wsi, WSI_TOKEN_ORIGIN), header(wsi, WSI_TOKEN_HOST)); }

bool sessionValid(const std::string& token) {
    if (token.size() != 2 * 16) return false;
    const auto now = Clock::now();
    for (const Session& s : sessions)
        if (s.expires > now && sodium_memcmp(s.token.data(), token.data(), token.size()) == 0) return true;
    return false;
}

bool authorised(lws* wsi) {
    if (!config.needPassword) return true;
    return sessionValid(cookieValue(header(wsi, WSI_TOKEN_HTTP_COOKIE), config.cookie));
}

// A connection that did something: the longest idle ones make room first,
// logged-in ones never do.
void touch(lws* wsi, bool trusted = false) {
    const auto it = conns.find(wsi);
    if (it == conns.end()) return;
    it->second.lastActive = Clock::now();
    if (trusted) it->second.trusted = true;
}

std::string peerOf(lws* wsi) {
    const auto it = conns.find(wsi);
    return it == conns.end() ? std::string("?") : it->second.peer;
}

FileStamp stampOf(const char* path) {
    FileStamp f;
    struct stat st {};
    if (stat(path, &st) != 0) return f;
    f.exists = true;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.size = st.st_size;
    f.modified = st.st_mtim;
    return f;
}

// At most once a second: a changed password file ends every session; open
// pages are closed (and ask for the new password when they reconnect).
void watchPassword() {
    if (!config.needPassword) return;
    const auto now = Clock::now();
    if (now < nextPasswordLook) return;
    nextPasswordLook = now + std::chrono::seconds(1);
    const FileStamp stamp = stampOf(passwordFile);
    if (stamp == passwordStamp) return;
    passwordStamp = stamp;
    const std::string hash = readPasswordHash(passwordFile);
    if (hash == config.hash) return;
    config.hash = hash;
    sessions.clear();
    for (auto& [key, c] : conns) c.trusted = false;
    if (context && wsProtocol) L->callback_on_writable_all_protocol(context, wsProtocol);
    publishNotice(webMessage("web_error_password_changed",
                             "The web page's password has changed: every browser logged in with the old one has to "
                             "log in again"));
}

std::string newSession() {
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    char hex[2 * sizeof raw + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    const auto now = Clock::now();
    sessions.erase(std::remove_if(sessions.begin(), sessions.end(), [&](const Session& s) { return s.expires <= now; }),
                   sessions.end());
    if (sessions.size() >= maxSessions) sessions.erase(sessions.begin());
    sessions.push_back({hex, now + sessionLife});
    return hex;
}

// ---- HTTP -------------------------------------------------------------------
struct HttpSession {
    const char* body;          // what is being sent
    size_t length;
    size_t sent;
    bool closeAfter;
    bool answered;             // a response is under way: later body data is ignored
    bool isPost;
    bool postTooBig;
    size_t postLength;
    char post[maxFormBytes + 1];
};

int respond(lws* wsi, HttpSession* s, unsigned status, const char* type, const char* body, size_t length,
            const std::string& cookie = {}) {
    s->answered = true;
    s->body = body;
    s->length = length;
    s->sent = 0;
    unsigned char buf[LWS_PRE + 2048];
    unsigned char* start = buf + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = buf + sizeof buf - 1;
    const std::string host = header(wsi, WSI_TOKEN_HOST);
    const std::string csp = "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src "
                            "'self' ws://" + host + "; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
    auto add = [&](const char* name, const std::string& value) {
        return L->add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                          reinterpret_cast<const unsigned char*>(value.data()),
                                          static_cast<int>(value.size()), &p, end) == 0;
    };
    if (L->add_http_common_headers(wsi, status, type, length, &p, end) || !add("cache-control:", "no-store") ||
        !add("x-content-type-options:", "nosniff") || !add("content-security-policy:", csp) ||
        !add("x-frame-options:", "DENY") || !add("referrer-policy:", "no-referrer"))
        return -1;
    if (!cookie.empty() && !add("set-cookie:", cookie)) return -1;
    if (s->closeAfter && !add("connection:", "close")) return -1;
    if (L->finalize_write_http_header(wsi, start, &p, end)) return -1;
    L->callback_on_writable(wsi);
    return 0;
}

// An answer made for this request: kept with the connection, whole, until sent.
int respondText(lws* wsi, HttpSession* s, unsigned status, std::string text, const char* type = "application/json",
                const std::string& cookie = {}) {
    std::string& body = conns[wsi].body;
    body = std::move(text);
    return respond(wsi, s, status, type, body.data(), body.size(), cookie);
}

int refuse(lws* wsi, HttpSession* s, unsigned status, const char* why) {
    s->closeAfter = true;
    return respondText(wsi, s, status, std::string(why) + "\n", "text/plain; charset=utf-8");
}

std::string loginTexts() {
    std::lock_guard<std::mutex> g(shared);
    return loginWords;
}

// The tries of the address a log-in comes from; the table stays small.
LoginTries& triesOf(const std::string& peer, Clock::time_point now) {
    if (loginTries.size() >= maxLoginPeers && !loginTries.count(peer)) {
        for (auto it = loginTries.begin(); it != loginTries.end();)
            it = it->second.allowedFrom <= now ? loginTries.erase(it) : std::next(it);
        if (loginTries.size() >= maxLoginPeers) loginTries.erase(loginTries.begin());
    }
    return loginTries[peer];
}

int login(lws* wsi, HttpSession* s) {
    if (!config.needPassword) return respondText(wsi, s, 200, "{\"ok\":true}");
    watchPassword();
    const auto now = Clock::now();
    LoginTries& tries = triesOf(peerOf(wsi), now);
    if (const int wait = loginWait(tries, now))
        return respondText(wsi, s, 429, "{\"ok\":false,\"wait\":" + std::to_string(wait) + "}");
    const auto form = parseForm(std::string_view(s->post, s->postLength));
    const bool right = form && passwordMatches(config.hash, formValue(*form, "password"));
    const int wait = loginResult(&tries, right, Clock::now());
    if (right) {
        touch(wsi, true);
        const std::string cookie =
            config.cookie + "=" + newSession() + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=43200";
        return respondText(wsi, s, 200, "{\"ok\":true}", "application/json", cookie);
    }
    return respondText(wsi, s, 403, "{\"ok\":false,\"wait\":" + std::to_string(wait) + "}");
}

int onHttpRequest(lws* wsi, HttpSession* s, const char* uri) {
    *s = HttpSession{};
    touch(wsi);
    if (!hostOk(wsi)) return refuse(wsi, s, 421, "unknown host name");
    watchPassword();
    char* u = nullptr;
    int ulen = 0;
    const int method = L->http_get_uri_and_method(wsi, &u, &ulen);
    const std::string path(uri ? uri : "");
    if (method == LWSHUMETH_POST) {
        s->isPost = true;
        if (!originOk(wsi)) return refuse(wsi, s, 403, "request from another site");
        if (path != "/login") return refuse(wsi, s, 404, "not found");
        const std::string length = header(wsi, WSI_TOKEN_HTTP_CONTENT_LENGTH);
        if (length.empty() || length.size() > 4 || std::atoi(length.c_str()) > static_cast<int>(maxFormBytes))
            return refuse(wsi, s, 413, "too long");
        return 0;   // the body follows
    }
    if (method != LWSHUMETH_GET) return refuse(wsi, s, 405, "method not allowed");
    if (path == "/" || path == "/index.html") return respond(wsi, s, 200, "text/html; charset=utf-8", pageHtml().data(), pageHtml().size());
    if (path == "/page.js") return respond(wsi, s, 200, "text/javascript; charset=utf-8", pageScript().data(), pageScript().size());
    if (path == "/page.css") return respond(wsi, s, 200, "text/css; charset=utf-8", pageStyle().data(), pageStyle().size());
    if (path == "/icon.svg" || path == "/favicon.ico")
        return respond(wsi, s, 200, "image/svg+xml", pageIcon().data(), pageIcon().size());
    if (path == "/session") {
        const bool in = authorised(wsi);
        if (in && config.needPassword) touch(wsi, true);
        return respondText(wsi, s, 200, std::string("{\"auth\":") + (in ? "true" : "false") + ",\"tx\":" + loginTexts() + "}");
    }
    return refuse(wsi, s, 404, "not found");
}

int httpCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    auto* s = static_cast<HttpSession*>(user);
    switch (reason) {
    case LWS_CALLBACK_WSI_DESTROY: conns.erase(wsi); break;
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return 1;   // a WebSocket without our protocol
    case LWS_CALLBACK_HTTP: return onHttpRequest(wsi, s, static_cast<const char*>(in));
    case LWS_CALLBACK_HTTP_BODY:
        touch(wsi);
        if (s->answered) return 0;
        if (s->postLength + len > maxFormBytes) {
            s->postTooBig = true;
        } else {
            std::memcpy(s->post + s->postLength, in, len);
            s->postLength += len;
        }
        return 0;
    case LWS_CALLBACK_HTTP_BODY_COMPLETION:
        if (s->answered) return 0;
        if (s->postTooBig) return refuse(wsi, s, 413, "too long");
        return login(wsi, s);
    case LWS_CALLBACK_HTTP_WRITEABLE: {
        if (!s || !s->body) return 0;
        unsigned char buf[LWS_PRE + 4096];
        const size_t n = std::min(s->length - s->sent, static_cast<size_t>(4096));
        std::memcpy(buf + LWS_PRE, s->body + s->sent, n);
        s->sent += n;
        const bool last = s->sent >= s->length;
        if (L->write(wsi, buf + LWS_PRE, n, last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) != static_cast<int>(n))
            return -1;
        if (!last) {
            L->callback_on_writable(wsi);
            return 0;
        }
        s->body = nullptr;
        if (s->closeAfter) return -1;
        return L->http_transaction_completed(wsi) ? -1 : 0;
    }
    default: break;
    }
    return L->callback_http_dummy(wsi, reason, user, in, len);
}

// ---- WebSocket --------------------------------------------------------------
struct WsSession {
    bool established;          // counted in wsClients (a refused upgrade never is)
    uint64_t controlsSent;
    uint64_t sourcesSent;
    uint64_t noticeSent;
    uint64_t liveSent;
    char token[33];
    size_t rxLength;
    char rx[maxFormBytes];
};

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

void publishPage();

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

// New clients from the listening socket: each address keeps to its share,
// and a full house makes room by closing an idle connection that never
// logged in (the address with the most first).
void acceptClients() {
    for (int n = 0; n < 32; ++n) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE) && spareFd >= 0) {
            // No descriptor left: the waiting client would keep the
            // listening socket ready and the loop spinning. Take it with the
            // spare one and let it go.
            close(spareFd);
            const int dropped = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (dropped >= 0) close(dropped);
            spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            continue;
        }
        if (fd < 0) return;
        const std::string key = peerKey(reinterpret_cast<const sockaddr*>(&peer));
        const void* victim = nullptr;
        if (!admitConnection(conns, key, &victim)) {
            close(fd);
            continue;
        }
        if (victim) {
            conns[victim].closing = true;
            L->set_timeout(static_cast<lws*>(const_cast<void*>(victim)), PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (lws* wsi = L->adopt_socket_vhost(vhost, fd)) {   // it closes fd when it fails
            Connection& c = conns[wsi];
            c.peer = key;
            c.lastActive = Clock::now();
        }
    }
}

// The page's own descriptors (the live tick's timer, the listening
// socket): never a WebSocket protocol, whatever a client asks for.
int internalCallback(lws* wsi, lws_callback_reasons reason, void*, void*, size_t) {
    switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return 1;
    case LWS_CALLBACK_RAW_RX_FILE:
        if (wsi == listenWsi) {
            acceptClients();
        } else {
            uint64_t expirations = 0;
            if (read(timerFd, &expirations, sizeof expirations) < 0) return 0;
            liveTick();
        }
        return 0;
    default: return 0;
    }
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

const lws_protocols protocols[] = {
    {"http", httpCallback, sizeof(HttpSession), 0, 0, nullptr, 0},
    {"lumivexor", wsCallback, sizeof(WsSession), maxFormBytes, 0, nullptr, 0},
    {"lumivexor-internal", internalCallback, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// Why the page cannot listen, in the user's words.
std::string listenFailure(const ListenError& e, const std::string& listen, const std::string& address, int port) {
    const std::string p = std::to_string(port);
    switch (e.kind) {
    case ListenError::inUse:
        return webMessage("web_error_in_use",
                          "The web page cannot start: port %1 is already in use by another program. Choose another "
                          "port, for example --web %2",
                          {p, std::to_string(port == 8080 ? 8081 : 8080)});
    case ListenError::access:
        return webMessage("web_error_access",
                          "The web page cannot start: ports below 1024, like %1, need administrator rights. Choose "
                          "a port of 1024 or more, for example --web 8080",
                          {p});
    case ListenError::notHere:
        return webMessage("web_error_not_here",
                          "The web page cannot start: %1 is not an address of this computer. Give one of its "
                          "addresses, the name of a network interface, or 0.0.0.0 for every network",
                          {address});
    case ListenError::notAddress:
        return webMessage("web_error_not_address",
                          "The web page cannot start: '%1' is neither an address nor a network interface of this "
                          "computer (its interfaces: %2). Give an address, an interface name, or 0.0.0.0 for every "
                          "network",
                          {address, e.detail});
    default:
        return webMessage("web_error_listen", "The web page cannot listen on %1: %2", {listen, e.detail});
    }
}

// Main thread: the controls for the pages, and the log-in form's words for
// /session (every text through the one JSON string writer).
void publishPage() {
    publishControls(controlsJson());
    std::string words = "{";
    for (const char* key : {"title", "password", "log_in", "wrong", "wait", "lost"})
        words += (words.size() > 1 ? "," : "") + jsonString(key) + ":" + jsonString(pageText(std::string("web_") + key));
    words += "}";
    std::lock_guard<std::mutex> g(shared);
    loginWords = std::move(words);
}

void serve() {
    nameThisThread("lv-web");
    while (!stopping.load()) L->service(context, 0);
}

void noticeHook(const std::string& text, uint32_t) { publishNotice(text); }
void nameHook(const std::string& text, uint32_t, int) { publishNotice(text); }
void errorHook(const std::string&, const std::string& text) { publishNotice(text); }

// The page hears the engine's messages from the start of the process, before
// any thread runs (so the hook table is never written while threads read
// it); the newest few wait for the page that opens later.
const bool pageHooksSet = [] {
    pageHooks.showNotice = noticeHook;
    pageHooks.showName = nameHook;
    pageHooks.errorBox = errorHook;
    return true;
}();

}  // namespace

void publishControls(const std::string& json) {
    std::lock_guard<std::mutex> g(shared);
    if (json == controls) return;
    controls = json;
    ++controlsGeneration;
    if (context) L->cancel_service(context);
}

void publishNotice(const std::string& text) {
    std::lock_guard<std::mutex> g(shared);
    notices.emplace_back(++noticeSequence, "{\"t\":\"notice\",\"text\":" + jsonString(text) + "}");
    while (notices.size() > maxNotices) notices.pop_front();
    if (context && wsClients > 0) L->cancel_service(context);
}

bool startWebServer(const std::string& listen, std::string* error) {
    if (context) return true;
    std::string address;
    int port = 0;
    if (!parseListenAddress(listen, &address, &port)) {
        *error = webMessage("web_error_syntax",
                            "'%1' is no web address: give PORT or ADDRESS:PORT (for example 8080, or 0.0.0.0:8080 "
                            "for every network)",
                            {listen});
        return false;
    }
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) name[0] = 0;
    ListenPlan plan;
    ListenError failure;
    if (!planListen(address, port, machineAddresses(), name, &plan, &failure)) {
        *error = listenFailure(failure, listen, address, port);
        return false;
    }
    Config c;
    c.address = address;
    c.port = port;
    c.hosts = plan.hosts;
    c.cookie = "lv_session_" + std::to_string(port);
    c.needPassword = !plan.loopbackOnly;
    if (c.needPassword) {
        c.hash = readPasswordHash(passwordFile);
        if (c.hash.empty()) {
            *error = webMessage("web_error_password",
                                "The web page on %1 is reachable from other machines and needs a password first: set "
                                "one with 'lumivexor --web-password' (add --user-dir for the per-user folder), then "
                                "start again. Without a password it only listens on this machine: --web %2",
                                {listen, std::to_string(port)});
            return false;
        }
    }
    if (!L) {
        const Lws* loaded = loadLws(error);
        if (!loaded) return false;
        std::lock_guard<std::mutex> g(shared);
        L = loaded;
    }
    // The program listens itself: a port in use, an address not of this
    // machine, a port that needs rights are known here, not after the fact.
    const int listener = openListener(plan, &failure);
    if (listener < 0) {
        *error = listenFailure(failure, listen, address, port);
        return false;
    }
    config = c;
    if (spareFd < 0) spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    passwordStamp = stampOf(passwordFile);
    nextPasswordLook = Clock::now() + std::chrono::seconds(1);
    sessions.clear();
    loginTries.clear();
    conns.clear();

    L->set_log_level(0, nullptr);
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN_SERVER;   // it serves the connections accepted here
    info.protocols = protocols;
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_VALIDATE_UTF8 | LWS_SERVER_OPTION_DISABLE_OS_CA_CERTS;
    info.timeout_secs = 5;                 // a request's headers must come within 5 s
    info.timeout_secs_ah_idle = 5;
    info.keepalive_timeout = 5;
    info.max_http_header_data = 4096;
    info.max_http_header_pool = 16;
    info.fd_limit_per_thread = maxConnections + 24;
    wsProtocol = &protocols[1];
    lws_context* ctx = L->create_context(&info);
    vhost = ctx ? L->get_vhost_by_name(ctx, "default") : nullptr;
    if (!vhost) {
        if (ctx) L->context_destroy(ctx);
        close(listener);
        *error = webMessage("web_error_listen", "The web page cannot listen on %1: %2", {listen, "libwebsockets"});
        return false;
    }
    timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    lws_sock_file_fd_type fd;
    fd.filefd = timerFd;
    const bool timerOk = timerFd >= 0 && L->adopt_descriptor_vhost(vhost, LWS_ADOPT_RAW_FILE_DESC, fd, "lumivexor-internal", nullptr);
    fd.filefd = listener;
    listenFd = listener;
    listenWsi = timerOk ? L->adopt_descriptor_vhost(vhost, LWS_ADOPT_RAW_FILE_DESC, fd, "lumivexor-internal", nullptr) : nullptr;
    if (!listenWsi) {
        if (!timerOk) close(listener);
        L->context_destroy(ctx);   // an adoption that failed closed its descriptor
        timerFd = listenFd = -1;
        vhost = nullptr;
        *error = webMessage("web_error_listen", "The web page cannot listen on %1: %2", {listen, "timer"});
        return false;
    }
    {
        std::lock_guard<std::mutex> g(shared);
        context = ctx;
        const std::string p = std::to_string(port);
        pageUrl = "http://" + plan.shown + ":" + p + "/";
        networkUrls.clear();
        for (const std::string& h : plan.others) networkUrls += "http://" + h + ":" + p + "/\n";
    }
    publishPage();
    stopping.store(false);
    serverThread = std::thread(serve);
    return true;
}

void stopWebServer() {
    if (!context) return;
    stopping.store(true);
    L->cancel_service(context);
    if (serverThread.joinable()) serverThread.join();
    lws_context* ctx;
    {
        std::lock_guard<std::mutex> g(shared);
        ctx = context;
        context = nullptr;
        pageUrl.clear();
        networkUrls.clear();
    }
    L->context_destroy(ctx);   // closes the adopted timer and listening socket too
    timerFd = listenFd = -1;
    listenWsi = nullptr;
    vhost = nullptr;
    conns.clear();
    wsClients.store(0);
    liveTimerOn = false;
}

std::string webPageAddress() {
    std::lock_guard<std::mutex> g(shared);
    return pageUrl;
}

std::string webNetworkAddresses() {
    std::lock_guard<std::mutex> g(shared);
    return networkUrls;
}

}  // namespace lv::web
