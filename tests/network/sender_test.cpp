// The sender thread against real sockets on loopback: delays, order,
// keep-alive, faults and the last words at exit. Each case runs in a
// process of its own (the sender is one per process).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/hooks.h"
#include "app/language.h"
#include "app/state.h"
#include "network/network.h"
#include "tests/network/told.h"
#include "tests/network/udp_receiver.h"

namespace lv::net {
namespace {

using namespace std::chrono_literals;
using test::Clock;
using test::Datagram;
using test::UdpReceiver;

void useOutputs(const std::vector<std::string>& lines) {
    for (int i = 0; i < networkOutputSlots; ++i)
        networkOutputLines[static_cast<size_t>(i)].set(i < static_cast<int>(lines.size()) ? lines[i] : "");
    networkOutputsChanged();
}

// The state of output `slot` (1..8) once it starts with `prefix`.
// (With `line`: only once that line is in use there.)
bool waitState(int slot, const std::string& prefix, std::chrono::milliseconds limit = 20s,
               const std::string& line = {}) {
    const auto end = Clock::now() + limit;
    for (;;) {
        for (const auto& s : networkOutputStatus())
            if (s.slot == slot && s.state.rfind(prefix, 0) == 0 && (line.empty() || s.line == line)) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(10ms);
    }
}

// Offers a set as the output thread does: the set, then (once the light
// devices would have their reports) done. Without `done` the next offer
// comes first, as when a newer set replaces one being written.
void offer(int level, bool last = false, bool done = true) {
    int32_t levels[19] = {};
    for (int k = 0; k < 18; ++k) levels[k] = level;
    offerLevels(levels, last);
    if (done) levelSetsDone();
}

int ddpFirstByte(const Datagram& d) { return d.bytes.size() > 10 ? d.bytes[10] : -1; }

// The root layer's vector of an E1.31 packet: 4 data, 8 extended (universe
// discovery).
uint32_t rootVector(const Datagram& d) {
    if (d.bytes.size() < 22) return 0;
    return uint32_t(d.bytes[18]) << 24 | uint32_t(d.bytes[19]) << 16 | uint32_t(d.bytes[20]) << 8 | d.bytes[21];
}
// The E1.31 data packets among what came (universe discovery aside).
std::vector<Datagram> sacnData(const std::vector<Datagram>& all) {
    std::vector<Datagram> out;
    for (const auto& d : all)
        if (rootVector(d) == 4) out.push_back(d);
    return out;
}

// The states are worded in the user's language: English here.
class Sender : public test::OutputsRunning {};

// Sets go out in order, none lost, each output after its own delay; a
// delayed output does not hold up the other.
TEST_F(Sender, DelaysKeepOrderAndHoldUpNobodyElse) {
    UdpReceiver now, later;
    ASSERT_TRUE(now.ok() && later.ok());
    useOutputs({"ddp 127.0.0.1:" + std::to_string(now.port()) + " pixels=18",
                "ddp localhost:" + std::to_string(later.port()) + " pixels=18 delay=400"});   // a name: looked up
    ASSERT_TRUE(waitState(1, "sending"));
    ASSERT_TRUE(waitState(2, "sending"));
    std::vector<Clock::time_point> offered;
    for (int i = 1; i <= 40; ++i) {
        offered.push_back(Clock::now());
        offer(2 * i);   // pixel 0 is red: red byte = round(255 x 2i / 254)
        std::this_thread::sleep_for(23ms);
    }
    auto fortyLit = [](const std::vector<Datagram>& d) {
        int n = 0;
        for (const auto& x : d) n += ddpFirstByte(x) > 0;
        return n >= 40;
    };
    ASSERT_TRUE(now.waitFor(fortyLit));
    ASSERT_TRUE(later.waitFor(fortyLit));
    for (auto* rx : {&now, &later}) {
        std::vector<int> reds;
        std::vector<Clock::time_point> at;
        for (const auto& d : rx->all())
            if (reds.empty() || ddpFirstByte(d) != reds.back()) {   // keep-alive repeats aside
                reds.push_back(ddpFirstByte(d));
                at.push_back(d.at);
            }
        ASSERT_EQ(reds.size(), 40u);
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(reds[static_cast<size_t>(i)], (255 * 2 * (i + 1) + 127) / 254) << i;
            if (rx == &later) {
                EXPECT_GE(at[static_cast<size_t>(i)] - offered[static_cast<size_t>(i)], 400ms) << i;
            }
        }
    }
    // Each set reached the undelayed output before the delayed one.
    const auto n = now.all();
    const auto l = later.all();
    for (size_t i = 0; i < 40; ++i) EXPECT_LT(n[i].at, l[i].at) << i;
}

// Undelayed outputs get every set in order whether the output thread sends
// it itself or hands it to the sender (which it does whenever the sender is
// busy), also when a newer set comes before the devices had the last one.
TEST_F(Sender, UndelayedSetsArriveInOrderWhoeverSendsThem) {
    UdpReceiver ddp, sacn;
    ASSERT_TRUE(ddp.ok() && sacn.ok());
    useOutputs({"ddp 127.0.0.1:" + std::to_string(ddp.port()) + " pixels=18",
                "sacn 127.0.0.1:" + std::to_string(sacn.port()) + " universe=2"});
    ASSERT_TRUE(waitState(1, "sending"));
    ASSERT_TRUE(waitState(2, "sending"));
    constexpr int sets = 150;
    for (int i = 1; i <= sets; ++i) {
        offer(i, false, i % 3 != 0);
        if (i % 30 == 0) std::this_thread::sleep_for(5ms);
    }
    offer(sets + 1);   // the one held last goes out too
    auto levelsOf = [](const std::vector<Datagram>& d, size_t at, auto wanted) {
        std::vector<int> got;
        for (const auto& x : d)
            if (x.bytes.size() > at && (got.empty() || x.bytes[at] != got.back())) got.push_back(x.bytes[at]);
        return got.size() >= static_cast<size_t>(wanted) ? got : std::vector<int>{};
    };
    // DDP: pixel 0's red byte; sACN: the first slot (dimmers, 255/254 scale).
    ASSERT_TRUE(ddp.waitFor([&](const auto& d) { return !levelsOf(d, 10, sets + 1).empty(); }));
    ASSERT_TRUE(sacn.waitFor([&](const auto& d) { return !levelsOf(d, 126, sets + 1).empty(); }));
    const auto red = levelsOf(ddp.all(), 10, sets + 1);
    const auto slot = levelsOf(sacn.all(), 126, sets + 1);
    ASSERT_EQ(red.size(), static_cast<size_t>(sets + 1));
    ASSERT_EQ(slot.size(), static_cast<size_t>(sets + 1));
    for (int i = 1; i <= sets + 1; ++i) {
        const int scaled = (255 * i + 127) / 254;
        EXPECT_EQ(red[static_cast<size_t>(i - 1)], scaled) << i;
        EXPECT_EQ(slot[static_cast<size_t>(i - 1)], scaled) << i;
    }

    // With USB light devices open, whose reports can take milliseconds, a
    // set does not wait for the output thread to finish them.
    lightDevicesOpen.store(1);
    offer(250, false, false);
    const bool sentMeanwhile = ddp.waitFor([](const auto& d) { return !d.empty() && d.back().bytes[10] == 251; });
    lightDevicesOpen.store(0);
    EXPECT_TRUE(sentMeanwhile);
    levelSetsDone();
}

// With nothing new, E1.31 sends the set three times (as the unchanged sets
// come), then again at least once a second.
TEST_F(Sender, KeepsReceiversLiveWhenNothingChanges) {
    UdpReceiver rx;
    useOutputs({"sacn 127.0.0.1:" + std::to_string(rx.port()) + " universe=9"});
    ASSERT_TRUE(waitState(1, "sending"));
    for (int i = 0; i < 4; ++i) {   // the output thread's sets, unchanged
        offer(100);
        std::this_thread::sleep_for(23ms);
    }
    ASSERT_TRUE(rx.waitFor([](const auto& d) { return sacnData(d).size() >= 6; }, 20s));
    const auto d = sacnData(rx.all());
    for (size_t i = 1; i < d.size(); ++i) {
        EXPECT_EQ(d[i].bytes.size(), 126u + 18u);
        EXPECT_EQ(d[i].bytes[126], 100);
        EXPECT_EQ(d[i].bytes[111], static_cast<uint8_t>(d[i - 1].bytes[111] + 1)) << "sequence goes on";
        if (i < 3)
            EXPECT_LT(d[i].at - d[i - 1].at, 500ms) << "three packets of the unchanged data first";
        else
            EXPECT_GE(d[i].at - d[i - 1].at, 900ms) << "then the keep-alive";
    }
}

// A name that does not resolve and a port that refuses are said once, the
// other output goes on, and a port that starts listening gets the sets.
TEST_F(Sender, FaultsAreSaidOnceAndClearByThemselves) {
    UdpReceiver good;
    int refusing;
    {
        UdpReceiver probe;   // a port that was free a moment ago
        refusing = probe.port();
    }
    useOutputs({"ddp no-such-controller.invalid pixels=18",
                "artnet 127.0.0.1:" + std::to_string(refusing) + " universe=1",
                "ddp 127.0.0.1:" + std::to_string(good.port()) + " pixels=18"});
    ASSERT_TRUE(waitState(1, "cannot resolve 'no-such-controller.invalid'"));
    for (int i = 0; i < 200 && !waitState(2, "unreachable", 0ms); ++i) {
        offer(50 + i % 2);
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(waitState(2, "unreachable"));
    ASSERT_TRUE(good.waitFor([](const auto& d) { return d.size() >= 3; }));
    EXPECT_TRUE(waitState(3, "sending", 0ms));
    {
        int unreachable = 0;
        for (const auto& t : test::toldSoFar()) unreachable += t.find("Output2") != std::string::npos;
        EXPECT_EQ(unreachable, 2) << "sending, then unreachable once, however many sends failed";
    }
    // The node comes up: the state clears and says so.
    UdpReceiver node(refusing);
    ASSERT_TRUE(node.ok());
    for (int i = 0; i < 400 && !waitState(2, "sending", 0ms); ++i) {
        offer(60 + i % 2);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(waitState(2, "sending", 0ms));
    EXPECT_GT(node.count(), 0u);
    bool again = false;
    for (const auto& t : test::toldSoFar()) again = again || t.find("Output2 (artnet 127.0.0.1:" + std::to_string(refusing) +
                                                        " universe 1): sending again") != std::string::npos;
    EXPECT_TRUE(again);
}

// A changed line is in use at once; a line that does not parse is said with
// its key and the others run.
TEST_F(Sender, ChangedAndBadLines) {
    UdpReceiver a, b;
    // Lines changed before any set came are taken too (the sender has no
    // keep-alive to wake it then).
    const std::string early = "ddp 127.0.0.1:" + std::to_string(b.port()) + " pixels=20";
    useOutputs({early});
    ASSERT_TRUE(waitState(1, "sending", 20s, early));
    useOutputs({"ddp 127.0.0.1:" + std::to_string(a.port()) + " pixels=18", "ddp pixels=x"});
    ASSERT_TRUE(waitState(1, "sending", 5s, "ddp 127.0.0.1:" + std::to_string(a.port()) + " pixels=18"));
    ASSERT_TRUE(waitState(2, "not understood"));
    offer(30);
    ASSERT_TRUE(a.waitFor([](const auto& d) { return !d.empty(); }));
    const std::string moved = "ddp 127.0.0.1:" + std::to_string(b.port()) + " pixels=18";
    useOutputs({moved});
    ASSERT_TRUE(waitState(1, "sending", 20s, moved));
    EXPECT_EQ(networkOutputStatus().size(), 1u);
    offer(40);
    ASSERT_TRUE(b.waitFor([](const auto& d) {
        for (const auto& x : d)
            if (ddpFirstByte(x) == 40) return true;
        return false;
    }));
    bool said = false;
    for (const auto& t : test::toldSoFar()) said = said || t.rfind("Output2 in settings.ini is skipped: 'ddp pixels=x'", 0) == 0;
    EXPECT_TRUE(said);
}

// At exit: the delay queue gives way, all dark at once, then three
// stream-terminated sACN packets; nothing after.
TEST_F(Sender, LastWordsAtExit) {
    UdpReceiver sacn, ddp;
    useOutputs({"sacn 127.0.0.1:" + std::to_string(sacn.port()) + " universe=2 delay=2000",
                "ddp 127.0.0.1:" + std::to_string(ddp.port()) + " pixels=36 delay=2000"});
    ASSERT_TRUE(waitState(1, "sending"));
    ASSERT_TRUE(waitState(2, "sending"));
    offer(200);
    const auto end = Clock::now();
    offer(0, true);
    ASSERT_TRUE(sacn.waitFor([](const auto& d) { return sacnData(d).size() >= 4; }));
    ASSERT_TRUE(ddp.waitFor([](const auto& d) { return !d.empty(); }));
    std::this_thread::sleep_for(300ms);   // anything more would be here by now
    const auto s = sacnData(sacn.all());
    ASSERT_EQ(s.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].bytes[126], 0) << "dark";
        EXPECT_EQ(s[i].bytes[112], i == 0 ? 0 : 0x40) << "then stream terminated, three times";
        EXPECT_LT(s[i].at - end, 1500ms) << "not held for the delay";
    }
    const auto d = ddp.all();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].bytes.size(), 10u + 108u);
    for (size_t i = 10; i < d[0].bytes.size(); ++i) EXPECT_EQ(d[0].bytes[i], 0);
    offer(100);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(sacnData(sacn.all()).size(), 4u) << "nothing after the end, not even a keep-alive";
}

}  // namespace
}  // namespace lv::net
