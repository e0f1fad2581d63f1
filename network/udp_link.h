// Non-blocking UDP sockets and name look-ups for the network outputs.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace lv::net {

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// A numeric address (IPv4, IPv6) with its port, without any look-up.
bool numericAddress(const std::string& host, int port, Address* out);

// A socket for sending to `to`: non-blocking, broadcast allowed, connected
// when `connectTo` (so that the kernel reports a refusing port). -1 with the
// reason on failure.
int openUdp(const Address& to, bool connectTo, std::string* why);

// Sends one packet (to `to` when the socket is not connected). 0 when it
// went out or the send buffer was full (the packet is dropped: the next set
// follows soon); otherwise the errno.
int sendUdp(int fd, const uint8_t* data, size_t length, const Address* to = nullptr);

// The user's words for a send error.
std::string sendErrorText(int error, int port);

// Name look-ups, each on a thread of its own (one slow name never delays
// another): `resolveLater` starts one and returns at once; when it is done
// `wake` is called (from that thread) and `takeResolved` hands out the
// result.
struct Resolved {
    int token = 0;
    bool ok = false;
    Address address;
    std::string error;
};
void resolveLater(int token, const std::string& host, int port, void (*wake)());
bool takeResolved(Resolved* out);

// The look-up itself (the system's getaddrinfo unless a test puts its own
// names in place); it may block.
using LookupFunction = void (*)(const std::string& host, int port, Resolved* out);
void setLookupFunction(LookupFunction f);   // null: the system's

bool sameAddress(const Address& a, const Address& b);
// "10.0.0.7", "fd00::5".
std::string addressText(const Address& a);

}  // namespace lv::net
