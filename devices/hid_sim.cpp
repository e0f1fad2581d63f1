// The simulated HID bus behind devices/hid_sim.h.
#include "devices/hid_sim.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "devices/hid.h"

namespace lv {
namespace {

// A device on the simulated bus. The plugged list, the known map and every handle opened on it
// share it, so it outlives its unplug while a handle or a record still refers to it. Every field
// is read and written under the bus mutex.
struct SimDevice {
    int id = 0;
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t version = 0;
    std::u16string text;
    // Cleared on unplug or reset. Product queries, reads and writes through old handles check it.
    bool plugged = true;
    bool openFails = false;
    bool stalled = false;
    std::chrono::microseconds writeDelay{0};
    std::deque<std::vector<uint8_t>> input;
    std::vector<SimReport> written;
};

// The opaque impl that openDevice returns. There is one per open, and close frees it.
struct SimHandle {
    std::shared_ptr<SimDevice> device;
};

// One bus per process, with every field guarded by m. The condition variables are signalled after
// unplugs, resets, injected input and stall changes.
struct Bus {
    std::mutex m;
    std::condition_variable inputArrived;
    std::condition_variable stallLifted;
    std::vector<std::shared_ptr<SimDevice>> plugged;   // enumeration order
    // Entries stay after an unplug so that written reports remain readable by id. Only simResetBus
    // clears it.
    std::map<int, std::shared_ptr<SimDevice>> known;   // every device ever plugged
    std::function<void(int, const uint8_t*, int)> hook;
    // simResetBus does not reset this counter, so an id is never reused within a process.
    int nextId = 1;
    int openHandles = 0;
    int blockedWrites = 0;
    bool hotplugEvents = true;
    bool changed = false;  // a plug or unplug since the last look
    long enumerations = 0;
};

Bus& bus() {
    static Bus* b = new Bus;  // lives until the process ends
    return *b;
}

// The lead byte sets how many continuation bytes follow. For example, "é" (C3 A9) gives c = 0x03
// and then (0x03 << 6) | 0x29 = 0xE9.
std::u16string utf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        uint32_t c = b0;
        int extra = 0;
        if (b0 >= 0xF0) { c = b0 & 0x07; extra = 3; }
        else if (b0 >= 0xE0) { c = b0 & 0x0F; extra = 2; }
        else if (b0 >= 0xC0) { c = b0 & 0x1F; extra = 1; }
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        // Splits into a surrogate pair. For U+1F600, c - 0x10000 = 0xF600, giving 0xD800 + 0x3D =
        // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// The index-th plugged device with these identities; caller holds the lock.
std::shared_ptr<SimDevice> find(Bus& b, uint16_t product, uint16_t vendor, int version, int index) {
    int count = 0;
    for (auto& d : b.plugged) {
        if (d->vendor != vendor || d->product != product || !hidVersionMatches(d->version, version)) continue;
        // Only matching devices are counted. A negative index never matches, so the result is
        // null.
        if (count++ == index) return d;
    }
    return nullptr;
}

int present(uint16_t product, uint16_t vendor, int version, int index) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    // Counted as a real bus would enumerate, so tests can check how often the layer enumerates.
    ++b.enumerations;
    return find(b, product, vendor, version, index) ? 1 : 0;
}

void* open(uint16_t product, uint16_t vendor, int version, int index) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    ++b.enumerations;
    auto d = find(b, product, vendor, version, index);
    // A device set to fail opening still counts as present to hidDevicePresent, but it yields no
    // handle.
    if (!d || d->openFails) return nullptr;
    ++b.openHandles;
    return new SimHandle{d};
}

void close(void* impl) {
    Bus& b = bus();
    {
        std::lock_guard<std::mutex> g(b.m);
        --b.openHandles;
    }
    // Deleting the handle drops only its own reference. The device stays alive while the bus or
    // another handle holds it.
    delete static_cast<SimHandle*>(impl);
}

bool productString(void* impl, std::u16string& out) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    const auto& d = static_cast<SimHandle*>(impl)->device;
    if (!d->plugged) return false;
    out = d->text;
    return true;
}

int read(void* impl, uint8_t* buffer, int length, int timeoutMs) {
    Bus& b = bus();
    const auto& d = static_cast<SimHandle*>(impl)->device;
    std::unique_lock<std::mutex> lk(b.m);
    // An unplug also wakes the reader. Because the plugged check comes first, queued input on an
    // unplugged device is never returned.
    auto ready = [&] { return !d->plugged || !d->input.empty(); };
    if (timeoutMs < 0) {
        b.inputArrived.wait(lk, ready);
    } else if (!b.inputArrived.wait_for(lk, std::chrono::milliseconds(timeoutMs), ready)) {
        return 0;
    }
    if (!d->plugged) return -1;
    std::vector<uint8_t> report = std::move(d->input.front());
    d->input.pop_front();
    // A report longer than the buffer is cut and the rest is lost. For example, a 9-byte report
    // read into 8 bytes returns 8.
    const int n = std::min<int>(length, static_cast<int>(report.size()));
    std::copy(report.begin(), report.begin() + n, buffer);
    return n;
}

int write(void* impl, const uint8_t* buffer, int length) {
    Bus& b = bus();
    const auto& d = static_cast<SimHandle*>(impl)->device;
    std::chrono::microseconds delay;
    {
        std::lock_guard<std::mutex> g(b.m);
        // The delay is copied under the lock and slept outside it, so other bus calls proceed
        // during a slow write.
        delay = d->writeDelay;
    }
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    std::function<void(int, const uint8_t*, int)> hook;
    {
        std::unique_lock<std::mutex> lk(b.m);
        if (d->stalled) {
            ++b.blockedWrites;
            // An unplug or a reset wakes this wait through stallLifted. blockedWrites counts the
            // writers currently inside it.
            b.stallLifted.wait(lk, [&] { return !d->stalled || !d->plugged; });
            --b.blockedWrites;
        }
        if (!d->plugged) return -1;
        // The time stamp is taken after any delay or stall, so it marks when the write went
        // through.
        d->written.push_back({std::chrono::steady_clock::now(), std::vector<uint8_t>(buffer, buffer + length)});
        // The hook is copied under the lock and called outside it. It may therefore call back into
        // the bus without deadlocking on m.
        hook = b.hook;
    }
    if (hook) hook(d->id, buffer, length);
    return length;
}

int changes() {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    // While events are off, the changed flag still builds up and is reported once they are turned
    // back on.
    if (!b.hotplugEvents) return -1;
    const bool c = b.changed;
    // Reading the flag clears it, so only one caller sees each change.
    b.changed = false;
    return c ? 1 : 0;
}

const HidBackend simBackend{present, open, close, productString, read, write, changes};

// Looks the id up in known rather than plugged, so unplugged devices still answer until a reset.
std::shared_ptr<SimDevice> known(Bus& b, int id) {
    auto it = b.known.find(id);
    return it == b.known.end() ? nullptr : it->second;
}

}  // namespace

void useSimulatedHid() { setHidBackend(&simBackend); }

int simPlugDevice(int vendor, int product, int version, const std::string& productText) {
    Bus& b = bus();
    auto d = std::make_shared<SimDevice>();
    d->vendor = static_cast<uint16_t>(vendor);
    d->product = static_cast<uint16_t>(product);
    d->version = static_cast<uint16_t>(version);
    // The text is converted before the lock is taken.
    d->text = utf16(productText);
    std::lock_guard<std::mutex> g(b.m);
    d->id = b.nextId++;
    b.plugged.push_back(d);
    b.changed = true;
    b.known[d->id] = d;
    return d->id;
}

int simPlugLightDevice(const std::string& productText, int version) {
    return simPlugDevice(lightVendorId, lightProductId, version, productText);
}

int simPlugReceiver() { return simPlugDevice(remoteVendorId, remoteProductId, 0x0100, "USB Remote"); }

void simUnplugDevice(int id) {
    Bus& b = bus();
    {
        std::lock_guard<std::mutex> g(b.m);
        // Both the device flag and the list are updated under the lock. The waiters are woken only
        // after it is released.
        for (auto it = b.plugged.begin(); it != b.plugged.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->plugged = false;
                b.plugged.erase(it);
                b.changed = true;
                break;
            }
        }
    }
    // Woken readers and stalled writers recheck their predicates, see the device unplugged, and
    // fail.
    b.inputArrived.notify_all();
    b.stallLifted.notify_all();
}

void simResetBus() {
    Bus& b = bus();
    {
        std::lock_guard<std::mutex> g(b.m);
        // Devices still held by handles stay alive but read as unplugged.
        for (auto& d : b.plugged) d->plugged = false;
        b.plugged.clear();
        // After this, old ids are unknown to the record, inject and setting calls. nextId,
        // enumerations and openHandles keep their values.
        b.known.clear();
        b.hook = nullptr;
        b.hotplugEvents = true;
        b.changed = true;
    }
    b.inputArrived.notify_all();
    b.stallLifted.notify_all();
}

std::vector<SimReport> simWrittenReports(int id) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    auto d = known(b, id);
    return d ? d->written : std::vector<SimReport>{};
}

std::size_t simWrittenCount(int id) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    auto d = known(b, id);
    return d ? d->written.size() : 0;
}

void simClearWritten(int id) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    if (auto d = known(b, id)) d->written.clear();
}

void simInjectReport(int id, const std::vector<uint8_t>& bytes) {
    Bus& b = bus();
    {
        std::lock_guard<std::mutex> g(b.m);
        auto d = known(b, id);
        // Input for an unplugged or forgotten device is dropped.
        if (!d || !d->plugged) return;
        d->input.push_back(bytes);
    }
    b.inputArrived.notify_all();
}

void simSetWriteDelay(int id, std::chrono::microseconds delay) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    if (auto d = known(b, id)) d->writeDelay = delay;
}

void simSetWriteStall(int id, bool stalled) {
    Bus& b = bus();
    {
        std::lock_guard<std::mutex> g(b.m);
        if (auto d = known(b, id)) d->stalled = stalled;
    }
    // Notified both when a stall is set and when it is lifted. Blocked writers recheck and keep
    // waiting while the stall holds.
    b.stallLifted.notify_all();
}

int simBlockedWrites() {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    return b.blockedWrites;
}

void simSetWriteHook(std::function<void(int, const uint8_t*, int)> hook) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    b.hook = std::move(hook);
}

void simSetHotplugEvents(bool on) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    b.hotplugEvents = on;
}

long simEnumerations() {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    return b.enumerations;
}

int simOpenHandles() {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    return b.openHandles;
}

void simSetOpenFails(int id, bool fails) {
    Bus& b = bus();
    std::lock_guard<std::mutex> g(b.m);
    if (auto d = known(b, id)) d->openFails = fails;
}

}  // namespace lv
