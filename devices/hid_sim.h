// A simulated HID bus for tests and demos.
//
// Devices are plugged and unplugged at any moment from any thread; the bus
// enumerates plugged devices in plug order. Every report written to a device
// is recorded with its steady-clock time; input reports are injected for a
// reader (the remote receiver). A write to an unplugged device returns 0; a
// read on an unplugged device returns 0 at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lv {

// Switches the HID operations to the simulated bus.
void useSimulatedHid();

struct SimReport {
    std::chrono::steady_clock::time_point at;
    std::vector<uint8_t> bytes;
};

// Plugs a device in at the end of the enumeration order; returns its id.
int simPlugDevice(int vendor, int product, int version, const std::string& productText);
// Plugs in a light device (0xAAAA/0xEF22) or the remote receiver.
int simPlugLightDevice(const std::string& productText, int version = 1);
int simPlugReceiver();
// Unplugs a device; its open handles stay valid but every read and write
// through them fails. Unknown or unplugged ids are ignored.
void simUnplugDevice(int id);
// Unplugs every device, forgets all records and the write hook, and turns
// hot-plug events back on.
void simResetBus();

// Reports written to a device so far (also after it was unplugged).
std::vector<SimReport> simWrittenReports(int id);
std::size_t simWrittenCount(int id);
void simClearWritten(int id);

// Queues an input report for the device's reader.
void simInjectReport(int id, const std::vector<uint8_t>& bytes);
// Makes every write to the device take this long (a slow device).
void simSetWriteDelay(int id, std::chrono::microseconds delay);
// Stalls the device: every write to it blocks (as a device that stops
// taking reports holds a write until the USB time-out) until the stall is
// lifted, the device is unplugged (the write fails) or the bus is reset.
void simSetWriteStall(int id, bool stalled);
// Writes blocked in stalled devices right now.
int simBlockedWrites();
// Called after every recorded write, outside the bus lock, on the writer's
// thread. An empty function removes it.
void simSetWriteHook(std::function<void(int id, const uint8_t* data, int length)> hook);
// Whether the bus reports its plugs and unplugs as hot-plug events (on
// after a reset); off, it answers like a system that cannot watch.
void simSetHotplugEvents(bool on);
// Presence tests and opens so far (each is an enumeration on a real bus).
long simEnumerations();
// Handles currently open on the bus.
int simOpenHandles();
// Makes opening the device fail while it stays present (an unopenable device).
void simSetOpenFails(int id, bool fails);

}  // namespace lv
