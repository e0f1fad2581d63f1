/*
 * Wraps the socket calls the network outputs need: parsing numeric addresses, opening non-blocking
 * UDP sockets, sending one packet and putting errno values into words for the user. Each name
 * look-up runs on its own detached thread through the look-up function in use. A finished look-up
 * is queued in a process-wide list under a mutex, and then the caller's wake function is called.
 * The caller drains that list with takeResolved and matches each result to its request by token.
 */
#include "network/udp_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "app/state.h"

namespace lv::net {

bool numericAddress(const std::string& host, int port, Address* out) {
    Address a;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
    // Dotted IPv4 text is tried first with inet_pton, and the port is stored in network byte
    // order.
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        a.length = sizeof(sockaddr_in);
        *out = a;
        return true;
    }
    addrinfo hints{};
    // Otherwise only an IPv6 literal is accepted: AI_NUMERICHOST keeps getaddrinfo from asking a
    // name server, so a host name returns false and out is left as it was.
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
        // The socket is closed before returning, so a failed connect leaves no descriptor open.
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
    // Interrupted calls are not retried; they count as sent like a full buffer.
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

// The system's look-up (getaddrinfo): an IPv4 address first, as most light
// controllers have no IPv6.
void systemLookup(const std::string& host, int port, Resolved* out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;   // not AI_ADDRCONFIG: "localhost" must resolve on a machine with loopback only
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
    if (rc == 0 && res) {
        const addrinfo* pick = res;
        // The first IPv4 entry wins. When there is none, the first entry of whatever family
        // getaddrinfo listed first is used.
        for (const addrinfo* a = res; a; a = a->ai_next)
            if (a->ai_family == AF_INET) {
                pick = a;
                break;
            }
        std::memcpy(&out->address.storage, pick->ai_addr, pick->ai_addrlen);
        out->address.length = pick->ai_addrlen;
        out->ok = true;
        freeaddrinfo(res);
    } else {
        // EAI_SYSTEM means the reason is in errno; every other code has its own text from
        // gai_strerror.
        out->error = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
    }
}

// Atomic so that a test can swap the function while look-up threads are loading it.
std::atomic<LookupFunction> lookupInUse{systemLookup};

// Made once and never destroyed: look-up threads outlive static destruction
// at exit.
struct Results {
    std::mutex lock;
    std::deque<Resolved> done;
};
Results& results() {
    static Results* r = new Results;
    return *r;
}

}  // namespace

void setLookupFunction(LookupFunction f) { lookupInUse.store(f ? f : systemLookup); }

void resolveLater(int token, const std::string& host, int port, void (*wake)()) {
    // A thread of its own for each look-up: a name whose server never
    // answers holds up no other name.
    std::thread([token, host, port, wake] {
        nameThisThread("lv-net-lookup");
        Resolved out;
        out.token = token;
        lookupInUse.load()(host, port, &out);
        {
            Results& rs = results();
            std::lock_guard<std::mutex> g(rs.lock);
            // Results queue in the order the look-ups finish, not the order they were started.
            rs.done.push_back(std::move(out));
        }
        // wake runs after the push, so a woken caller finds the result already queued.
        if (wake) wake();
    }).detach();
}

bool takeResolved(Resolved* out) {
    Results& rs = results();
    std::lock_guard<std::mutex> g(rs.lock);
    if (rs.done.empty()) return false;
    *out = std::move(rs.done.front());
    rs.done.pop_front();
    return true;
}

bool sameAddress(const Address& a, const Address& b) {
    // Compares raw bytes up to length, so the port and any padding count: the same host on two
    // ports is two addresses.
    return a.length == b.length && std::memcmp(&a.storage, &b.storage, a.length) == 0;
}

std::string addressText(const Address& a) {
    char text[INET6_ADDRSTRLEN] = {};
    // The text has no port; a family other than IPv4 or IPv6 gives an empty string.
    if (a.storage.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a.storage)->sin_addr, text, sizeof text);
    else if (a.storage.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&a.storage)->sin6_addr, text, sizeof text);
    return text;
}

}  // namespace lv::net
