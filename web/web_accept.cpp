// New clients of the page: accepted from the listening socket by the
// program itself, each address kept to its share of the connections
// (web_guard), then handed to libwebsockets; and the records of who did what
// last, which decide who makes room.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "web/web_listen.h"
#include "web/web_server_state.h"

namespace lv::web::server {

namespace {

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

}  // namespace lv::web::server
