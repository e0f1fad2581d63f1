// The HID operations: argument checks, then the chosen back end.
#include "devices/hid.h"

#include <atomic>

namespace lv {

// Every handle remembers the back end that opened it, so switching back ends
// never sends a handle to the wrong one.
// A read or write error marks the handle for good: its device went away
// (or broke), and only opening it afresh can help.
struct HidDevice {
    const HidBackend* backend;
    // The back end's own device object, passed back to every one of its calls.
    void* impl;
    // Set by any failed read or write. Nothing here clears it.
    std::atomic<bool> failed{false};
};

namespace {
// Null until a back end is set. Until then, calls report no device, open nothing and report no
// change tracking.
std::atomic<const HidBackend*> currentBackend{nullptr};

// Keeps the low 16 bits: 0x12345 becomes 0x2345.
uint16_t id16(int v) { return static_cast<uint16_t>(v & 0xFFFF); }
}  // namespace

void setHidBackend(const HidBackend* backend) { currentBackend.store(backend); }

void hidBind() { setHidBackend(hidapiBackend()); }

bool hidVersionMatches(uint16_t actual, int wanted) {
    // Only the wanted version is masked. It matches when, after masking, it is anyVersion or
    // equals the actual version.
    const int w = wanted & 0xFFFF;
    return w == anyVersion || actual == w;
}

int hidDevicePresent(int product, int vendor, int version, int index) {
    const HidBackend* b = currentBackend.load();
    // A negative index or a missing back end counts as absent, not as an error.
    if (!b || index < 0) return 0;
    return b->devicePresent(id16(product), id16(vendor), version, index) ? 1 : 0;
}

HidHandle hidOpenDevice(int product, int vendor, int version, int index) {
    const HidBackend* b = currentBackend.load();
    if (!b || index < 0) return nullptr;
    void* impl = b->openDevice(id16(product), id16(vendor), version, index);
    if (!impl) return nullptr;
    // The handle keeps b, the back end loaded here, so later calls on it go to that back end even
    // after setHidBackend.
    return new HidDevice{b, impl, {}};
}

void hidCloseDevice(HidHandle handle) {
    if (!handle) return;
    handle->backend->closeDevice(handle->impl);
    delete handle;
}

std::string hidProductString(HidHandle handle) {
    if (!handle) return {};
    std::u16string text;
    if (!handle->backend->productString(handle->impl, text)) return {};
    return productTextUtf8(text);
}

int hidReadReportTimeout(HidHandle handle, uint8_t* buffer, int length, int timeoutMs) {
    if (!handle || !buffer || length <= 0) return 0;
    // A negative timeout is clamped to 0. The blocking read below passes -1 instead.
    const int n = handle->backend->readReport(handle->impl, buffer, length, timeoutMs < 0 ? 0 : timeoutMs);
    // Unlike hidReadReport, this returns -1 on error, so a caller can tell a failure from 0 bytes
    // read.
    if (n >= 0) return n;
    handle->failed.store(true);
    return -1;
}

int hidReadReport(HidHandle handle, uint8_t* buffer, int length) {
    if (!handle || !buffer || length <= 0) return 0;
    const int n = handle->backend->readReport(handle->impl, buffer, length, -1);
    if (n < 0) handle->failed.store(true);
    // Errors fold into 0 here. A caller tells them apart only through hidDeviceFailed.
    return n > 0 ? n : 0;
}

int hidWriteReport(HidHandle handle, const uint8_t* buffer, int length) {
    if (!handle || !buffer || length <= 0) return 0;
    const int n = handle->backend->writeReport(handle->impl, buffer, length);
    if (n < 0) handle->failed.store(true);
    return n > 0 ? n : 0;
}

int hidDevicesChanged() {
    const HidBackend* b = currentBackend.load();
    // -1 means the back end reports no changes. detectionTick skips a look only when this returns
    // 0, so with -1 it enumerates on every tick.
    if (!b || !b->changes) return -1;
    return b->changes();
}

bool hidDeviceFailed(HidHandle handle) { return handle && handle->failed.load(std::memory_order_relaxed); }

HidShared hidShare(HidHandle handle) {
    if (!handle) return {};
    // The deleter closes the device when the last reference goes. A null handle gives an empty
    // pointer.
    return HidShared(handle, [](HidDevice* h) { hidCloseDevice(h); });
}

std::string productTextUtf8(const std::u16string& text) {
    // Cut at the first null and at the buffer's room (terminator excluded).
    std::size_t n = 0;
    // Room for productStringUnits - 1 units, so the buffer keeps space for its terminator.
    const std::size_t room = productStringUnits - 1;
    while (n < text.size() && n < room && text[n] != 0) ++n;
    // When the cut lands just after a high surrogate, its partner was cut off. The half is
    // dropped, so it does not come out as U+FFFD.
    if (n == room && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;

    std::string out;
    // A UTF-16 unit takes at most 3 UTF-8 bytes; a surrogate pair takes 4 for its 2 units.
    out.reserve(n * 3);
    auto put = [&out](uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F
            // 98 80.
            put(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner is written as U+FFFD, the bytes EF BF BD.
            put(0xFFFD);
        } else {
            put(c);
        }
    }
    return out;
}

}  // namespace lv
