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

// Name look-ups on a helper thread of their own: `resolveLater` queues one
// and returns at once; when it is done `wake` is called (from the helper)
// and `takeResolved` hands out the result.
struct Resolved {
    int token = 0;
    bool ok = false;
    Address address;
    std::string error;
};
void resolveLater(int token, const std::string& host, int port, void (*wake)());
bool takeResolved(Resolved* out);

}  // namespace lv::net
