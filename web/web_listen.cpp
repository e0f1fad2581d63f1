/*
 * Turns the configured listen address into a socket address, the Host names the page accepts, and
 * the addresses to show the user; it also opens the listening socket and keys clients by network.
 * Accepted forms are empty, localhost, ip6-localhost, a numeric address or an interface name.
 * machineAddresses lists the up interfaces that planListen chooses from and shows. openListener
 * binds the plan and turns errno into a ListenError kind. peerKey gives the per-address key the
 * guard counts.
 */
#include "web/web_listen.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lv::web {

namespace {

std::string numeric(const sockaddr* a) {
    // The buffer fits either family. It starts zeroed, so a failed inet_ntop yields an empty
    // string.
    char text[INET6_ADDRSTRLEN] = {};
    if (a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    else
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
    return text;
}

// IPv6 addresses are bracketed as in a URL host, for example [::1].
std::string inUrl(const std::string& address, bool v6) { return v6 ? "[" + address + "]" : address; }

// Keeps first-seen order and skips duplicates.
void add(std::vector<std::string>* list, const std::string& name) {
    if (std::find(list->begin(), list->end(), name) == list->end()) list->push_back(name);
}

std::string interfaceNames(const std::vector<InterfaceAddress>& addresses) {
    std::vector<std::string> names;
    for (const InterfaceAddress& a : addresses) add(&names, a.interface);
    std::string out;
    // Joined as, for example, "eth0, lo". This becomes the error detail listing interface names
    // when the address is not understood.
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

std::vector<InterfaceAddress> machineAddresses() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // Interfaces that are down or have no address are skipped, and only IPv4 and IPv6 are
        // kept.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP)) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        InterfaceAddress i;
        i.interface = a->ifa_name ? a->ifa_name : "";
        i.address = numeric(a->ifa_addr);
        i.v6 = family == AF_INET6;
        i.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        if (i.v6) {
            const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr;
            i.linkLocal = IN6_IS_ADDR_LINKLOCAL(&v6);
            i.loopback = i.loopback || IN6_IS_ADDR_LOOPBACK(&v6);
        }
        out.push_back(i);
    }
    freeifaddrs(list);
    return out;
}

bool planListen(const std::string& address, int port, const std::vector<InterfaceAddress>& addresses,
                const std::string& hostName, ListenPlan* plan, ListenError* error) {
    ListenPlan p;
    std::string a = address;
    std::string lowered = a;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (a.empty() || lowered == "localhost") a = "127.0.0.1";
    if (lowered == "ip6-localhost") a = "::1";
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, a.c_str(), &v4) != 1 && inet_pton(AF_INET6, a.c_str(), &v6) != 1) {
        // An interface name: its first usable IPv4 address, else IPv6.
        const InterfaceAddress* chosen = nullptr;
        for (const InterfaceAddress& i : addresses)
            if (i.interface == address && !i.linkLocal && (!chosen || (chosen->v6 && !i.v6))) chosen = &i;
        if (!chosen) {
            error->kind = ListenError::notAddress;
            error->detail = interfaceNames(addresses);
            return false;
        }
        a = chosen->address;
    }
    if (inet_pton(AF_INET, a.c_str(), &v4) == 1) {
        auto* s = reinterpret_cast<sockaddr_in*>(&p.socket);
        s->sin_family = AF_INET;
        s->sin_port = htons(static_cast<uint16_t>(port));
        s->sin_addr = v4;
        p.length = sizeof(sockaddr_in);
        p.every = v4.s_addr == htonl(INADDR_ANY);
        p.loopbackOnly = (ntohl(v4.s_addr) >> 24) == 127;
    } else if (inet_pton(AF_INET6, a.c_str(), &v6) == 1) {
        auto* s = reinterpret_cast<sockaddr_in6*>(&p.socket);
        s->sin6_family = AF_INET6;
        s->sin6_port = htons(static_cast<uint16_t>(port));
        s->sin6_addr = v6;
        p.length = sizeof(sockaddr_in6);
        p.v6 = true;
        p.every = IN6_IS_ADDR_UNSPECIFIED(&v6);
        p.loopbackOnly = IN6_IS_ADDR_LOOPBACK(&v6);
    } else {
        error->kind = ListenError::notAddress;
        error->detail = interfaceNames(addresses);
        return false;
    }
    const std::string bound = numeric(reinterpret_cast<const sockaddr*>(&p.socket));
    // The loopback names are always accepted as hosts, whatever address is bound.
    p.hosts = {"localhost", "127.0.0.1", "[::1]"};
    if (p.loopbackOnly) {
        add(&p.hosts, inUrl(bound, p.v6));
        p.shown = inUrl(bound, p.v6);
    } else {
        if (!hostName.empty()) {
            add(&p.hosts, hostName);
            // The machine's name is accepted both bare and with .local.
            add(&p.hosts, hostName + ".local");
        }
        if (p.every) {
            p.shown = "127.0.0.1";
            for (int pass = 0; pass < 2; ++pass)   // IPv4 first
                for (const InterfaceAddress& i : addresses) {
                    if (i.linkLocal || i.v6 != (pass == 1)) continue;
                    add(&p.hosts, inUrl(i.address, i.v6));
                    if (!i.loopback) add(&p.others, inUrl(i.address, i.v6));
                }
        } else {
            // For a specific address, that one address is accepted, shown, and listed.
            add(&p.hosts, inUrl(bound, p.v6));
            p.shown = inUrl(bound, p.v6);
            p.others.push_back(p.shown);
        }
    }
    *plan = std::move(p);
    return true;
}

int openListener(const ListenPlan& plan, ListenError* error) {
    const int family = plan.v6 ? AF_INET6 : AF_INET;
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        const int one = 1;
        // SO_REUSEADDR lets a restart bind the port again while old connections are still closing.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (plan.v6) {
            // "::" takes IPv4 too; any other IPv6 address only itself.
            const int only = plan.every ? 0 : 1;
            setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
        }
        // 64 is the queue of connections not yet accepted.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&plan.socket), plan.length) != 0 || listen(fd, 64) != 0) {
            failure = errno;
            close(fd);
        }
    }
    if (failure == 0) return fd;
    // EADDRINUSE maps to inUse, EACCES or EPERM to access, EADDRNOTAVAIL to notHere, and any other
    // error to other. The detail holds the system's text.
    error->kind = failure == EADDRINUSE                     ? ListenError::inUse
                  : failure == EACCES || failure == EPERM   ? ListenError::access
                  : failure == EADDRNOTAVAIL                ? ListenError::notHere
                                                            : ListenError::other;
    error->detail = std::strerror(failure);
    return -1;
}

std::string peerKey(const sockaddr* peer) {
    if (peer->sa_family == AF_INET) return numeric(peer);
    if (peer->sa_family != AF_INET6) return "?";
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(peer)->sin6_addr;
    // An IPv4 client reaching an IPv6 socket appears as a mapped address. It is converted back, so
    // it gets the same key as on an IPv4 socket.
    if (IN6_IS_ADDR_V4MAPPED(&a)) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        std::memcpy(&v4.sin_addr, a.s6_addr + 12, 4);
        return numeric(reinterpret_cast<const sockaddr*>(&v4));
    }
    if (IN6_IS_ADDR_LOOPBACK(&a)) return "::1";
    // Only the first 8 bytes are kept and the rest stay zero, so every address in one /64 shares a
    // key.
    sockaddr_in6 net{};
    net.sin6_family = AF_INET6;
    std::memcpy(net.sin6_addr.s6_addr, a.s6_addr, 8);
    return numeric(reinterpret_cast<const sockaddr*>(&net)) + "/64";
}

}  // namespace lv::web
