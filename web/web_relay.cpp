// WebSocket clients reach the library through a relay: the library takes
// one end of a socket pair, the client's socket stays here, and the bytes
// pass between them in this same event loop. The client's frames are
// walked as they pass (web/ws_frame_check.h): one without the mask bit
// breaks the protocol, and the library would obey it (it never shows the
// bit). The client then gets a Close frame with status 1002, between two of
// the library's frames, and the connection ends.
//
// Each side has at most one read's worth of bytes waiting to be written to
// it, and the side they came from is not read until they are. An end on
// either side ends both. The library's end counts as the client's
// connection in the guard's shares (web_guard); closing it closes the relay.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <unordered_map>

#include "web/web_server_state.h"
#include "web/ws_frame_check.h"

namespace lv::web::server {

namespace {

constexpr size_t readBytes = 16384;   // read at once: the most bytes ever waiting for a side
// The pair's send buffers: small, so that a client that does not read
// holds up the library's writes soon (it then sends the newest state, not
// a backlog), as it would on the client's own socket.
constexpr int pairBuffer = 8192;
constexpr int closingSeconds = 5;     // a closing client's last bytes, at most
constexpr char closeFrame[] = {'\x88', '\x02', '\x03', '\xea'};   // Close, status 1002: protocol error

struct Side {
    lws* wsi = nullptr;     // null once closed
    int fd = -1;
    std::string waiting;    // for this side, not yet written
};

struct Relay {
    Side client;
    Side library;           // our end of the pair
    FrameWalk fromClient;
    FrameWalk toClient{.fromClient = false};
    bool refused = false;       // an unmasked frame came: nothing more of the client's passes
    bool closeQueued = false;   // the Close frame is on its way to the client
    bool libraryEnded = false;  // the client's side closes once its waiting bytes are written
};
std::unordered_map<const lws*, std::shared_ptr<Relay>> relays;

bool hardError(ssize_t n) { return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR; }

// Closes a side soon (never while the server stops: every side closes then).
void kill(lws* wsi) {
    if (wsi && context) L->set_timeout(wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
}

// Writes bytes to `to`: what its socket does not take now waits, and `from`
// is not read until it is written. False when the socket has gone.
bool put(Side& to, Side& from, const char* bytes, size_t n) {
    size_t done = 0;
    if (to.waiting.empty()) {
        const ssize_t w = send(to.fd, bytes, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (hardError(w)) return false;
        done = w > 0 ? static_cast<size_t>(w) : 0;
    }
    if (done < n) {
        to.waiting.append(bytes + done, n - done);
        if (from.wsi) L->rx_flow_control(from.wsi, 0);
        L->callback_on_writable(to.wsi);
    }
    return true;
}

// After an unmasked frame: the Close frame goes to the client once the
// library's frame under way has passed whole; the library's side ends.
void closeWithProtocolError(Relay& r) {
    if (r.closeQueued || !r.client.wsi) return;
    if (r.toClient.step == FrameWalk::Step::head) {   // no WebSocket yet: no Close frame
        kill(r.client.wsi);
        return;
    }
    if (!r.client.waiting.empty() || !atFrameStart(r.toClient)) return;   // (the rest of the frame first)
    r.closeQueued = true;
    kill(r.library.wsi);
    L->set_timeout(r.client.wsi, PENDING_TIMEOUT_USER_OK, closingSeconds);
    if (!put(r.client, r.library, closeFrame, sizeof closeFrame)) {
        kill(r.client.wsi);
        return;
    }
    if (r.client.waiting.empty()) shutdown(r.client.fd, SHUT_WR);
}

int onReadable(Relay& r, bool fromClient) {
    static char buf[readBytes];
    Side& from = fromClient ? r.client : r.library;
    Side& to = fromClient ? r.library : r.client;
    if (fromClient && r.refused) {   // dropped until the client goes or its time is up
        const ssize_t n = recv(from.fd, buf, sizeof buf, MSG_DONTWAIT);
        return n == 0 || hardError(n) ? -1 : 0;
    }
    if (!to.wsi || !to.waiting.empty() || r.closeQueued) {
        L->rx_flow_control(from.wsi, 0);
        return 0;
    }
    const ssize_t n = recv(from.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || hardError(n)) return -1;   // an end: the other side follows (on this one's close)
    if (n < 0) return 0;
    const std::string_view bytes(buf, static_cast<size_t>(n));
    if (fromClient) {
        walkFrames(&r.fromClient, bytes);
        if (r.fromClient.unmasked) {   // these bytes never pass
            r.refused = true;
            L->set_timeout(r.client.wsi, PENDING_TIMEOUT_USER_OK, closingSeconds);
            closeWithProtocolError(r);
            return 0;
        }
        return put(to, from, buf, bytes.size()) ? 0 : -1;
    }
    // The library's bytes: all of them, or after an unmasked frame up to the
    // end of the frame under way.
    const size_t pass = walkFrames(&r.toClient, bytes, r.refused);
    if (!put(to, from, buf, pass)) return -1;
    if (r.refused) closeWithProtocolError(r);
    return 0;
}

int onWritable(Relay& r, bool toClient) {
    Side& to = toClient ? r.client : r.library;
    Side& from = toClient ? r.library : r.client;
    if (!to.waiting.empty()) {
        const ssize_t w = send(to.fd, to.waiting.data(), to.waiting.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (hardError(w)) return -1;
        if (w > 0) to.waiting.erase(0, static_cast<size_t>(w));
        if (!to.waiting.empty()) {
            L->callback_on_writable(to.wsi);
            return 0;
        }
    }
    if (toClient && r.closeQueued) {
        shutdown(r.client.fd, SHUT_WR);
        return 0;
    }
    if (toClient && r.libraryEnded) return -1;
    if (from.wsi) L->rx_flow_control(from.wsi, 1);
    if (toClient && r.refused) closeWithProtocolError(r);
    return 0;
}

}  // namespace

bool startRelay(lws* client, int fd, const std::string& peer) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return false;
    for (const int s : pair) setsockopt(s, SOL_SOCKET, SO_SNDBUF, &pairBuffer, sizeof pairBuffer);
    lws* http = L->adopt_socket_vhost(vhost, pair[0]);   // it closes pair[0] when it fails
    if (!http) {
        close(pair[1]);
        return false;
    }
    Connection& c = conns[http];
    c.peer = peer;
    c.lastActive = Clock::now();
    lws_sock_file_fd_type d;
    d.filefd = pair[1];
    lws* ours = L->adopt_descriptor_vhost(vhost, LWS_ADOPT_RAW_FILE_DESC, d, "lumivexor-internal", nullptr);
    if (!ours) return false;   // (pair[1] closed: the library's side ends by itself)
    auto r = std::make_shared<Relay>();
    r->client.wsi = client;
    r->client.fd = fd;
    r->library.wsi = ours;
    r->library.fd = pair[1];
    relays[client] = r;
    relays[ours] = r;
    L->set_timeout(client, NO_PENDING_TIMEOUT, 0);
    return true;
}

void forgetRelays() { relays.clear(); }

bool relayEvent(lws* wsi, lws_callback_reasons reason, int* result) {
    const auto it = relays.find(wsi);
    if (it == relays.end()) return false;
    const std::shared_ptr<Relay> r = it->second;
    const bool client = r->client.wsi == wsi;
    *result = 0;
    switch (reason) {
    case LWS_CALLBACK_RAW_RX_FILE: *result = onReadable(*r, client); break;
    case LWS_CALLBACK_RAW_WRITEABLE_FILE: *result = onWritable(*r, client); break;
    case LWS_CALLBACK_RAW_CLOSE_FILE:
        relays.erase(it);
        if (client) {
            r->client.wsi = nullptr;
            kill(r->library.wsi);
        } else {
            r->library.wsi = nullptr;
            if (!r->client.wsi || r->closeQueued) break;   // (the client reads its Close frame)
            if (r->client.waiting.empty()) {
                kill(r->client.wsi);
            } else {   // what the library said last goes first
                r->libraryEnded = true;
                L->set_timeout(r->client.wsi, PENDING_TIMEOUT_USER_OK, closingSeconds);
            }
        }
        break;
    default: break;
    }
    return true;
}

}  // namespace lv::web::server
