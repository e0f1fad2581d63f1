// Detection with and without the system's hot-plug events, and the parsing
// of kernel event messages.
#include <gtest/gtest.h>

#include <string>

#include "devices/detection.h"
#include "devices/hid.h"
#include "devices/hid_sim.h"
#include "devices/hid_uevents.h"
#include "sim_fixture.h"

namespace lv {
namespace {

using test::SimBus;

// With events, quiet ticks leave the bus alone; without (a system that
// cannot watch), every tick enumerates as before. Plugs, unplugs and
// refresh requests are seen either way.
TEST_F(SimBus, HotPlugEventsSpareTheEnumeration) {
    for (const bool events : {true, false}) {
        SCOPED_TRACE(events ? "events" : "no events");
        simResetBus();
        resetDeviceState();
        test::installRecorders();
        simSetHotplugEvents(events);
        const int dev = simPlugLightDevice("LED Bar");
        detectionTick();
        EXPECT_EQ(lightDevicesOpen.load(), 1);
        for (int i = 0; i < 6; ++i) detectionTick();

        const long before = simEnumerations();
        for (int i = 0; i < 10; ++i) detectionTick();
        if (events)
            EXPECT_EQ(simEnumerations(), before);
        else
            EXPECT_GE(simEnumerations(), before + 10);

        simUnplugDevice(dev);
        detectionTick();
        EXPECT_EQ(hidCount.load(), 0);
        EXPECT_EQ(notices().back().first, "Устройство не обнаружено");

        const long quiet = simEnumerations();
        deviceRefresh = 1;
        detectionTick();
        EXPECT_GT(simEnumerations(), quiet);
        EXPECT_EQ(deviceRefresh.load(), 0);
        EXPECT_EQ(notices().size(), 3u);
    }
}

// An event that never arrives (a container that sees none) is made up for
// by an occasional look.
TEST_F(SimBus, MissedEventMadeUpFor) {
    for (int i = 0; i < 6; ++i) detectionTick();
    simPlugLightDevice("LED Bar");
    EXPECT_EQ(hidDevicesChanged(), 1);  // taken away from detection
    for (int i = 0; i < 20 && hidCount.load() == 0; ++i) detectionTick();
    EXPECT_EQ(hidCount.load(), 1);
    EXPECT_EQ(lightDevicesOpen.load(), 1);
}

// The kernel tells of a device before udev lets us open it: a present device
// that could not be opened yet is tried again on the next ticks.
TEST_F(SimBus, DeviceOpenedOnceAccessible) {
    for (const bool events : {true, false}) {
        SCOPED_TRACE(events ? "events" : "no events");
        simResetBus();
        resetDeviceState();
        test::installRecorders();
        simSetHotplugEvents(events);
        const int dev = simPlugLightDevice("LED Bar");
        simSetOpenFails(dev, true);
        detectionTick();
        EXPECT_EQ(hidCount.load(), 1);
        EXPECT_EQ(lightDevicesOpen.load(), 0);
        simSetOpenFails(dev, false);
        detectionTick();
        EXPECT_EQ(lightDevicesOpen.load(), 1);
        ASSERT_FALSE(notices().empty());
        EXPECT_EQ(notices().back().first, "LED Bar Подключено HID устройство");
        // A device that stays unopenable is not tried for ever.
        const int broken = simPlugLightDevice("Broken");
        simSetOpenFails(broken, true);
        for (int i = 0; i < 8; ++i) detectionTick();
        const long before = simEnumerations();
        detectionTick();
        EXPECT_LE(simEnumerations(), before + 4);  // presence tests at most, no opens
    }
}

// A string literal with its inner NULs.
template <std::size_t N>
std::string bytes(const char (&s)[N]) {
    return std::string(s, N - 1);
}

TEST(Uevent, HidrawEventsOnly) {
    const std::string hidrawAdd = bytes(
        "add@/devices/x/hidraw/hidraw3\0ACTION=add\0DEVPATH=/devices/x/hidraw/hidraw3\0"
        "SUBSYSTEM=hidraw\0DEVNAME=hidraw3\0SEQNUM=4711\0");
    const std::string hidrawLast = bytes("remove@/devices/x\0ACTION=remove\0SUBSYSTEM=hidraw");
    const std::string inputAdd = bytes("add@/devices/x/input/input9\0ACTION=add\0SUBSYSTEM=input\0"
                                       "NAME=\"SUBSYSTEM=hidraw\"\0");
    const std::string cut = bytes("remove@/devices/x\0ACTION=remove\0SUBSYSTEM=hidra");
    const std::string longer = bytes("change@/x\0SUBSYSTEM=hidraw2\0");
    EXPECT_TRUE(ueventTouchesHidraw(hidrawAdd.data(), hidrawAdd.size()));
    EXPECT_TRUE(ueventTouchesHidraw(hidrawLast.data(), hidrawLast.size()));
    EXPECT_FALSE(ueventTouchesHidraw(inputAdd.data(), inputAdd.size()));
    EXPECT_FALSE(ueventTouchesHidraw(cut.data(), cut.size()));
    EXPECT_FALSE(ueventTouchesHidraw(longer.data(), longer.size()));
    EXPECT_FALSE(ueventTouchesHidraw("", 0));
}

}  // namespace
}  // namespace lv
