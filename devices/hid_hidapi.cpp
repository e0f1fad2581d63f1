// HID back end over hidapi (hidraw on Linux).
//
// Enumeration asks hidapi for the devices with the wanted vendor and product
// id; the index counts matching interfaces in hidapi's order. On Linux the
// device version is hidapi's release_number.
#include <hidapi/hidapi.h>

#include <cwchar>
#include <mutex>

#include "devices/hid.h"
#include "devices/hid_uevents.h"

namespace lv {
namespace {

hid_device* dev(void* impl) { return static_cast<hid_device*>(impl); }

// Walks the matching devices; calls f(info) for the one at position index
// and returns its result, or the fallback when there are fewer.
template <typename F, typename R>
R atIndex(uint16_t product, uint16_t vendor, int version, int index, F f, R fallback) {
    hid_device_info* list = hid_enumerate(vendor, product);
    R result = fallback;
    int count = 0;
    for (hid_device_info* d = list; d; d = d->next) {
        if (d->vendor_id != vendor || d->product_id != product) continue;
        if (!hidVersionMatches(d->release_number, version)) continue;
        if (count == index) {
            result = f(d);
            break;
        }
        ++count;
    }
    hid_free_enumeration(list);
    return result;
}

int present(uint16_t product, uint16_t vendor, int version, int index) {
    return atIndex(product, vendor, version, index, [](hid_device_info*) { return 1; }, 0);
}

void* open(uint16_t product, uint16_t vendor, int version, int index) {
    return atIndex(
        product, vendor, version, index,
        [](hid_device_info* d) -> void* { return d->path ? hid_open_path(d->path) : nullptr; },
        static_cast<void*>(nullptr));
}

void close(void* impl) { hid_close(dev(impl)); }

bool productString(void* impl, std::u16string& out) {
    wchar_t buf[productStringUnits + 1] = {};
    if (hid_get_product_string(dev(impl), buf, productStringUnits) != 0) return false;
    buf[productStringUnits] = 0;
    out.clear();
    for (const wchar_t* p = buf; *p; ++p) {
        const uint32_t c = static_cast<uint32_t>(*p);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += u'\uFFFD';
        }
    }
    return true;
}

int read(void* impl, uint8_t* buffer, int length, int timeoutMs) {
    return hid_read_timeout(dev(impl), buffer, static_cast<size_t>(length), timeoutMs);
}

int write(void* impl, const uint8_t* buffer, int length) {
    return hid_write(dev(impl), buffer, static_cast<size_t>(length));
}

const HidBackend backend{present, open, close, productString, read, write, hidrawChanges};

}  // namespace

const HidBackend* hidapiBackend() {
    static std::once_flag once;
    std::call_once(once, [] { hid_init(); });
    return &backend;
}

}  // namespace lv
