/*
 * Encodes 18 channel levels for the light devices: a 20-byte serial frame, a 9-byte level report
 * per group of six channels, and a 2-byte switch report per group. onOffMasks turns the levels
 * into one bit byte per group, for each of two board tables. curveLevel maps a level through a
 * power curve. Nothing here keeps state, and levels18 must point to 18 values.
 */
#include "devices/encode.h"

#include <cmath>

namespace lv {

// Each table puts six channels in each of the 3 groups, with bits 1 to 32 each used once. So a
// group byte uses only its low 6 bits, the 0x3F that switchReport keeps.
const std::array<ChannelBit, 18> smdBitTable{{
    {2, 2}, {2, 1}, {0, 2}, {0, 1}, {0, 4}, {0, 8}, {0, 16}, {0, 32}, {1, 4},
    {1, 16}, {1, 1}, {1, 2}, {1, 8}, {1, 32}, {2, 32}, {2, 16}, {2, 8}, {2, 4},
}};

const std::array<ChannelBit, 18> dipBitTable{{
    {2, 1}, {2, 2}, {2, 4}, {0, 2}, {0, 1}, {0, 4}, {0, 8}, {0, 16}, {0, 32},
    {1, 32}, {1, 4}, {1, 16}, {1, 1}, {1, 2}, {1, 8}, {2, 8}, {2, 16}, {2, 32},
}};

std::array<uint8_t, serialFrameBytes> serialFrame(const int32_t* levels18, uint8_t tail) {
    std::array<uint8_t, serialFrameBytes> f{};
    f[0] = 0xFF;
    for (int i = 0; i < 18; ++i) f[1 + i] = clampLevel(levels18[i]);
    f[19] = tail;
    return f;
}

int32_t curveLevel(int32_t level, float expansion) {
    const int32_t v = level < 0 ? 0 : level > 254 ? 254 : level;
    const float q = static_cast<float>(v) / 254.0f;
    const float p = std::pow(q, expansion);
    // Example: level 127 with expansion 2 gives q 0.5, p 0.25 and 254 * 0.25 = 63.5. With ties to
    // even this rounds to 64.
    const double r = std::nearbyint(254.0 * static_cast<double>(p));
    // pow of 0..1 stays in 0..1 for any finite exponent; guard odd ones.
    if (!(r >= 0.0)) return 0;
    return r > 254.0 ? 254 : static_cast<int32_t>(r);
}

OnOffMasks onOffMasks(const int32_t* levels18, int threshold) {
    OnOffMasks m;
    for (int i = 0; i < 18; ++i) {
        if (levels18[i] < threshold) continue;
        m.smd[smdBitTable[i].group] |= smdBitTable[i].bit;
        m.dip[dipBitTable[i].group] |= dipBitTable[i].bit;
    }
    return m;
}

std::array<uint8_t, levelReportBytes> levelReport(uint8_t modeByte, int group, const int32_t* levels18) {
    std::array<uint8_t, levelReportBytes> r{};
    r[1] = modeByte;
    r[2] = static_cast<uint8_t>(group);
    // Group g sends channels 6g to 6g+5. Byte 0 stays 0, and group must be 0..2 to stay inside the
    // 18 levels.
    for (int k = 0; k < 6; ++k) r[3 + k] = clampLevel(levels18[6 * group + k]);
    return r;
}

std::array<uint8_t, switchReportBytes> switchReport(uint8_t mask, int group) {
    // Example: mask 0x2A for group 2 gives 42 + 128 = 170. Bits above the sixth are dropped first.
    return {0, static_cast<uint8_t>((mask & 0x3F) + 64 * group)};
}

}  // namespace lv
