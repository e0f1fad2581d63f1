// The sender thread's destinations: one per kind, address and universe (a
// DDP controller is one), shared by every output line that sends there.
// Each output lays its own slots into the destination's data, the later line
// over the earlier, and the destination sends the whole of it: two outputs
// on one universe never fight. Everything here belongs to the sender thread
// (or whoever holds its lock).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "network/levels_map.h"
#include "network/network.h"
#include "network/output_line.h"
#include "network/packets.h"
#include "network/udp_link.h"

namespace lv::net::sending {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr auto keepAlive = Ms(1000);        // receivers leave live mode after ~2.5 s of silence
constexpr auto retryEvery = Ms(2000);       // names not found and sockets that failed
constexpr auto lookAgainEvery = Ms(30000);  // a name found is looked up again (DHCP may move it)
constexpr auto errorClears = Ms(2500);      // a send error is over once none came for this long
// sACN sends new data three times before the keep-alive: with the next
// sets that bring it unchanged, or (when no set comes) from the sender's own
// timer after this long. Not sooner, so that the sender does not wake for
// every set the output thread sends itself.
constexpr auto repeatQuiet = Ms(250);
constexpr int sacnSends = 3;

struct Timed {
    Clock::time_point due;
    Levels levels;
};
constexpr int queueSize = 256;   // 2 s of sets at 128 a second

// One output line.
struct Output {
    bool used = false;
    int slot = 0;
    std::string line;
    OutputSpec spec;
    std::string name;
    // the delay queue: a ring
    std::array<Timed, queueSize> queue;
    int head = 0;
    int count = 0;
    Levels current{};   // what it shows now
    bool haveCurrent = false;
    Clock::time_point lastPosted{};   // OLA: the set handed to the OLA worker last
    std::vector<int> sinks;           // index in `sinks` of each of its universes
};

// One destination.
struct Sink {
    OutputKind kind = OutputKind::ddp;
    std::string host;   // empty: sACN multicast
    int port = 0;
    int universe = 0;   // DDP: 0
    int id = 0;         // the look-up token
    std::vector<std::pair<int, int>> members;   // (output 0..7, its universe index), in line order
    std::vector<std::pair<int, int>> before;    // the members before the lines last changed
    bool named = false;                         // a host name, looked up (not an address)
    // the way there
    bool multicast = false;
    int fd = -1;
    Address address;
    bool resolving = false;
    Clock::time_point nextLookup{};
    Clock::time_point lastErrorLookup{};
    // what goes there
    std::vector<uint8_t> data;
    bool dirty = false;
    bool sentOnce = false;
    Clock::time_point lastSent{};
    int repeatsLeft = 0;
    bool repeatDue = false;   // an unchanged set came while repeats were left
    uint8_t sequence = 0;
    int sendError = 0;
    Clock::time_point lastError{};
    // its state, as its outputs show it
    OutputState state = OutputState::none;
    bool trouble = false;
    std::string arg, detail;

    bool sameKey(const Sink& o) const {
        return kind == o.kind && host == o.host && port == o.port && universe == o.universe;
    }
};

extern std::array<Output, 8>& outputs;
extern std::vector<Sink>& sinks;
extern Cid cid;
extern std::string& sourceName;

// Applies a new set of lines: unchanged lines keep everything, changed ones
// start anew; destinations nobody sends to any more get a dark set (sACN:
// and three stream-terminated packets) and close.
void configure(const std::string (&lines)[8], Clock::time_point now);

// An output takes a set: when it differs from what it shows, its
// destinations send it at the next flush (OLA: handed on at once).
void take(Output& o, const Levels& levels, Clock::time_point now);
// Sends every destination that has new data.
void flush(Clock::time_point now);
// Look-ups, repeats, keep-alives and universe discovery that are due;
// returns when to look again.
Clock::time_point tend(Clock::time_point now, void (*wake)());
// Every destination dark (sACN: then three stream-terminated packets).
void darkAll(Clock::time_point now);

}  // namespace lv::net::sending
