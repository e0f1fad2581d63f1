#include "network/udp_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "app/state.h"

namespace lv::net {

bool numericAddress(const std::string& host, int port, Address* out) {
    Address a;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        a.length = sizeof(sockaddr_in);
        *out = a;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) return false;
    std::memcpy(&a.storage, res->ai_addr, res->ai_addrlen);
    a.length = res->ai_addrlen;
    freeaddrinfo(res);
    *out = a;
    return true;
}

int openUdp(const Address& to, bool connectTo, std::string* why) {
    const int fd = socket(to.storage.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *why = std::string("cannot open a UDP socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (connectTo && connect(fd, to.get(), to.length) != 0) {
        *why = std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

int sendUdp(int fd, const uint8_t* data, size_t length, const Address* to) {
    const ssize_t n = to ? sendto(fd, data, length, MSG_NOSIGNAL, to->get(), to->length)
                         : send(fd, data, length, MSG_NOSIGNAL);
    if (n >= 0) return 0;
    const int e = errno;
    if (e == EAGAIN || e == EWOULDBLOCK || e == ENOBUFS || e == EINTR) return 0;
    return e;
}

std::string sendErrorText(int error, int port) {
    switch (error) {
    case ECONNREFUSED:
        return "nothing takes packets on port " + std::to_string(port) +
               " there (the computer refuses them); check the address and that the controller runs";
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return "no route to it (" + std::string(std::strerror(error)) +
               "): check that this computer is on the lights' network";
    case ENETDOWN: return "the network is down";
    case EACCES: return "not allowed to send there (a broadcast address, or a firewall)";
    default: return std::strerror(error);
    }
}

namespace {

struct Request {
    int token;
    std::string host;
    int port;
    void (*wake)();
};

// Made once and never destroyed: the helper thread outlives static
// destruction at exit.
struct Resolver {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Request> requests;
    std::deque<Resolved> results;
    bool started = false;
};
Resolver& resolverState() {
    static Resolver* r = new Resolver;
    return *r;
}

void resolver() {
    nameThisThread("lv-net-lookup");
    Resolver& rs = resolverState();
    for (;;) {
        Request r;
        {
            std::unique_lock<std::mutex> g(rs.lock);
            rs.wake.wait(g, [&] { return !rs.requests.empty(); });
            r = std::move(rs.requests.front());
            rs.requests.pop_front();
        }
        Resolved out;
        out.token = r.token;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_flags = AI_NUMERICSERV;   // not AI_ADDRCONFIG: "localhost" must resolve on a machine with loopback only
        addrinfo* res = nullptr;
        const std::string service = std::to_string(r.port);
        const int rc = getaddrinfo(r.host.c_str(), service.c_str(), &hints, &res);
        if (rc == 0 && res) {
            // An IPv4 address first: most light controllers have no IPv6.
            const addrinfo* pick = res;
            for (const addrinfo* a = res; a; a = a->ai_next)
                if (a->ai_family == AF_INET) {
                    pick = a;
                    break;
                }
            std::memcpy(&out.address.storage, pick->ai_addr, pick->ai_addrlen);
            out.address.length = pick->ai_addrlen;
            out.ok = true;
            freeaddrinfo(res);
        } else {
            out.error = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
        }
        {
            std::lock_guard<std::mutex> g(rs.lock);
            rs.results.push_back(std::move(out));
        }
        if (r.wake) r.wake();
    }
}

}  // namespace

void resolveLater(int token, const std::string& host, int port, void (*wake)()) {
    Resolver& rs = resolverState();
    std::lock_guard<std::mutex> g(rs.lock);
    if (!rs.started) {
        std::thread(resolver).detach();
        rs.started = true;
    }
    rs.requests.push_back(Request{token, host, port, wake});
    rs.wake.notify_one();
}

bool takeResolved(Resolved* out) {
    Resolver& rs = resolverState();
    std::lock_guard<std::mutex> g(rs.lock);
    if (rs.results.empty()) return false;
    *out = std::move(rs.results.front());
    rs.results.pop_front();
    return true;
}

}  // namespace lv::net
