// Who may take the page's connections and try its password, as pure
// functions over the server thread's records: each address (an IPv6 /64)
// gets a share of the connections, connections that never logged in make
// room first, and wrong passwords slow down only the address they came from.
#pragma once

#include <chrono>
#include <string>
#include <unordered_map>

namespace lv::web {

using GuardClock = std::chrono::steady_clock;

constexpr int maxConnections = 64;     // HTTP and WebSocket together
constexpr int connectionsPerPeer = 8;  // one address's share

// One open connection of a client.
struct Connection {
    std::string peer;                  // peerKey() of its address
    GuardClock::time_point lastActive; // its last request or message
    bool trusted = false;              // a logged-in browser (or its page's WebSocket)
    bool closing = false;              // already told to close
    std::string body;                  // the answer being sent (made for this request)
};
using Connections = std::unordered_map<const void*, Connection>;

// Whether a new connection from `peer` is taken. When the peer's share or
// all connections are in use, *victim is the connection to close for it:
// one that never logged in, from the address holding the most connections,
// the longest idle first. False when there is none (every connection in
// the way belongs to a logged-in browser).
bool admitConnection(const Connections& open, const std::string& peer, const void** victim);

// Wrong passwords of one address: each doubles the wait before that
// address's next try (1, 2, 4 .. 30 s). While it waits, a try is still
// checked once a second at most, so the owner behind a slowed address gets
// in with the right password.
struct LoginTries {
    int failures = 0;
    GuardClock::time_point allowedFrom{};
    GuardClock::time_point lastCheck{};
};

// 0 when a password may be checked now, else the seconds to tell the user to wait.
int loginWait(const LoginTries& tries, GuardClock::time_point now);
// After a check: resets on the right password; the wait (s) after a wrong one.
int loginResult(LoginTries* tries, bool right, GuardClock::time_point now);

}  // namespace lv::web
