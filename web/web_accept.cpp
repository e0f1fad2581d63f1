// New clients of the page: accepted from the listening socket by the
// program itself, each address kept to its share of the connections
// (web_guard); their request's head read here (answered 431 when too
// large), then the connection handed to libwebsockets (a WebSocket's
// through the relay, web_relay.cpp); and the records of who did what last,
// which decide who makes room.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <unordered_map>

#include "web/web_listen.h"
#include "web/web_server_state.h"
#include "web/ws_frame_check.h"

namespace lv::web::server {

namespace {

// A new client whose request head is still coming.
struct Arrival {
    int fd = -1;
    bool refused = false;    // answered 431: what comes now is dropped
};
std::unordered_map<const lws*, Arrival> arrivals;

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
        // The request's head comes to us first (onArrival).
        lws_sock_file_fd_type d;
        d.filefd = fd;
        if (lws* wsi = L->adopt_descriptor_vhost(vhost, LWS_ADOPT_RAW_FILE_DESC, d, "lumivexor-internal", nullptr)) {
            Connection& c = conns[wsi];   // (a failed adoption closed fd)
            c.peer = key;
            c.lastActive = Clock::now();
            arrivals[wsi].fd = fd;
            L->set_timeout(wsi, PENDING_TIMEOUT_USER_OK, headSeconds);
        }
    }
}

// The client has gone, or has sent all it will before the answer.
bool gone(ssize_t n) { return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR); }

// A new client's request head, looked at in the socket and left there,
// until it is whole: then the library takes the connection and reads the
// request itself. Meanwhile poll wakes this only when more bytes have come
// (the socket's low-water mark). A head too large is answered 431 here;
// what the client still sends is read and dropped until it goes (closing
// with unread bytes would reset the connection and lose the answer), 5 s at
// most. -1 closes this record of the connection (the library's one goes on).
int onArrival(lws* wsi, Arrival& a) {
    static char buf[maxHeadBytes + 256];
    if (a.refused) {
        for (;;) {
            const ssize_t n = recv(a.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) return gone(n) ? -1 : 0;
        }
    }
    const ssize_t n = recv(a.fd, buf, sizeof buf, MSG_DONTWAIT | MSG_PEEK);
    if (n <= 0) return gone(n) ? -1 : 0;
    touch(wsi);
    const int one = 1;
    switch (checkHead(std::string_view(buf, static_cast<size_t>(n)), maxHeadBytes, maxHeadFields)) {
    case HeadState::incomplete: {
        // A client that has stopped sending never finishes it (and would
        // keep poll waking).
        pollfd p{a.fd, POLLRDHUP, 0};
        if (poll(&p, 1, 0) != 0) return -1;
        const int more = static_cast<int>(n) + 1;
        return setsockopt(a.fd, SOL_SOCKET, SO_RCVLOWAT, &more, sizeof more) == 0 ? 0 : -1;
    }
    case HeadState::tooLarge: {
        static const std::string why = "request header fields too large\n";
        static const std::string answer = "HTTP/1.1 431 Request Header Fields Too Large\r\ncontent-type: text/plain; "
                                          "charset=utf-8\r\ncontent-length: " + std::to_string(why.size()) +
                                          "\r\ncache-control: no-store\r\nconnection: close\r\n\r\n" + why;
        setsockopt(a.fd, SOL_SOCKET, SO_RCVLOWAT, &one, sizeof one);
        // A new connection's send buffer takes it whole.
        if (send(a.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) return -1;
        shutdown(a.fd, SHUT_WR);
        a.refused = true;
        L->set_timeout(wsi, PENDING_TIMEOUT_USER_OK, headSeconds);
        return onArrival(wsi, a);
    }
    case HeadState::complete: break;
    }
    if (setsockopt(a.fd, SOL_SOCKET, SO_RCVLOWAT, &one, sizeof one) != 0) return -1;
    const auto it = conns.find(wsi);
    const std::string peer = it == conns.end() ? std::string("?") : it->second.peer;
    // A WebSocket: this record becomes the client's side of a relay, its
    // connection in the shares the library's end of it.
    if (namesWebSocket(std::string_view(buf, static_cast<size_t>(n)))) {
        if (!startRelay(wsi, a.fd, peer)) return -1;
        arrivals.erase(wsi);
        conns.erase(wsi);
        return 0;
    }
    // This record closes its descriptor: the library gets a copy.
    const int fd = fcntl(a.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (lws* http = L->adopt_socket_vhost(vhost, fd)) {   // it closes fd when it fails
        Connection& c = conns[http];
        c.peer = peer;
        c.lastActive = Clock::now();
    }
    return -1;
}

}  // namespace

void touch(lws* wsi, bool trusted) {
    const auto it = conns.find(wsi);
    if (it == conns.end()) return;
    it->second.lastActive = Clock::now();
    if (trusted) it->second.trusted = true;
}

std::string peerOf(lws* wsi) {
    const auto it = conns.find(wsi);
    return it == conns.end() ? std::string("?") : it->second.peer;
}

// The page's own descriptors (the live tick's timer, the listening
// socket, new clients until their request's head is whole): never a
// WebSocket protocol, whatever a client asks for.
int internalCallback(lws* wsi, lws_callback_reasons reason, void*, void*, size_t) {
    int result = 0;
    switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return 1;
    case LWS_CALLBACK_RAW_WRITEABLE_FILE: return relayEvent(wsi, reason, &result) ? result : 0;
    case LWS_CALLBACK_RAW_CLOSE_FILE:   // (a raw descriptor's last word: no WSI_DESTROY comes)
        if (relayEvent(wsi, reason, &result)) return 0;
        if (arrivals.erase(wsi)) conns.erase(wsi);
        return 0;
    case LWS_CALLBACK_RAW_RX_FILE:
        if (relayEvent(wsi, reason, &result)) return result;
        if (wsi == listenWsi) {
            acceptClients();
        } else if (const auto it = arrivals.find(wsi); it != arrivals.end()) {
            return onArrival(wsi, it->second);
        } else {
            uint64_t expirations = 0;
            if (read(timerFd, &expirations, sizeof expirations) < 0) return 0;
            liveTick();
        }
        return 0;
    default: return 0;
    }
}

}  // namespace lv::web::server
