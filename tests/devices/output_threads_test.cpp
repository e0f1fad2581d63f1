// The output thread and the remote poller over the simulated bus.
#include <gtest/gtest.h>

#include <random>

#include "output_fixture.h"

namespace lv {
namespace {

using test::bytesOf;
using test::Bytes;
using test::eventually;
using test::OutputThread;
using test::publish;
using test::ramp;
using namespace std::chrono_literals;

TEST_F(OutputThread, LevelReportsCarryModeOrEffectColour) {
    const int dev = simPlugLightDevice("LED Bar");
    detectionTick();
    currentMode = 7;
    startOutput();

    publish(ramp(100));
    ASSERT_TRUE(eventually([&] { return simWrittenCount(dev) == 3; }));
    EXPECT_EQ(bytesOf(dev), (std::vector<Bytes>{{0, 7, 0, 100, 101, 102, 103, 104, 105},
                                                {0, 7, 1, 106, 107, 108, 109, 110, 111},
                                                {0, 7, 2, 112, 113, 114, 115, 116, 117}}));
    for (int i = 0; i < 18; ++i) EXPECT_EQ(serialLevels[i].load(), 100 + i);

    effectsActive = 1;
    effectColour = 17;
    publish(ramp(0));
    ASSERT_TRUE(eventually([&] { return simWrittenCount(dev) == 6; }));
    for (int k = 3; k < 6; ++k) EXPECT_EQ(bytesOf(dev)[k][1], 17);

    effectsActive = 0;
    expansion = 2.0f;
    std::array<int32_t, 18> l{};
    l[0] = 127;
    l[1] = 300;
    l[2] = -3;
    publish(l);
    ASSERT_TRUE(eventually([&] { return simWrittenCount(dev) == 9; }));
    EXPECT_EQ(bytesOf(dev)[6], (Bytes{0, 7, 0, 64, 254, 0, 0, 0, 0}));
    EXPECT_EQ(serialLevels[0].load(), 64);
}

TEST_F(OutputThread, SlotKindsAndEnableFlags) {
    const int smd = simPlugLightDevice("Lumivexor");
    const int dip = simPlugLightDevice("Lumivexor");
    const int level = simPlugLightDevice("");  // empty product: a level device
    const int off = simPlugLightDevice("LED Bar");
    usbDipLeds[1] = 1;
    usbEnabled[3] = 0;
    onOffThreshold = 100;
    detectionTick();
    startOutput();

    std::array<int32_t, 18> l{};
    l.fill(99);
    l[14] = 100;  // channels 15 and 16 on
    l[15] = 200;
    publish(l);
    ASSERT_TRUE(eventually([&] { return simWrittenCount(level) == 3; }));
    EXPECT_EQ(bytesOf(smd), (std::vector<Bytes>{{0, 0}, {0, 64}, {0, 176}}));
    EXPECT_EQ(bytesOf(dip), (std::vector<Bytes>{{0, 0}, {0, 72}, {0, 136}}));
    EXPECT_EQ(bytesOf(level)[2][0], 0);
    EXPECT_EQ(simWrittenCount(off), 0u);

    // Within a group, devices are served in slot order.
    const auto a = simWrittenReports(smd)[0].at, b = simWrittenReports(dip)[0].at, c = simWrittenReports(level)[0].at;
    EXPECT_LE(a, b);
    EXPECT_LE(b, c);
    EXPECT_LE(c, simWrittenReports(smd)[1].at);
}

TEST_F(OutputThread, ShutdownSwitchesOnOffDevicesOffOnce) {
    const int smd = simPlugLightDevice("Lumivexor");
    const int dip = simPlugLightDevice("Lumivexor");
    const int level = simPlugLightDevice("LED Bar");
    const int disabled = simPlugLightDevice("Lumivexor");
    usbDipLeds[1] = 1;
    usbEnabled[3] = 0;
    detectionTick();
    startOutput();

    appRunning = 0;
    ASSERT_TRUE(eventually([] { return appRunning.load() == 100; }));
    std::this_thread::sleep_for(20ms);  // the thread goes on polling
    const std::vector<Bytes> off{{0, 0}, {0, 64}, {0, 128}};
    EXPECT_EQ(bytesOf(smd), off);
    EXPECT_EQ(bytesOf(dip), off);
    EXPECT_EQ(simWrittenCount(level), 0u);
    EXPECT_EQ(simWrittenCount(disabled), 0u);

    // After shutdown sets still curve into serialLevels but reach no device.
    publish(ramp(50));
    ASSERT_TRUE(eventually([] { return serialLevels[0].load() == 50; }));
    EXPECT_EQ(simWrittenCount(level), 0u);
    EXPECT_EQ(bytesOf(smd), off);
}

// All off darkens whatever produces the levels: the effects (which publish
// their own sets during a pause, at full level) just as the music. Every
// consumer gets the dark set: the serial frame, the light devices, the
// network outputs. Switched on while nothing new is published, the lights
// still go dark; switched off, the newest set shows again.
TEST_F(OutputThread, AllOffDarkensTheEffectsEverywhere) {
    const int level = simPlugLightDevice("LED Bar");
    const int smd = simPlugLightDevice("Lumivexor");
    detectionTick();
    static std::array<std::atomic<int>, 18> tapped;
    for (auto& t : tapped) t = -1;
    levelSetTap.store([](const int32_t* l, bool) {
        for (int i = 0; i < 18; ++i) tapped[i] = l[i];
    });
    startOutput();
    const auto dark = [&] {
        for (int i = 0; i < 18; ++i)
            if (serialLevels[i].load() != 0 || tapped[i].load() != 0) return false;
        const auto r = bytesOf(level);
        if (r.size() < 3) return false;
        for (std::size_t k = r.size() - 3; k < r.size(); ++k)
            for (std::size_t b = 3; b < r[k].size(); ++b)
                if (r[k][b] != 0) return false;
        const auto s = bytesOf(smd);
        return s.size() >= 3 && s[s.size() - 3][1] == 0 && s[s.size() - 2][1] == 64 && s[s.size() - 1][1] == 128;
    };
    std::array<int32_t, 18> full{};
    full.fill(250);

    effectsActive = 1;   // a pause: the effect player publishes
    allChannelsOff = 1;
    publish(full);
    EXPECT_TRUE(eventually(dark)) << "serial " << serialLevels[0].load() << ", network " << tapped[0].load();

    allChannelsOff = 0;   // back on: the set last published shows without a new one
    EXPECT_TRUE(eventually([] { return serialLevels[0].load() == 250 && tapped[0].load() == 250; }));
    allChannelsOff = 1;   // off again while nothing new arrives
    EXPECT_TRUE(eventually(dark));
    levelSetTap.store(nullptr);
}

TEST_F(OutputThread, NewerSetMidWriteDropsStaleGroups) {
    const int dev = simPlugLightDevice("LED Bar");
    detectionTick();
    // The producer stores a newer set while group 0 of the first is written.
    std::atomic<int> writes{0};
    simSetWriteHook([&](int, const uint8_t*, int) {
        if (writes.fetch_add(1) == 0) publish(ramp(200));
    });
    startOutput();
    publish(ramp(10));
    ASSERT_TRUE(eventually([&] { return simWrittenCount(dev) == 4; }));
    std::this_thread::sleep_for(20ms);
    const auto got = bytesOf(dev);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0][2], 0);
    EXPECT_EQ(got[0][3], 10);  // old set, group 0 only
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(got[1 + g][2], g);
        EXPECT_EQ(got[1 + g][3], (200 + 6 * g) % 255);
    }
    simSetWriteHook(nullptr);
}

TEST_F(OutputThread, HotPlugDuringWrites) {
    startOutput();
    std::atomic<bool> producing{true};
    std::thread producer([&] {
        for (int n = 0; producing.load(); ++n) {
            publish(ramp(n));
            std::this_thread::sleep_for(2ms);
        }
    });
    std::mt19937 rng(42);
    std::vector<int> plugged;
    for (int round = 0; round < 60; ++round) {
        const int count = static_cast<int>(rng() % 7);  // zero to six devices
        while (static_cast<int>(plugged.size()) > count) {
            const std::size_t k = rng() % plugged.size();
            simUnplugDevice(plugged[k]);
            plugged.erase(plugged.begin() + static_cast<long>(k));
        }
        while (static_cast<int>(plugged.size()) < count) {
            const int id = simPlugLightDevice(rng() % 2 ? "Lumivexor" : "LED Bar");
            simSetWriteDelay(id, std::chrono::microseconds(rng() % 300));
            plugged.push_back(id);
        }
        detectionTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 8));
        if (rng() % 3 == 0) {
            // Pulled mid-write, without a tick in between.
            if (!plugged.empty()) {
                simUnplugDevice(plugged.back());
                plugged.pop_back();
            }
        }
    }
    // Settle on six devices; every one of them receives reports.
    while (plugged.size() < 6) plugged.push_back(simPlugLightDevice("LED Bar"));
    for (int id : plugged) simSetWriteDelay(id, 0us);
    detectionTick();
    for (int id : plugged) simClearWritten(id);
    for (int id : plugged) EXPECT_TRUE(eventually([&] { return simWrittenCount(id) >= 3; })) << id;
    producing = false;
    producer.join();
    stopAll();
    resetDeviceState();
    EXPECT_EQ(simOpenHandles(), 0);  // no handle leaked on the way
}

TEST_F(OutputThread, RemoteKeysThroughThePoller) {
    startPoller();
    int receiver = simPlugReceiver();
    detectionTick();
    ASSERT_TRUE(eventually([] { return simOpenHandles() == 1; }));

    simInjectReport(receiver, {1, 0x14, 3, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(eventually([] { return remoteKey.load() == 20; }));
    simInjectReport(receiver, {1, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(eventually([] { return remoteKey.load() == 255; }));
    simInjectReport(receiver, {1, 0x14, 3, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(eventually([] { return remoteKey.load() == 20; }));
    simInjectReport(receiver, {2, 0x14, 3, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(eventually([] { return remoteKey.load() == 255; }));

    // Pulled: the poller lets go of its handle and of the key held then
    // (no release report will ever come for it).
    simInjectReport(receiver, {1, 0x15, 3, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(eventually([] { return remoteKey.load() == 0x15; }));
    simUnplugDevice(receiver);
    detectionTick();
    ASSERT_TRUE(eventually([] { return simOpenHandles() == 0; }));
    EXPECT_EQ(remoteKey.load(), 255);

    // Replugged: a new handle, keys flow again.
    receiver = simPlugReceiver();
    detectionTick();
    ASSERT_TRUE(eventually([] { return simOpenHandles() == 1; }));
    simInjectReport(receiver, {1, 0x07, 3, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(eventually([] { return remoteKey.load() == 7; }));
    stopAll();
    EXPECT_EQ(simOpenHandles(), 0);
}

}  // namespace
}  // namespace lv
