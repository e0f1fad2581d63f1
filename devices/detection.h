// Device detection and status, the slot table and the remote receiver.
//
// detectionTick (main thread, every 500 ms) counts the attached light
// devices, re-opens all of them when the count changes (or deviceRefresh is
// set), reports the result as a notice and publishes whether the remote
// receiver is present. Where the system reports hot-plug events, a tick
// enumerates only after one (and on a few ticks after it, while udev sets
// the device up), when asked to, when a handle failed, and every 10 s
// anyway. A slot whose device failed (unplugged and plugged back within one
// tick) or could not be opened yet is opened afresh.
//
// remotePoller (its own thread) owns the receiver's handle: it opens and
// closes it itself when detection publishes a change, so no read is ever
// left blocked on a handle that someone else closed.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include "app/state.h"
#include "devices/hid.h"

namespace lv {

// ---- the slot table ---------------------------------------------------------
// Guarded by slotLock: detection holds it while it replaces handles and
// product strings; the output thread holds it only to take its own
// references. A device closes when the last reference goes, so a write in
// progress always finishes on a live handle and detection never waits for it.
extern std::mutex slotLock;
extern std::array<HidShared, usbSlots> hidHandles;
extern std::array<std::string, usbSlots> hidProducts;

extern std::array<std::atomic<int>, usbSlots> hidPresent;  // 1 if >= s + 1 devices
extern std::atomic<int> hidCount;       // light devices found by the last tick
extern std::atomic<int> hidCountShown;  // count last opened and reported

// The receiver: present flag (main thread writes) and a generation that
// grows each time it appears, so the poller re-opens after a quick replug.
extern std::atomic<int> remotePresent;
extern std::atomic<int> remoteGeneration;
// Set by the poller when a read fails (its receiver went away); the next
// tick starts a new generation if the receiver is present (again).
extern std::atomic<int> remoteLost;
// Set by the poller when it could not open the present receiver (udev may
// not have let us yet); ticks that look again start a new generation.
extern std::atomic<int> remoteOpenFailed;

// Product string of the older on/off light devices.
inline constexpr const char* onOffProduct = "Lumivexor";

// Notice colours.
constexpr uint32_t noticeOrange = 0xFF8000;
constexpr uint32_t noticeGreen = 0x00FF40;

// Main thread, every 500 ms.
void detectionTick();

// The serial port's part of the status notice, set by whoever follows the
// port (the window): empty when there is nothing to say (serial output off,
// no port chosen); *sending tells whether frames go out. Main thread.
extern std::string (*portNoticeText)(bool* sending);
// The status notice as the devices, the port and the network outputs
// stand (statusNotice). *green: something lights (else the notice is
// orange).
std::string deviceNotice(const std::array<std::string, usbSlots>& products, const std::array<bool, usbSlots>& open,
                         int count, bool* green);
// The status from its parts: the USB devices' text (empty: none), the
// port's part (empty: nothing to say) and whether frames go out, and how
// many network outputs send. When something lights, the parts that do,
// joined by " · ", with "no USB light device" when no USB device does
// (*green); else the no-device text, or the port's trouble alone.
std::string statusNotice(const std::string& devices, const std::string& port, bool portSending, int networkSending,
                         bool* green);
// "2 network outputs sending", in the plural form the count takes.
std::string networkSendingText(int outputs);
// Shows the status notice again now, with the devices as the last tick
// found them (the port's state changed). Main thread.
void showDeviceStatus();
// The remote poller thread body; runs until *stop becomes true (forever
// without one).
void remotePoller(const std::atomic<bool>* stop = nullptr);

// Closes every slot and forgets the counts and the receiver (start-up state).
// For tests; no tick or poller may run meanwhile.
void resetDeviceState();

// ---- pure pieces -----------------------------------------------------------
// The green status text: products joined by "+" (slot 0 always, slots 1..5
// when open), " " and the connected text, plural when count > 1.
std::string deviceStatusText(const std::array<std::string, usbSlots>& products,
                             const std::array<bool, usbSlots>& open, int count,
                             const std::string& connectedText, const std::string& language);
// The plural rule by the first five characters of the language name:
// "Русск"/"Украї" append "ы", "Белар" replaces the last character by "ы".
std::string pluralText(const std::string& text, const std::string& language);
// The key code of one receiver report: byte 1 if byte 0 = 1 and byte 2 = 3,
// else 255.
int remoteKeyFromReport(const uint8_t* report, int length);

}  // namespace lv
