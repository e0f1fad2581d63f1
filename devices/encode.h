// Pure encoders of the device link: the serial frame, the output curve, the
// on/off bit masks and the two HID report layouts.
#pragma once

#include <array>
#include <cstdint>

namespace lv {

constexpr int channelGroups = 3;
constexpr int serialFrameBytes = 20;
constexpr int levelReportBytes = 9;
constexpr int switchReportBytes = 2;

// A level clamped to what the devices take: 0..254 (0xFF is the frame marker).
inline uint8_t clampLevel(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 254 ? 254 : v); }

// The 20-byte serial frame: 0xFF, channels 1..18 clamped, the tail byte.
std::array<uint8_t, serialFrameBytes> serialFrame(const int32_t* levels18, uint8_t tail);

// The output curve: round(254 * pow(level / 254, expansion)), quotient and
// power in single precision, the product in double precision, halves to
// even. Levels are first clamped to 0..254: a negative level has no real
// power and a huge one would overflow, and every transport clamps to 0..254
// anyway.
int32_t curveLevel(int32_t level, float expansion);

// The on/off channel bits of the older USB devices, one byte per group, for
// both LED board types. A channel is on when its level >= threshold.
struct OnOffMasks {
    std::array<uint8_t, channelGroups> smd{};
    std::array<uint8_t, channelGroups> dip{};
};
OnOffMasks onOffMasks(const int32_t* levels18, int threshold);

// Where channel i (0-based) travels in each table: group and bit value.
struct ChannelBit {
    uint8_t group;
    uint8_t bit;
};
extern const std::array<ChannelBit, 18> smdBitTable;
extern const std::array<ChannelBit, 18> dipBitTable;

// The 9-byte level report of group g: 0, colour/mode byte, g, the group's
// six levels clamped to 0..254.
std::array<uint8_t, levelReportBytes> levelReport(uint8_t modeByte, int group, const int32_t* levels18);
// The 2-byte switch report of group g: 0, mask + 64 * g.
std::array<uint8_t, switchReportBytes> switchReport(uint8_t mask, int group);

}  // namespace lv
