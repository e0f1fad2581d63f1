// The page's server: libwebsockets (HTTP/1.1 and WebSocket in one event
// loop) on a thread of its own, started and stopped here, with what the
// engine publishes for it (controls, messages). The thread's work is in
// web_http.cpp, web_socket.cpp, web_accept.cpp and web_password_watch.cpp.
#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "app/hooks.h"
#include "app/state.h"
#include "web/web.h"
#include "web/web_engine.h"
#include "web/web_listen.h"
#include "web/web_messages.h"
#include "web/web_password.h"
#include "web/web_server.h"
#include "web/web_server_state.h"

namespace lv::web {

namespace server {

namespace {

constexpr size_t maxNotices = 16;         // the newest messages kept for the page

// Under `shared`:
uint64_t noticeSequence = 0;
std::string pageUrl, networkUrls;

std::thread serverThread;
std::atomic<bool> stopping{false};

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

}  // namespace server

using namespace server;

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
    resetPasswordWatch();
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
    info.timeout_secs = headSeconds;       // a request's headers must come within 5 s
    info.timeout_secs_ah_idle = 5;
    info.keepalive_timeout = 5;
    info.max_http_header_data = 2 * maxHeadBytes;   // what web_accept lets through always fits
    info.max_http_header_pool = 16;
    info.fd_limit_per_thread = 3 * maxConnections + 24;   // a WebSocket client has three (web_relay)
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
    forgetRelays();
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
