// The output thread and the remote poller when devices misbehave: a device
// unplugged and plugged back between two detection ticks, a receiver that
// cannot be opened at first, a device whose writes hang.
#include <gtest/gtest.h>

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
