// USB input: the receiver's input reports into remote key codes, and the
// product strings the devices report into the status texts. Input: a
// steering byte (report length, language, which slots are open, count),
// then the report bytes, a zero byte, then product strings and the
// connected text separated by zero bytes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/detection.h"
#include "fuzz_support.h"

namespace {

using lvfuzz::check;

const char* const languages[] = {"English", "Русский", "Українська", "Беларуская", "Бел", ""};

// Whether plural is text as the plural rule may change it: as it is, with
// "ы" added, or with its last character replaced by "ы".
bool pluralOf(const std::string& plural, const std::string& text) {
    if (plural == text) return true;
    if (plural == text + "ы") return true;
    // "Белар": the last character replaced.
    return plural.size() >= 2 && plural.compare(plural.size() - 2, 2, "ы") == 0 &&
           text.compare(0, plural.size() - 2, plural, 0, plural.size() - 2) == 0 &&
           plural.size() - 2 < text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lvfuzz::Bytes in{data, size};
    const uint8_t steer = in.take();
    const std::string_view rest = in.rest();

    // The report: the next 0..15 bytes (the receiver's reads are 8 bytes;
    // shorter and longer ones must do no harm).
    const int length = static_cast<int>(std::min<std::size_t>(rest.size(), steer & 15));
    std::vector<uint8_t> report(rest.begin(), rest.begin() + length);
    const int key = lv::remoteKeyFromReport(report.data(), length);
    if (length >= 3 && report[0] == 1 && report[2] == 3) check(key == report[1], "key of a key report");
    else check(key == 255, "key of another report");
    check(key >= 0 && key <= 255, "key outside a byte");

    // The status text.
    std::vector<std::string> parts = lvfuzz::splitAtZero(rest.substr(static_cast<std::size_t>(length)));
    std::array<std::string, lv::usbSlots> products;
    std::array<bool, lv::usbSlots> open{};
    for (int s = 0; s < lv::usbSlots && s < static_cast<int>(parts.size()); ++s) products[s] = parts[s];
    for (int s = 0; s < lv::usbSlots; ++s) open[s] = s < (steer >> 4) % 7;
    const std::string connected = parts.size() > lv::usbSlots ? parts[lv::usbSlots] : "connected";
    const std::string language = languages[(steer >> 4) % 6];
    const int count = (steer >> 6) + ((steer >> 4) & 1);

    std::string joined = products[0];
    for (int s = 1; s < lv::usbSlots; ++s)
        if (open[s]) joined += "+" + products[s];
    joined += " " + connected;
    const std::string text = lv::deviceStatusText(products, open, count, connected, language);
    if (count > 1) check(pluralOf(text, joined), "plural status text", text);
    else check(text == joined, "status text", text);
    const std::string plural = lv::pluralText(connected, language);
    check(pluralOf(plural, connected), "plural text", plural);
    return 0;
}
