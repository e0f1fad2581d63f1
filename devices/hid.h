// USB HID access: the seven operations the device link uses, plus a read
// with a time-out for the remote poller.
//
// Devices are identified by product id, vendor id and version and, among
// identical devices, by their position in the enumeration order. The layer
// keeps no device state between calls beyond what an open handle remembers
// (whether a read or write through it failed): every presence test and
// every open enumerates afresh. The operations go through a small table of
// entry points with two back ends: the platform's hidapi (hidBind) and a
// simulated bus for tests and demos (useSimulatedHid, devices/hid_sim.h).
// Unbound, every operation answers 0 / null / empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace lv {

// An opened device; null for none. Opaque to callers.
struct HidDevice;
using HidHandle = HidDevice*;

// Version argument that matches every version (also accepted as -1).
constexpr int anyVersion = 0xFFFF;

// Identities of the devices this system drives.
constexpr int lightVendorId = 0xAAAA;
constexpr int lightProductId = 0xEF22;
constexpr int remoteVendorId = 0x1A2C;
constexpr int remoteProductId = 0x1002;

// Product strings hold at most this many UTF-16 code units, the terminator
// included (a 252-byte query buffer).
constexpr int productStringUnits = 126;

// Binds the platform's HID services (hidapi). Call once at start-up, before
// any timer or thread that uses the layer starts.
void hidBind();

// 1 if at least index + 1 devices with these identities are present, else 0.
int hidDevicePresent(int product, int vendor, int version, int index);
// Opens the matching device at position index for reading and writing;
// null if there is none or it cannot be opened. Close it with hidCloseDevice.
HidHandle hidOpenDevice(int product, int vendor, int version, int index);
// Closes a handle; null is ignored.
void hidCloseDevice(HidHandle handle);
// The device's product string as UTF-8; empty for a null handle or a failed
// query.
std::string hidProductString(HidHandle handle);
// Reads one whole input report (first byte = report number). Blocks until
// the device delivers one. Bytes read; 0 on a null handle or buffer, a
// length of 0 or less, or an error.
int hidReadReport(HidHandle handle, uint8_t* buffer, int length);
// As hidReadReport, but gives up after timeoutMs milliseconds (result 0);
// a negative time-out only takes a report that is already waiting. A read
// error (the device went away) gives -1, unlike a time-out.
int hidReadReportTimeout(HidHandle handle, uint8_t* buffer, int length, int timeoutMs);
// Writes one whole output report. Bytes written; 0 on a null handle or
// buffer, a length of 0 or less, or an error.
int hidWriteReport(HidHandle handle, const uint8_t* buffer, int length);
// True once a read or write through the handle failed: its device is gone
// (even if it is back already, it needs a new handle). False for null.
bool hidDeviceFailed(HidHandle handle);
// Whether devices may have been plugged in or out since the last call, as
// the system's hot-plug events tell: 1 yes, 0 no, -1 when the back end
// cannot watch (then every presence test must enumerate). Unbound: -1.
int hidDevicesChanged();

// A shared reference to an opened device: the device is closed when the
// last reference goes, so a writer holding one can never see its handle
// closed under it.
using HidShared = std::shared_ptr<HidDevice>;
HidShared hidShare(HidHandle handle);

// ---- back ends ------------------------------------------------------------

// Entry points of one back end. `impl` is the back end's own device object.
struct HidBackend {
    int (*devicePresent)(uint16_t product, uint16_t vendor, int version, int index);
    void* (*openDevice)(uint16_t product, uint16_t vendor, int version, int index);
    void (*closeDevice)(void* impl);
    // The raw UTF-16 product text; false if the query failed.
    bool (*productString)(void* impl, std::u16string& out);
    // timeoutMs < 0 blocks. Bytes read, 0 on time-out, negative on error.
    int (*readReport)(void* impl, uint8_t* buffer, int length, int timeoutMs);
    // Bytes written, negative on error.
    int (*writeReport)(void* impl, const uint8_t* buffer, int length);
    // As hidDevicesChanged; null when the back end cannot watch.
    int (*changes)();
};

// Selects the back end that the operations use from now on. Handles opened
// before keep their own back end.
void setHidBackend(const HidBackend* backend);
const HidBackend* hidapiBackend();

// True when version `actual` satisfies the version argument `wanted`.
bool hidVersionMatches(uint16_t actual, int wanted);
// Device text as returned by hidProductString: cut at the first null, at
// most productStringUnits - 1 code units (never half a surrogate pair),
// converted to UTF-8 (unpaired surrogates become U+FFFD).
std::string productTextUtf8(const std::u16string& text);

}  // namespace lv
