// The page server's own state and the calls between its parts. Everything
// here runs on the server thread, except what is marked as shared: that is
// read and written under `shared` by other threads too.
//
// The parts: web_server.cpp starts and stops the server and takes what the
// engine publishes; web_http.cpp answers HTTP requests and keeps the
// sessions; web_socket.cpp serves the page's WebSocket; web_accept.cpp takes
// new clients and guards the connection shares; web_password_watch.cpp
// notices a new password.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "web/lws_library.h"
#include "web/web_guard.h"
#include "web/web_protocol.h"

namespace lv::web::server {

using Clock = std::chrono::steady_clock;

// A request's head: at most this many bytes and header fields, or it is
// answered 431. The library gets room for twice as much (it keeps the
// fields in its own form), so that a head within the limit always fits.
constexpr size_t maxHeadBytes = 8192;
constexpr int maxHeadFields = 64;
constexpr int headSeconds = 5;   // a request's head must come within 5 s

// ---- shared with other threads (under `shared`) ---------------------------------
inline std::mutex shared;
inline const Lws* L = nullptr;          // set once, before the first context
inline lws_context* context = nullptr;
inline std::string controls;            // newest snapshot from the main thread
inline uint64_t controlsGeneration = 0;
inline std::string loginWords = "{}";   // the log-in form's words, for /session
inline std::deque<std::pair<uint64_t, std::string>> notices;   // (sequence, JSON)

// ---- the server thread's own ---------------------------------------------------------
struct Config {
    std::string address;   // as given; empty: loopback
    int port = 0;
    bool needPassword = false;
    std::string hash;
    std::vector<std::string> hosts;
    std::string cookie;    // the session cookie's name, one per port: two engines on one host keep theirs
};
inline Config config;

struct Session {
    std::string token;
    Clock::time_point expires;
};
inline std::vector<Session> sessions;
inline std::unordered_map<std::string, LoginTries> loginTries;   // per address
inline Connections conns;      // every client connection, by its lws
inline lws_vhost* vhost = nullptr;
inline int listenFd = -1;
inline lws* listenWsi = nullptr;
inline int spareFd = -1;       // kept for a client that comes when no descriptor is left
inline std::atomic<int> wsClients{0};   // read by publishNotice on any thread
// The live tick is a timerfd in the event loop, armed only while a page is
// connected: poll sleeps until it fires (a timer of the library's own would
// wake up to a millisecond early and poll again and again until it is due).
inline int timerFd = -1;
inline bool liveTimerOn = false;
inline const lws_protocols* wsProtocol = nullptr;

// ---- HTTP (web_http.cpp) ----------------------------------------------------------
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

// A request header's value; empty when absent or longer than 4 kB.
std::string header(lws* wsi, lws_token_indexes token);
bool hostOk(lws* wsi);
bool originOk(lws* wsi);
bool sessionValid(const std::string& token);
// A logged-in browser (or no password needed).
bool authorised(lws* wsi);
int httpCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len);

// ---- WebSocket (web_socket.cpp) ---------------------------------------------------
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

int wsCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len);
// The live tick's timer fired: new levels for the pages.
void liveTick();

// ---- clients (web_accept.cpp) -----------------------------------------------------
// A new client's first request head is read here before the library gets
// the connection, so that one too large is answered; every answer then
// closes its connection, and every request is one connection's first.
// A connection that did something: the longest idle ones make room first,
// logged-in ones never do.
void touch(lws* wsi, bool trusted = false);
// The address key of a connection ("?" when unknown).
std::string peerOf(lws* wsi);
// The page's own descriptors (the live tick's timer, the listening socket).
int internalCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len);

// ---- WebSocket clients (web_relay.cpp) ---------------------------------------------
// A new client whose head asks for a WebSocket (`client` its raw record
// here, fd its socket): the library gets one end of a socket pair, counted
// as the client's connection, and the bytes pass between the two here.
// False when it cannot start (the caller closes the client).
bool startRelay(lws* client, int fd, const std::string& peer);
// An event of a relay's descriptor (*result: -1 closes it); false when wsi
// belongs to none.
bool relayEvent(lws* wsi, lws_callback_reasons reason, int* result);
// After the server has stopped: no relay is left.
void forgetRelays();

// ---- the password file (web_password_watch.cpp) ----------------------------------
// The password file as it is now: later changes are measured against it.
void resetPasswordWatch();
// At most once a second: a changed password ends every session.
void watchPassword();

// ---- web_server.cpp ------------------------------------------------------------------
// Main thread: the controls and the log-in form's words for the pages.
void publishPage();

}  // namespace lv::web::server
