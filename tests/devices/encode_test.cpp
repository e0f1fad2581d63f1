// The pure encoders of the device link.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "devices/detection.h"
#include "devices/encode.h"
#include "devices/hid.h"
#include "devices/serial.h"

namespace lv {
namespace {

using Levels = std::array<int32_t, 18>;

// Builds an 18-channel level array with every channel at off and each listed channel, numbered
// from 1, at on; channel 1 lands in index 0.
Levels onlyChannels(std::initializer_list<int> channels, int32_t on, int32_t off) {
    Levels l;
    l.fill(off);
    for (int c : channels) l[c - 1] = on;
    return l;
}

// The frame is a 0xFF start byte, the 18 levels each clamped to 0..254, then the tail byte passed
// in. Here 255 and 300 become 254, -5 becomes 0, and tail 170 is 0xAA.
TEST(SerialFrame, LayoutAndClamping) {
    Levels l{};
    l[3] = 200;
    l[0] = 255;
    l[1] = 300;
    l[2] = -5;
    l[17] = 10;  // a newline byte must travel unchanged
    const auto f = serialFrame(l.data(), 170);
    const std::array<uint8_t, 20> want{0xFF, 254, 254, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0xAA};
    EXPECT_EQ(f, want);
    // Every level at 1000 clamps to 254, so bytes 1 to 19, the zero tail included, never repeat
    // the 0xFF start byte.
    Levels big;
    big.fill(1000);
    const auto g = serialFrame(big.data(), 0);
    for (int i = 1; i < 20; ++i) EXPECT_NE(g[i], 0xFF) << i;
}

TEST(OnOffMasks, BitTableExamples) {
    struct Case {
        Levels levels;
        int threshold;
        std::array<uint8_t, 3> smd, dip;
    };
    // A level counts as on when it is at least the threshold. Channel 1 at 100 against 100 sets
    // smd group 2 bit 2 and dip group 2 bit 1, while 99 sets nothing. All 18 channels on fill six
    // bits in each of three groups, 63 apiece.
    const std::vector<Case> cases{
        {onlyChannels({}, 0, 99), 100, {0, 0, 0}, {0, 0, 0}},
        {onlyChannels({1}, 100, 99), 100, {0, 0, 2}, {0, 0, 1}},
        {onlyChannels({15, 16}, 3, 0), 3, {0, 0, 48}, {0, 8, 8}},
        {onlyChannels({}, 251, 251), 251, {63, 63, 63}, {63, 63, 63}},
    };
    for (const auto& c : cases) {
        const OnOffMasks m = onOffMasks(c.levels.data(), c.threshold);
        EXPECT_EQ(m.smd, c.smd);
        EXPECT_EQ(m.dip, c.dip);
    }
    // Every channel owns a distinct bit in each table.
    for (const auto* table : {&smdBitTable, &dipBitTable}) {
        std::array<int, 3> seen{};
        for (const auto& b : *table) {
            EXPECT_EQ(seen[b.group] & b.bit, 0);
            seen[b.group] |= b.bit;
        }
        EXPECT_EQ(seen, (std::array<int, 3>{63, 63, 63}));
    }
}

TEST(SwitchReport, GroupInTopBits) {
    // The group sits in the top two bits and the mask in the low six. Group 2 with mask 2 gives
    // 128 + 2 = 130, and group 1 with mask 8 gives 64 + 8 = 72. The first byte stays 0.
    EXPECT_EQ(switchReport(2, 2), (std::array<uint8_t, 2>{0, 130}));
    EXPECT_EQ(switchReport(1, 2), (std::array<uint8_t, 2>{0, 129}));
    EXPECT_EQ(switchReport(8, 1), (std::array<uint8_t, 2>{0, 72}));
    EXPECT_EQ(switchReport(48, 2), (std::array<uint8_t, 2>{0, 176}));
    EXPECT_EQ(switchReport(0, 0), (std::array<uint8_t, 2>{0, 0}));
}

TEST(LevelReport, GroupLevelsClamped) {
    Levels l{};
    for (int i = 0; i < 18; ++i) l[i] = i * 10;
    l[6] = 300;
    l[7] = -4;
    // The first argument is copied into byte 1 and the second into byte 2. The second also picks
    // six levels starting at index 6 times its value. Group 1 reads indices 6 to 11: 300 clamps to
    // 254, -4 to 0, then 80 to 110. Group 2 reads indices 12 to 17.
    EXPECT_EQ(levelReport(17, 1, l.data()), (std::array<uint8_t, 9>{0, 17, 1, 254, 0, 80, 90, 100, 110}));
    EXPECT_EQ(levelReport(5, 2, l.data()), (std::array<uint8_t, 9>{0, 5, 2, 120, 130, 140, 150, 160, 170}));
}

TEST(Curve, ExpansionRounding) {
    // Gamma 1 maps every in-range level to itself, so the curve adds no rounding drift there.
    for (int v = 0; v <= 254; ++v) EXPECT_EQ(curveLevel(v, 1.0f), v);
    EXPECT_EQ(curveLevel(127, 2.0f), 64);  // 63.5 goes to the even neighbour
    EXPECT_EQ(curveLevel(254, 4.9375f), 254);
    EXPECT_EQ(curveLevel(0, 4.9375f), 0);
    // Out-of-range levels stay defined and within what devices take.
    EXPECT_EQ(curveLevel(-5, 1.5f), 0);
    EXPECT_EQ(curveLevel(300, 1.0f), 254);
    // Inputs are clamped to 0..254 before the power, so even INT32_MAX yields 254.
    EXPECT_EQ(curveLevel(INT32_MAX, 4.9375f), 254);
    // Single-precision quotient and power, double product.
    for (int v : {1, 50, 100, 200, 253}) {
        const float p = std::pow(static_cast<float>(v) / 254.0f, 2.5f);
        EXPECT_EQ(curveLevel(v, 2.5f), static_cast<int32_t>(std::nearbyint(254.0 * static_cast<double>(p))));
    }
}

TEST(SerialDevicePath, Names) {
    // COMn maps to /dev/ttyS(n-1) in either case, so COM12 gives ttyS11 and COM0 has no device.
    // Other relative names gain a /dev/ prefix, and names already under /dev stay as they are. Any
    // ".." part, empty part between slashes or control character gives "", as does an empty name.
    const std::vector<std::pair<std::string, std::string>> table{
        {"COM1", "/dev/ttyS0"},         {"COM12", "/dev/ttyS11"},
        {"com3", "/dev/ttyS2"},         {"COM0", ""},
        {"ttyUSB0", "/dev/ttyUSB0"},    {"ttyACM0", "/dev/ttyACM0"},
        {"rfcomm0", "/dev/rfcomm0"},    {"/dev/pts/7", "/dev/pts/7"},
        {"serial/by-id/usb-x", "/dev/serial/by-id/usb-x"},
        {"", ""},                       {"../x", ""},
        {"..", ""},                     {"a/../../etc", ""},
        {"/dev/../etc/passwd", ""},     {"tty//S0", ""},
        {"tty\nS0", ""},
    };
    for (const auto& [name, path] : table) EXPECT_EQ(serialDevicePath(name), path) << name;
}

TEST(ProductText, CutAndConverted) {
    // Conversion stops at the first NUL. A lone surrogate becomes U+FFFD (EF BF BD), and a
    // surrogate pair becomes one four-byte sequence.
    EXPECT_EQ(productTextUtf8(u"Lumivexor"), "Lumivexor");
    EXPECT_EQ(productTextUtf8(std::u16string(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(productTextUtf8(u"Свет"), "Свет");
    EXPECT_EQ(productTextUtf8(u"\U0001F4A1x"), "\xF0\x9F\x92\xA1x");
    EXPECT_EQ(productTextUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    // 125 units of text at most; a pair never split.
    EXPECT_EQ(productTextUtf8(std::u16string(200, u'a')), std::string(125, 'a'));
    // 124 units plus a pair is 126 units. The pair would straddle the 125-unit limit, so it is
    // dropped whole and only the 124 letters remain.
    std::u16string edge(124, u'a');
    edge += u"\U0001F4A1";
    EXPECT_EQ(productTextUtf8(edge), std::string(124, 'a'));
}

// Strict UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const std::string& s) {
    // Each step decodes one sequence. The lead byte sets how many continuation bytes follow and
    // the payload bits, then the assembled code point is checked for overlong form, range and
    // surrogates.
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t c = b;
        if (b < 0x80) {
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07;
        } else {
            // Refused here: continuation bytes used as leads, C0 and C1, which could only start
            // overlong two-byte forms, and F5 upward.
            return false;
        }
        // Example: for "\xC3" alone, i 0 plus extra 1 reaches size 1, so reading on would pass the
        // end.
        if (i + static_cast<std::size_t>(extra) >= s.size() && extra > 0) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Three-byte values below 0x800 and four-byte values below 0x10000 are overlong, and
        // values above 0x10FFFF lie outside Unicode.
        if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) return false;
        // ED A0 80 decodes to 0xD800 and is refused here.
        if (c >= 0xD800 && c < 0xE000) return false;
        i += 1 + extra;
    }
    return true;
}

// Whatever a device reports, the text that reaches notices and the
// terminal is valid UTF-8.
TEST(ProductText, AlwaysValidUtf8) {
    // Seed 7 keeps the 2000 random strings the same on every run, so a failing round number can be
    // replayed.
    std::mt19937 rng(7);
    // Half the units come from this list of edge values around the UTF-8 length boundaries and the
    // surrogate range, plus NUL and control units. The other half are any 16-bit value. Lengths
    // run from 0 to 299, past the 125-unit cut.
    const char16_t interesting[] = {0, 0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00,
                                    0xDFFF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF, 0x0430, 0x1B, 0x0A};
    for (int round = 0; round < 2000; ++round) {
        std::u16string text(rng() % 300, u'a');
        for (auto& c : text) {
            c = rng() % 2 ? interesting[rng() % std::size(interesting)] : static_cast<char16_t>(rng() & 0xFFFF);
        }
        const std::string out = productTextUtf8(text);
        ASSERT_TRUE(validUtf8(out)) << round;
    }
    EXPECT_FALSE(validUtf8("\xED\xA0\x80"));  // the checker itself refuses a surrogate
    EXPECT_FALSE(validUtf8("\xC3"));
}

TEST(RemoteReport, KeyCodes) {
    // Byte 0 must be 1 and byte 1 holds the key code (0x14 gives 20). A zero code, another first
    // byte, or a report of only two bytes all give 255.
    const uint8_t press[9] = {1, 0x14, 3};
    const uint8_t release[9] = {1, 0, 0};
    const uint8_t other[9] = {2, 0x14, 3};
    EXPECT_EQ(remoteKeyFromReport(press, 9), 20);
    EXPECT_EQ(remoteKeyFromReport(release, 9), 255);
    EXPECT_EQ(remoteKeyFromReport(other, 9), 255);
    EXPECT_EQ(remoteKeyFromReport(press, 2), 255);
}

TEST(StatusText, JoinsAndPlurals) {
    // Only products whose slot is open are joined with '+', so "Gone" is left out. The count
    // argument, not the number of names, decides the plural.
    const std::array<std::string, 6> products{"Lumivexor", "LED Bar", "Gone", "", "", ""};
    const std::array<bool, 6> open{true, true, false, false, false, false};
    EXPECT_EQ(deviceStatusText(products, open, 2, "HID device connected", "English"),
              "Lumivexor+LED Bar HID device connected");
    // With a count of 2, the Belarusian text's final а becomes ы and the Russian text gets ы
    // appended. English is left as it is.
    EXPECT_EQ(deviceStatusText(products, open, 2, "Падключана HID прылада", "Беларуская"),
              "Lumivexor+LED Bar Падключана HID прылады");
    EXPECT_EQ(deviceStatusText(products, open, 2, "Подключено HID устройство", "Русский"),
              "Lumivexor+LED Bar Подключено HID устройствоы");
    // A count of 1 leaves the text unchanged.
    EXPECT_EQ(deviceStatusText(products, open, 1, "Подключено HID устройство", "Русский"),
              "Lumivexor+LED Bar Подключено HID устройство");
    // The language name must match in full: "Бел" leaves the text alone, while "Українська"
    // appends ы.
    EXPECT_EQ(pluralText("x", "Українська"), "xы");
    EXPECT_EQ(pluralText("x", "Бел"), "x");
}

}  // namespace
}  // namespace lv
