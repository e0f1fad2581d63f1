// The sender against receivers on loopback, read as the protocols lay the
// packets out: outputs sharing a universe go out as one stream, outputs
// that go away leave their lights dark, a changed line leaves the others
// alone, names are looked up again and each on its own, and sACN announces
// its universes. Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/hooks.h"
#include "app/language.h"
#include "app/state.h"
#include "network/network.h"
#include "network/udp_link.h"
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

bool waitState(int slot, const std::string& prefix, std::chrono::milliseconds limit = 20s) {
    const auto end = Clock::now() + limit;
    for (;;) {
        for (const auto& s : networkOutputStatus())
            if (s.slot == slot && s.state.rfind(prefix, 0) == 0) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(10ms);
    }
}

void offer(const std::array<int, 18>& l) {
    int32_t levels[19] = {};
    for (int k = 0; k < 18; ++k) levels[k] = l[static_cast<size_t>(k)];
    offerLevels(levels, false);
    levelSetsDone();
}
void offer(int level) {
    std::array<int, 18> l;
    l.fill(level);
    offer(l);
}

// ---- E1.31 as its layout reads ----------------------------------------------
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
unsigned be16(const std::vector<uint8_t>& b, size_t at) { return unsigned(b[at]) << 8 | b[at + 1]; }
bool isData(const Datagram& d) { return d.bytes.size() >= 126 && be32(d.bytes, 18) == 4; }
bool isDiscovery(const Datagram& d) { return d.bytes.size() >= 120 && be32(d.bytes, 18) == 8; }
unsigned universeOf(const Datagram& d) { return be16(d.bytes, 113); }
bool terminated(const Datagram& d) { return (d.bytes[112] & 0x40) != 0; }
std::vector<uint8_t> slotsOf(const Datagram& d) { return {d.bytes.begin() + 126, d.bytes.end()}; }
std::vector<Datagram> dataOf(const std::vector<Datagram>& all, unsigned universe) {
    std::vector<Datagram> out;
    for (const auto& d : all)
        if (isData(d) && universeOf(d) == universe) out.push_back(d);
    return out;
}
bool anyLit(const std::vector<uint8_t>& v) {
    for (uint8_t b : v)
        if (b) return true;
    return false;
}

using test::toldContaining;

class Lines : public test::OutputsRunning {};

// Dimmers at slot 1 and RGB fixtures at slot 100 of one sACN universe go out
// as one packet stream with both, the sequence counting once; where a third
// line claims slots of the first, the later line wins and that is said once.
// Art-Net and DDP to one node merge alike.
TEST_F(Lines, OutputsOnOneUniverseGoOutAsOne) {
    UdpReceiver sacn, art, ddp;
    const std::string s = "sacn 127.0.0.1:" + std::to_string(sacn.port()) + " universe=1";
    const std::string a = "artnet 127.0.0.1:" + std::to_string(art.port()) + " universe=3";
    const std::string d = "ddp 127.0.0.1:" + std::to_string(ddp.port());
    useOutputs({s, s + " mode=rgb start=100", s + " start=10", a + " start=1", a + " start=19",
                d + " pixels=36", d + " pixels=18"});
    for (int slot = 1; slot <= 7; ++slot) ASSERT_TRUE(waitState(slot, "sending")) << slot;
    std::array<int, 18> l;
    for (int k = 0; k < 18; ++k) l[static_cast<size_t>(k)] = 254 - 10 * k;
    for (int i = 0; i < 5; ++i) {
        offer(i % 2 ? l : std::array<int, 18>{});
        std::this_thread::sleep_for(30ms);
    }
    offer(l);
    auto dimmer = [&](int k) { return static_cast<uint8_t>((l[static_cast<size_t>(k)] * 255 + 127) / 254); };
    ASSERT_TRUE(sacn.waitFor([&](const auto& all) {
        const auto p = dataOf(all, 1);
        return !p.empty() && p.back().bytes.size() == 126u + 153u && p.back().bytes[126] == dimmer(0);
    }));
    const auto packets = dataOf(sacn.all(), 1);
    for (size_t i = 1; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].bytes[111], static_cast<uint8_t>(packets[i - 1].bytes[111] + 1)) << "one stream, " << i;
    const auto slots = slotsOf(packets.back());
    for (int k = 0; k < 9; ++k) EXPECT_EQ(slots[static_cast<size_t>(k)], dimmer(k)) << "Output1's dimmer " << k;
    for (int k = 0; k < 18; ++k) EXPECT_EQ(slots[static_cast<size_t>(9 + k)], dimmer(k)) << "Output3 wins at " << 10 + k;
    EXPECT_TRUE(anyLit({slots.begin() + 99, slots.begin() + 153})) << "the fixtures at 100 light";
    EXPECT_EQ(slots[99], static_cast<uint8_t>((255 * l[0] + 127) / 254)) << "fixture 1 red";
    EXPECT_EQ(toldContaining("Output1 (sacn 127.0.0.1:" + std::to_string(sacn.port()) +
                             " universe 1): slots 10–18 are also set by Output3"),
              1);

    // Art-Net: one packet a set with both outputs' slots, no alternating.
    ASSERT_TRUE(art.waitFor([&](const auto& all) {
        return !all.empty() && all.back().bytes.size() >= 18u + 36u && all.back().bytes[18] == dimmer(0) &&
               all.back().bytes[18 + 18] == dimmer(0);
    }));
    // DDP: the 18-pixel line over the first half of the 36-pixel one.
    ASSERT_TRUE(ddp.waitFor([&](const auto& all) { return !all.empty() && all.back().bytes.size() == 10u + 108u; }));
    EXPECT_EQ(toldContaining("Output6 (ddp 127.0.0.1:" + std::to_string(ddp.port()) + "): slots 1–18 are also set by Output7"), 1);
}

// An output changed to another universe, switched off or removed first
// leaves its lights dark (sACN: dark, then three stream-terminated
// packets); one of two on a universe leaves only its own slots dark.
TEST_F(Lines, OutputsLeaveTheirLightsDark) {
    UdpReceiver sacn, ddp;
    const std::string s = "sacn 127.0.0.1:" + std::to_string(sacn.port());
    const std::string d = "ddp 127.0.0.1:" + std::to_string(ddp.port()) + " pixels=18";
    useOutputs({s + " universe=5", d, s + " universe=7", s + " universe=7 start=100"});
    for (int slot = 1; slot <= 4; ++slot) ASSERT_TRUE(waitState(slot, "sending")) << slot;
    offer(200);
    ASSERT_TRUE(sacn.waitFor([](const auto& all) { return !dataOf(all, 5).empty() && !dataOf(all, 7).empty(); }));
    ASSERT_TRUE(ddp.waitFor([](const auto& all) { return !all.empty(); }));

    // Output1 to universe 6, Output2 off, Output4 removed.
    useOutputs({s + " universe=6", d + " enabled=0", s + " universe=7"});
    ASSERT_TRUE(waitState(2, "off"));
    ASSERT_TRUE(sacn.waitFor([](const auto& all) {
        const auto five = dataOf(all, 5);
        return five.size() >= 4 && terminated(five.back());
    }));
    const auto five = dataOf(sacn.all(), 5);
    const size_t n = five.size();
    EXPECT_FALSE(anyLit(slotsOf(five[n - 4]))) << "dark";
    EXPECT_FALSE(terminated(five[n - 4]));
    for (size_t i = n - 3; i < n; ++i) EXPECT_TRUE(terminated(five[i])) << "then terminated, three times";
    ASSERT_TRUE(ddp.waitFor([](const auto& all) {
        return all.size() >= 2 && !anyLit({all.back().bytes.begin() + 10, all.back().bytes.end()});
    })) << "switched off: dark";
    ASSERT_TRUE(sacn.waitFor([](const auto& all) {
        const auto seven = dataOf(all, 7);
        if (seven.empty()) return false;
        const auto slots = slotsOf(seven.back());
        return slots.size() == 99 + 18 && anyLit(slots) && !anyLit({slots.begin() + 99, slots.end()});
    })) << "universe 7 goes on with Output3's slots only";
    offer(201);
    ASSERT_TRUE(sacn.waitFor([](const auto& all) { return !dataOf(all, 6).empty(); })) << "then the new universe";
    const size_t ddpCount = ddp.count();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(ddp.count(), ddpCount) << "nothing more to a switched-off output";
}

// Changing one line rebuilds only that output: the other keeps its delay
// queue (no silence), its sequence and its state, and says nothing again.
TEST_F(Lines, ChangingOneLineLeavesTheOthersAlone) {
    UdpReceiver kept, changed;
    const std::string line = "sacn 127.0.0.1:" + std::to_string(kept.port()) + " universe=2 delay=500";
    useOutputs({line, "ddp 127.0.0.1:" + std::to_string(changed.port()) + " pixels=18"});
    ASSERT_TRUE(waitState(1, "sending"));
    ASSERT_TRUE(waitState(2, "sending"));
    const auto start = Clock::now();
    Clock::time_point changedAt{};
    for (int i = 0; Clock::now() - start < 2500ms; ++i) {
        offer(10 + i % 200);
        if (changedAt == Clock::time_point{} && Clock::now() - start > 1200ms) {
            useOutputs({line, "ddp 127.0.0.1:" + std::to_string(changed.port()) + " pixels=36"});
            changedAt = Clock::now();
        }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(kept.waitFor([&](const auto& all) { return !all.empty() && all.back().at > changedAt + 900ms; }));
    const auto d = dataOf(kept.all(), 2);
    ASSERT_GT(d.size(), 40u);
    for (size_t i = 1; i < d.size(); ++i) {
        EXPECT_EQ(d[i].bytes[111], static_cast<uint8_t>(d[i - 1].bytes[111] + 1)) << "sequence goes on, " << i;
        if (d[i].at > start + 600ms && d[i].at < changedAt + 900ms) {
            EXPECT_LT(d[i].at - d[i - 1].at, 200ms) << "no silence, " << i;
        }
    }
    EXPECT_EQ(toldContaining("Output1 ("), 1) << "sending said once";
}

// A strip too short for its 18 runs (36 mirrored) is said, and lit as far
// as it goes: pixels=20 mirror shows runs 1..10 on both halves.
TEST_F(Lines, AStripTooShortIsSaid) {
    UdpReceiver rx, two, three;
    const std::string d = "ddp 127.0.0.1:" + std::to_string(rx.port());
    useOutputs({d + " pixels=20 mirror", "ddp 127.0.0.1:" + std::to_string(two.port()) + " pixels=10",
                "ddp 127.0.0.1:" + std::to_string(three.port()) + " pixels=36 mirror"});
    ASSERT_TRUE(waitState(1, "sending"));
    ASSERT_TRUE(waitState(3, "sending"));
    EXPECT_EQ(toldContaining("Output1 (ddp 127.0.0.1:" + std::to_string(rx.port()) +
                             "): 20 pixels show only 10 of the 18 runs (36 are needed): the other channels stay dark"),
              1);
    EXPECT_EQ(toldContaining("Output2 (ddp 127.0.0.1:" + std::to_string(two.port()) +
                             "): 10 pixels show only 10 of the 18 runs (18 are needed)"),
              1);
    EXPECT_EQ(toldContaining("Output3"), 1) << "36 mirrored are enough: only its state is said";
    for (const auto& st : networkOutputStatus())
        EXPECT_EQ(st.notes.size(), st.slot == 3 ? 0u : 1u) << st.slot;
    offer(254);
    ASSERT_TRUE(rx.waitFor([](const auto& all) { return !all.empty(); }));
    const auto px = rx.all().back().bytes;
    ASSERT_EQ(px.size(), 10u + 60u);
    // Pixel 10 (right half, run 1) is red; pixels 9 and 19 (runs 1 and 10) are lit.
    EXPECT_EQ(px[10 + 30], 255);
    EXPECT_TRUE(px[10 + 27] || px[10 + 28] || px[10 + 29]);
    EXPECT_TRUE(px[10 + 57] || px[10 + 58] || px[10 + 59]);
}

// ---- names: a look-up of our own -------------------------------------------
// "moving.test" leads to the port in movingPort; "slow.test" answers only
// once released; "fast.test" at once.
std::atomic<int> movingPort{0};
std::atomic<int> fastPort{0};
std::atomic<bool> slowReleased{false};
std::atomic<int> movingLookups{0};

void fakeLookup(const std::string& host, int, Resolved* out) {
    int port = 0;
    if (host == "moving.test") {
        ++movingLookups;
        port = movingPort.load();
    } else if (host == "fast.test") {
        port = fastPort.load();
    } else if (host == "slow.test") {
        const auto end = Clock::now() + 60s;
        while (!slowReleased.load() && Clock::now() < end) std::this_thread::sleep_for(10ms);
        port = fastPort.load();
    }
    if (port == 0) {
        out->error = "Name or service not known";
        return;
    }
    numericAddress("127.0.0.1", port, &out->address);
    out->ok = true;
}

// A name that leads somewhere else is followed: at once after send errors,
// and within 30 s without any; said once each time.
TEST_F(Lines, NamesAreLookedUpAgain) {
    setLookupFunction(fakeLookup);
    UdpReceiver first, second, third;
    int refusing;
    {
        UdpReceiver probe;
        refusing = probe.port();
    }
    movingPort = refusing;
    useOutputs({"ddp moving.test pixels=18"});
    ASSERT_TRUE(waitState(1, "sending"));
    movingPort = first.port();
    for (int i = 0; i < 300 && first.count() == 0; ++i) {   // the refusals bring a look-up at once
        offer(40 + i % 2);
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_GT(first.count(), 0u) << "followed after the send errors";
    EXPECT_TRUE(waitState(1, "sending"));

    movingPort = second.port();   // a quiet move: found within 30 s
    const auto moved = Clock::now();
    ASSERT_TRUE(second.waitFor([](const auto& d) { return !d.empty(); }, 45s));
    EXPECT_LT(Clock::now() - moved, 35s);
    EXPECT_EQ(toldContaining("Output1 (ddp moving.test): now at 127.0.0.1"), 2) << "said once a move";
    setLookupFunction(nullptr);
}

// A name whose server never answers holds up no other name.
TEST_F(Lines, ASlowNameHoldsUpNoOther) {
    setLookupFunction(fakeLookup);
    UdpReceiver fast;
    fastPort = fast.port();
    useOutputs({"ddp slow.test pixels=18", "ddp fast.test pixels=18"});
    EXPECT_TRUE(waitState(2, "sending", 10s)) << "the fast name did not wait";
    EXPECT_FALSE(waitState(1, "sending", 0ms));
    slowReleased = true;
    EXPECT_TRUE(waitState(1, "sending"));
    setLookupFunction(nullptr);
}

// While sACN outputs run, every 10 s a universe discovery packet lists
// their universes, laid out as E1.31-2018 gives it.
TEST_F(Lines, SacnAnnouncesItsUniverses) {
    UdpReceiver rx;
    const std::string s = "sacn 127.0.0.1:" + std::to_string(rx.port());
    useOutputs({s + " universe=9", s + " universe=2 mode=pixels pixels=200"});
    ASSERT_TRUE(waitState(1, "sending"));
    offer(50);
    ASSERT_TRUE(rx.waitFor(
        [](const auto& all) {
            int n = 0;
            for (const auto& d : all) n += isDiscovery(d);
            return n >= 2;
        },
        30s));
    std::vector<Datagram> found;
    for (const auto& d : rx.all())
        if (isDiscovery(d)) found.push_back(d);
    const auto& b = found[0].bytes;
    ASSERT_EQ(b.size(), 120u + 2 * 3);
    EXPECT_EQ(be16(b, 0), 0x0010u);
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 16), std::string("ASC-E1.17\0\0\0", 12));
    EXPECT_EQ(be16(b, 16), 0x7000u | (b.size() - 16));
    EXPECT_EQ(be16(b, 38), 0x7000u | (b.size() - 38));
    EXPECT_EQ(be32(b, 40), 2u) << "framing vector: universe discovery";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 44)).rfind("Lumivexor on ", 0), 0u);
    EXPECT_EQ(be32(b, 108), 0u) << "reserved";
    EXPECT_EQ(be16(b, 112), 0x7000u | (b.size() - 112));
    EXPECT_EQ(be32(b, 114), 1u) << "universe list";
    EXPECT_EQ(b[118], 0) << "page";
    EXPECT_EQ(b[119], 0) << "last page";
    EXPECT_EQ(be16(b, 120), 2u);
    EXPECT_EQ(be16(b, 122), 3u);
    EXPECT_EQ(be16(b, 124), 9u);
    // The same source as the data.
    const auto data = dataOf(rx.all(), 9);
    ASSERT_FALSE(data.empty());
    EXPECT_TRUE(std::equal(b.begin() + 22, b.begin() + 38, data[0].bytes.begin() + 22)) << "CID";
    const auto gap = found[1].at - found[0].at;
    EXPECT_GT(gap, 9s);
    EXPECT_LT(gap, 12s);
}

}  // namespace
}  // namespace lv::net
