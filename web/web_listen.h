// Where the page listens: "[ADDRESS:]PORT" of --web turned into one socket
// address, the names a browser may use for it and the addresses shown for
// other machines; and the listening socket itself, opened by the program so
// that a failure is known and said at once.
#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

namespace lv::web {

// One address of one of the machine's network interfaces.
struct InterfaceAddress {
    std::string interface;   // "eth0"
    std::string address;     // numeric: "192.168.1.20", "fe80::1" (no zone)
    bool v6 = false;
    bool loopback = false;
    bool linkLocal = false;  // fe80::/10: needs a zone, useless in a URL
};

// Every address of every interface that is up (getifaddrs).
std::vector<InterfaceAddress> machineAddresses();

struct ListenPlan {
    sockaddr_storage socket{};     // what to bind
    socklen_t length = 0;
    bool v6 = false;
    bool every = false;            // every address of the machine (0.0.0.0, ::, [0::0] ...)
    bool loopbackOnly = false;     // only this machine reaches it
    std::vector<std::string> hosts;    // names in Host headers that mean this server (IPv6 in brackets)
    std::vector<std::string> others;   // addresses for other machines, as they go into a URL
    std::string shown;             // the address this machine opens (into a URL)
};

// Why a plan or a listening socket failed, and what it names.
struct ListenError {
    enum Kind { none, notAddress, inUse, access, notHere, other } kind = none;
    std::string detail;   // the system's reason for `other`; the machine's interfaces for notAddress/notHere
};

// The plan for `address` (as parseListenAddress gives it; empty: loopback)
// on `port`: a numeric address in any spelling, "localhost", or the name of
// one of the interfaces in `addresses` (its addresses). `hostName` is the
// machine's name (accepted in Host headers unless the page is loopback
// only). Never looks a name up.
bool planListen(const std::string& address, int port, const std::vector<InterfaceAddress>& addresses,
                const std::string& hostName, ListenPlan* plan, ListenError* error);

// A listening, non-blocking TCP socket for the plan; -1 with the reason.
int openListener(const ListenPlan& plan, ListenError* error);

// The peer of an accepted connection as the key its share of connections
// and log-in tries is counted under: the IPv4 address, or for IPv6 its /64
// network (one machine usually holds a whole /64).
std::string peerKey(const sockaddr* peer);

}  // namespace lv::web
