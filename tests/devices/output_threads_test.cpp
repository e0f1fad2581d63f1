// The output thread and the remote poller over the simulated bus.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "devices/detection.h"
#include "devices/hid.h"
#include "devices/hid_sim.h"
#include "devices/output.h"
#include "sim_fixture.h"

namespace lv {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

void publish(const std::array<int32_t, 18>& levels) {
    {
        std::lock_guard<std::mutex> g(levelsLock);
        for (int i = 0; i < 18; ++i) pendingLevels[i] = levels[i];
    }
    signalLevelsReady();
}

std::array<int32_t, 18> ramp(int base) {
    std::array<int32_t, 18> l{};
    for (int i = 0; i < 18; ++i) l[i] = (base + i) % 255;
    return l;
}

// Waits for a condition with a generous limit (never a speed assertion).
template <typename F>
bool eventually(F f, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!f()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::vector<Bytes> bytesOf(int id) {
    std::vector<Bytes> out;
    for (auto& r : simWrittenReports(id)) out.push_back(r.bytes);
    return out;
}

class OutputThread : public test::SimBus {
protected:
    void SetUp() override {
        test::SimBus::SetUp();
        for (int s = 0; s < usbSlots; ++s) usbEnabled[s] = 1;
    }
    void TearDown() override {
        simResetBus();  // lets go of writes hanging in stalled devices
        stopAll();
        test::SimBus::TearDown();
    }
    void startOutput() { output_ = std::thread(outputThread, &stop_); }
    void startPoller() { poller_ = std::thread(remotePoller, &stop_); }
    void stopAll() {
        stop_ = true;
        if (output_.joinable()) output_.join();
        if (poller_.joinable()) poller_.join();
    }
    std::atomic<bool> stop_{false};
    std::thread output_;
    std::thread poller_;
};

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

    // Pulled: the poller lets go of its handle; a read error leaves the key.
    simInjectReport(receiver, {1, 0x15, 3, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(eventually([] { return remoteKey.load() == 0x15; }));
    simUnplugDevice(receiver);
    detectionTick();
    ASSERT_TRUE(eventually([] { return simOpenHandles() == 0; }));
    EXPECT_EQ(remoteKey.load(), 0x15);

    // Replugged: a new handle, keys flow again.
    receiver = simPlugReceiver();
    detectionTick();
    ASSERT_TRUE(eventually([] { return simOpenHandles() == 1; }));
    simInjectReport(receiver, {1, 0x07, 3, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(eventually([] { return remoteKey.load() == 7; }));
    stopAll();
    EXPECT_EQ(simOpenHandles(), 0);
}

// ---- quick replugs: out and back in between two detection ticks ----------

TEST_F(OutputThread, QuickReplugOfALightDevice) {
    const int first = simPlugLightDevice("LED Bar");
    detectionTick();
    startOutput();
    publish(ramp(1));
    ASSERT_TRUE(eventually([&] { return simWrittenCount(first) == 3; }));
    const auto shown = notices();

    // The count never changes, but the old handle is dead.
    simUnplugDevice(first);
    const int again = simPlugLightDevice("LED Bar");
    int n = 2;
    EXPECT_TRUE(eventually([&] {
        publish(ramp(n++));
        detectionTick();
        return simWrittenCount(again) >= 3;
    }));
    EXPECT_EQ(hidCount.load(), 1);
    EXPECT_EQ(notices(), shown);  // the same device again: nothing to tell
    stopAll();
    EXPECT_EQ(simOpenHandles(), 1);  // the dead handle was let go
}

TEST_F(OutputThread, QuickReplugOfTheReceiver) {
    startPoller();
    const int first = simPlugReceiver();
    detectionTick();
    ASSERT_TRUE(eventually([] { return simOpenHandles() == 1; }));

    simUnplugDevice(first);
    const int again = simPlugReceiver();
    simInjectReport(again, {1, 0x07, 3, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(eventually([] {
        detectionTick();
        return remoteKey.load() == 7;
    }));
    std::lock_guard<std::mutex> g(test::hookLog().m);
    EXPECT_EQ(test::hookLog().indicator, (std::vector<int>{1}));  // it never looked gone
}

// The receiver shows up before udev lets us open it.
TEST_F(OutputThread, ReceiverOpenedOnceAccessible) {
    startPoller();
    const int r = simPlugReceiver();
    simSetOpenFails(r, true);
    detectionTick();
    ASSERT_TRUE(eventually([] { return remoteOpenFailed.load() == 1; }));  // the poller tried
    simSetOpenFails(r, false);
    EXPECT_TRUE(eventually([] {
        detectionTick();
        return simOpenHandles() == 1;
    }));
    simInjectReport(r, {1, 0x09, 3, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(eventually([] { return remoteKey.load() == 9; }));
}

// ---- a device that stops taking reports ------------------------------------
// Its write hangs (until the USB time-out, here until the test lifts the
// stall); the other devices must not wait for it.

// The device's last three reports are the three groups of this set.
bool gotWholeSet(int id, const std::array<int32_t, 18>& l) {
    const auto b = bytesOf(id);
    if (b.size() < 3) return false;
    for (int g = 0; g < 3; ++g) {
        const Bytes& r = b[b.size() - 3 + g];
        if (r.size() != 9 || r[2] != g || r[3] != l[6 * g]) return false;
    }
    return true;
}

TEST_F(OutputThread, StalledDeviceHoldsUpNoOther) {
    const int stalled = simPlugLightDevice("LED Bar");
    const int healthy = simPlugLightDevice("LED Strip");
    const int onOff = simPlugLightDevice("Lumivexor");
    detectionTick();
    startOutput();
    simSetWriteStall(stalled, true);
    publish(ramp(1));
    ASSERT_TRUE(eventually([] { return simBlockedWrites() == 1; }));
    ASSERT_TRUE(eventually([&] { return gotWholeSet(healthy, ramp(1)); }));

    // Every set reaches the others in full while the write hangs.
    for (int n = 2; n <= 10; ++n) {
        publish(ramp(10 * n));
        ASSERT_TRUE(eventually([&] { return gotWholeSet(healthy, ramp(10 * n)); })) << n;
        ASSERT_TRUE(eventually([&] { return simWrittenCount(onOff) == 3u * n; })) << n;
    }
    EXPECT_EQ(simWrittenCount(healthy), 30u);
    EXPECT_EQ(simBlockedWrites(), 1);

    // The write comes back; the device gets whole sets again.
    simSetWriteStall(stalled, false);
    ASSERT_TRUE(eventually([&] { return simWrittenCount(stalled) == 1; }));
    int n = 200;
    EXPECT_TRUE(eventually([&] {
        publish(ramp(++n));
        return gotWholeSet(stalled, ramp(n)) || gotWholeSet(stalled, ramp(n - 1));
    }));
}

TEST_F(OutputThread, ShutdownSwitchesOffAroundAStalledDevice) {
    for (const bool stalledBefore : {true, false}) {
        SCOPED_TRACE(stalledBefore ? "stalled during a set" : "stalled at the switch-off");
        simResetBus();
        resetDeviceState();
        appRunning = 1;
        const int stalled = simPlugLightDevice("Lumivexor");
        const int smd = simPlugLightDevice("Lumivexor");
        const int dip = simPlugLightDevice("Lumivexor");
        usbDipLeds[2] = 1;
        detectionTick();
        stop_ = false;
        startOutput();
        simSetWriteStall(stalled, true);
        if (stalledBefore) {
            publish(ramp(1));
            ASSERT_TRUE(eventually([] { return simBlockedWrites() == 1; }));
            ASSERT_TRUE(eventually([&] { return simWrittenCount(dip) == 3; }));
            simClearWritten(smd);
            simClearWritten(dip);
        }

        appRunning = 0;
        ASSERT_TRUE(eventually([] { return appRunning.load() == 100; }));
        EXPECT_EQ(simBlockedWrites(), 1);  // still hanging
        const std::vector<Bytes> off{{0, 0}, {0, 64}, {0, 128}};
        EXPECT_EQ(bytesOf(smd), off);
        EXPECT_EQ(bytesOf(dip), off);
        simSetWriteStall(stalled, false);
        ASSERT_TRUE(eventually([&] { return simWrittenCount(stalled) == 1; }));
        stopAll();
    }
}

}  // namespace
}  // namespace lv
