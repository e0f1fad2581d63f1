// The HID operations over the simulated bus, and detection's slot table and
// status notices.
#include <gtest/gtest.h>

#include "devices/detection.h"
#include "devices/hid.h"
#include "devices/hid_sim.h"
#include "sim_fixture.h"

namespace lv {
namespace {

using test::SimBus;

TEST_F(SimBus, EnumerationByIdentityAndIndex) {
    // An empty bus reports no device and opens nothing.
    EXPECT_EQ(hidDevicePresent(lightProductId, lightVendorId, anyVersion, 0), 0);
    EXPECT_EQ(hidOpenDevice(lightProductId, lightVendorId, anyVersion, 0), nullptr);

    // Another product of the same vendor and a receiver are plugged around the two light devices,
    // so the index must skip non-matching devices.
    simPlugDevice(lightVendorId, 0x1234, 1, "Other product");
    const int a = simPlugLightDevice("First", 3);
    simPlugReceiver();
    simPlugLightDevice("Second", 5);

    EXPECT_EQ(hidDevicePresent(lightProductId, lightVendorId, anyVersion, 0), 1);
    // A version of -1 matches like anyVersion, so index 1 still finds Second.
    EXPECT_EQ(hidDevicePresent(lightProductId, lightVendorId, -1, 1), 1);
    EXPECT_EQ(hidDevicePresent(lightProductId, lightVendorId, anyVersion, 2), 0);
    // With a version given, the index counts only devices of that version. Second is the sole
    // version-5 device, so it sits at index 0 and index 1 is empty. Version 4 matches nothing.
    EXPECT_EQ(hidDevicePresent(lightProductId, lightVendorId, 5, 0), 1);
    EXPECT_EQ(hidDevicePresent(lightProductId, lightVendorId, 5, 1), 0);
    EXPECT_EQ(hidDevicePresent(lightProductId, lightVendorId, 4, 0), 0);
    EXPECT_EQ(hidDevicePresent(0x1234, lightVendorId, anyVersion, 1), 0);

    // Index 1 among matching devices is Second, since Other product and the receiver are skipped.
    HidHandle second = hidOpenDevice(lightProductId, lightVendorId, anyVersion, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(hidProductString(second), "Second");
    hidCloseDevice(second);

    // Unplugging the first moves the second to position 0.
    simUnplugDevice(a);
    HidHandle h = hidOpenDevice(lightProductId, lightVendorId, anyVersion, 0);
    EXPECT_EQ(hidProductString(h), "Second");
    hidCloseDevice(h);
    // Every handle opened here was closed, so the simulator holds none.
    EXPECT_EQ(simOpenHandles(), 0);
}

TEST_F(SimBus, NullHandlesZeroLengthsAndUnpluggedDevices) {
    uint8_t buf[9] = {0, 1, 2};
    // A null handle gives an empty name and zero bytes written or read, and closing it does
    // nothing.
    EXPECT_EQ(hidProductString(nullptr), "");
    EXPECT_EQ(hidWriteReport(nullptr, buf, 9), 0);
    EXPECT_EQ(hidReadReport(nullptr, buf, 9), 0);
    hidCloseDevice(nullptr);

    const int id = simPlugLightDevice("Dev");
    HidHandle h = hidOpenDevice(lightProductId, lightVendorId, anyVersion, 0);
    ASSERT_NE(h, nullptr);
    // Zero or negative lengths and a null buffer write nothing and record no report.
    EXPECT_EQ(hidWriteReport(h, buf, 0), 0);
    EXPECT_EQ(hidWriteReport(h, buf, -1), 0);
    EXPECT_EQ(hidWriteReport(h, nullptr, 9), 0);
    EXPECT_EQ(simWrittenCount(id), 0u);
    // A full write returns its length, and the simulator keeps the exact bytes.
    EXPECT_EQ(hidWriteReport(h, buf, 9), 9);
    ASSERT_EQ(simWrittenCount(id), 1u);
    EXPECT_EQ(simWrittenReports(id)[0].bytes, std::vector<uint8_t>(buf, buf + 9));

    simInjectReport(id, {1, 20, 3});
    uint8_t in[9] = {};
    // A read returns the length of the injected report, not the buffer size.
    EXPECT_EQ(hidReadReport(h, in, 9), 3);
    EXPECT_EQ(in[1], 20);
    EXPECT_EQ(hidReadReportTimeout(h, in, 9, 1), 0);  // nothing queued

    // After the unplug, the still-open handle gives 0 for writes and reads, a negative result for
    // the timed read and an empty name, and it is closed as usual.
    simUnplugDevice(id);
    EXPECT_EQ(hidWriteReport(h, buf, 9), 0);
    EXPECT_EQ(hidReadReport(h, in, 9), 0);  // does not block on a gone device
    EXPECT_LT(hidReadReportTimeout(h, in, 9, 1), 0);  // an error, not a time-out
    EXPECT_EQ(hidProductString(h), "");
    EXPECT_EQ(simWrittenCount(id), 1u);
    hidCloseDevice(h);
}

TEST_F(SimBus, UnboundLayerAnswersNothing) {
    // With no back end bound, presence and opening answer nothing even though the simulator holds
    // a device.
    setHidBackend(nullptr);
    simPlugLightDevice("Dev");
    EXPECT_EQ(hidDevicePresent(lightProductId, lightVendorId, anyVersion, 0), 0);
    EXPECT_EQ(hidOpenDevice(lightProductId, lightVendorId, anyVersion, 0), nullptr);
}

// ---- detection -------------------------------------------------------------

TEST_F(SimBus, FirstDeviceThenLastUnplugged) {
    detectionTick();
    EXPECT_TRUE(notices().empty());  // nothing attached, nothing changed

    const int id = simPlugLightDevice("LED Bar");
    detectionTick();
    // hidCount counts the devices present after the tick; slot 0 receives the handle and the
    // product name.
    EXPECT_EQ(hidCount.load(), 1);
    {
        std::lock_guard<std::mutex> g(slotLock);
        EXPECT_NE(hidHandles[0], nullptr);
        EXPECT_EQ(hidProducts[0], "LED Bar");
    }
    ASSERT_EQ(notices().size(), 1u);
    // With no language set, the connected text comes out in Russian; the notice colour is
    // 0x00FF40.
    EXPECT_EQ(notices()[0].first, "LED Bar Подключено HID устройство");
    EXPECT_EQ(notices()[0].second, 0x00FF40u);

    detectionTick();  // unchanged: no new notice, no re-open
    EXPECT_EQ(notices().size(), 1u);

    simUnplugDevice(id);
    detectionTick();
    ASSERT_EQ(notices().size(), 2u);
    EXPECT_EQ(notices()[1].first, "Устройство не обнаружено");
    // Losing the last device posts the no-device text in 0xFF8000 and closes its handle.
    EXPECT_EQ(notices()[1].second, 0xFF8000u);
    std::lock_guard<std::mutex> g(slotLock);
    EXPECT_EQ(hidHandles[0], nullptr);
    EXPECT_EQ(hidProducts[0], "LED Bar");  // kept until the slot opens again
    EXPECT_EQ(simOpenHandles(), 0);
}

TEST_F(SimBus, StatusTextsByLanguage) {
    struct Case {
        const char* language;
        const char* connected;
        const char* want;
    };
    const Case cases[] = {
        {"English", "HID device connected", "Lumivexor+LED Bar HID device connected"},
        {"Беларуская", "Падключана HID прылада", "Lumivexor+LED Bar Падключана HID прылады"},
        {"Русский", "Подключено HID устройство", "Lumivexor+LED Bar Подключено HID устройствоы"},
    };
    simPlugLightDevice("Lumivexor");
    simPlugLightDevice("LED Bar");
    for (const auto& c : cases) {
        // Each round sets a language name and its connected text. deviceRefresh then forces a full
        // re-open and a new notice though the devices are unchanged, and the tick clears the flag.
        languageName.set(c.language);
        hidConnectedText.set(c.connected);
        deviceRefresh = 1;  // a language change re-opens and reports again
        detectionTick();
        EXPECT_EQ(deviceRefresh.load(), 0);
        ASSERT_FALSE(notices().empty());
        EXPECT_EQ(notices().back().first, c.want);
    }
    // Exactly one notice per language, and the on/off flag is set while Lumivexor is plugged.
    EXPECT_EQ(notices().size(), 3u);
    EXPECT_EQ(onOffDevicePresent.load(), 1);
    EXPECT_EQ(simOpenHandles(), 2);  // re-opening replaced the handles
}

TEST_F(SimBus, OnOffFlagAndDialogTexts) {
    const int onOff = simPlugLightDevice("Lumivexor");
    simPlugLightDevice("LED Bar");
    const int broken = simPlugLightDevice("Broken");
    // The broken device is present, but every open of it fails.
    simSetOpenFails(broken, true);
    {
        std::lock_guard<std::mutex> g(test::hookLog().m);
        // With the connection dialog marked open, detection fills its title and six slot lines.
        test::hookLog().dialogOpen = 1;
    }
    connectionTitle.set("Connection");
    noDeviceText.set("No device");
    detectionTick();
    // hidCount includes the unopenable device, so all three present devices count.
    EXPECT_EQ(hidCount.load(), 3);
    EXPECT_EQ(onOffDevicePresent.load(), 1);
    {
        std::lock_guard<std::mutex> g(test::hookLog().m);
        EXPECT_EQ(test::hookLog().dialogTitle, "Connection");
        const std::vector<std::pair<int, std::string>> want{
            {0, "Lumivexor"}, {1, "LED Bar"}, {2, "No device"}, {3, "No device"}, {4, "No device"}, {5, "No device"}};
        EXPECT_EQ(test::hookLog().dialogSlots, want);
    }
    // The present but unopenable device counts, yet has no handle.
    EXPECT_EQ(notices().back().first, "Lumivexor+LED Bar Подключено HID устройствоы");

    // The on/off device goes while the level device stays.
    simUnplugDevice(onOff);
    // Once Lumivexor is gone the flag clears. The count stays 2 with the broken device, so the
    // notice names one device yet stays plural.
    detectionTick();
    EXPECT_EQ(onOffDevicePresent.load(), 0);
    EXPECT_EQ(notices().back().first, "LED Bar Подключено HID устройствоы");
}

// The analysis reads how many light devices are open in the slot table.
TEST_F(SimBus, OpenLightDevicesCounted) {
    const int a = simPlugLightDevice("LED Bar");
    const int broken = simPlugLightDevice("Broken");
    simSetOpenFails(broken, true);
    simPlugReceiver();  // not a light device
    detectionTick();
    // The receiver is not counted and the broken device is, while lightDevicesOpen counts only
    // slots with a handle.
    EXPECT_EQ(hidCount.load(), 2);
    EXPECT_EQ(lightDevicesOpen.load(), 1);
    simUnplugDevice(broken);
    simPlugLightDevice("LED Strip");
    simPlugLightDevice("LED Strip");
    detectionTick();
    // Two devices with the same name each take a slot, so LED Bar and both LED Strips make 3.
    EXPECT_EQ(lightDevicesOpen.load(), 3);
    simUnplugDevice(a);
    detectionTick();
    EXPECT_EQ(lightDevicesOpen.load(), 2);
    // Resetting the bus removes every device, and the next tick closes all slots.
    simResetBus();
    detectionTick();
    EXPECT_EQ(lightDevicesOpen.load(), 0);
}

TEST_F(SimBus, ReceiverPresenceAndIndicator) {
    const int r = simPlugReceiver();
    detectionTick();
    EXPECT_EQ(remotePresent.load(), 1);
    // The generation is sampled after the first appearance. The unchanged tick and the unplug
    // leave it alone, and the replug adds one.
    const int gen = remoteGeneration.load();
    detectionTick();
    simUnplugDevice(r);
    detectionTick();
    EXPECT_EQ(remotePresent.load(), 0);
    simPlugReceiver();
    detectionTick();
    EXPECT_EQ(remoteGeneration.load(), gen + 1);
    std::lock_guard<std::mutex> g(test::hookLog().m);
    // The indicator log gets one entry per change (on, off, on) and none for the unchanged tick.
    EXPECT_EQ(test::hookLog().indicator, (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(test::hookLog().notices.empty());  // no notice for the receiver
}

}  // namespace
}  // namespace lv

namespace lv {
namespace {

// The platform back end answers sensibly on a machine without our devices.
TEST(HidapiBackend, NoLightDevicesAttached) {
    // Binds the platform HID layer in place of the simulator. Index 5 finds nothing as long as
    // fewer than six light devices are attached.
    hidBind();
    EXPECT_EQ(hidDevicePresent(lightProductId, lightVendorId, anyVersion, 5), 0);
    EXPECT_EQ(hidOpenDevice(lightProductId, lightVendorId, anyVersion, 5), nullptr);
    // Its hot-plug watch opens (or says it cannot) and has nothing queued
    // twice in a row on a machine where nothing is plugged.
    const int first = hidDevicesChanged();
    // The result must lie in -1..1. When it is not negative the watch opened, and a second call
    // straight after must find nothing queued.
    EXPECT_GE(first, -1);
    EXPECT_LE(first, 1);
    if (first >= 0) {
        EXPECT_EQ(hidDevicesChanged(), 0);
    }
    // Rebinding the simulator keeps later tests off the real bus.
    useSimulatedHid();
}

}  // namespace
}  // namespace lv
