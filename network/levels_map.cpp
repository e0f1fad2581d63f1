#include "network/levels_map.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/state.h"

namespace lv::net {

Levels clampLevels(const int32_t* levels) {
    Levels out{};
    for (int k = 0; k < 18; ++k) out[k] = static_cast<uint8_t>(std::clamp(levels[k], 0, 254));
    return out;
}

namespace {

// Run of position i on a stretch of n pixels cut into 18 runs, the first
// n % 18 runs one pixel longer.
int runOn(int i, int n) {
    const int base = n / 18;
    const int rem = n % 18;
    const int longPart = rem * (base + 1);
    if (i < longPart) return i / (base + 1);
    if (base == 0) return -1;
    return rem + (i - longPart) / base;
}

}  // namespace

int runOfPixel(int p, int n, bool mirror) {
    if (p < 0 || p >= n) return -1;
    if (!mirror) return runOn(p, n);
    const int left = n / 2;        // pixels 0 .. left-1, run 1 nearest the middle
    const int right = n - left;    // pixels left .. n-1
    if (p >= left) return runOn(p - left, right);
    return runOn(left - 1 - p, left);
}

uint8_t scaled(int component, int level) {
    return static_cast<uint8_t>((component * level + 127) / 254);
}

namespace {

using RunColours = std::array<std::array<uint8_t, 3>, 18>;

// Lays the 18 runs of a stretch of `count` pixels from `first` on, one pixel
// after the other (step 1) or towards the start (step -1), as runOn cuts it.
void fillStretch(const RunColours& colour, int count, uint8_t* first, int step) {
    const int base = count / 18;
    const int rem = count % 18;
    uint8_t* px = first;
    for (int k = 0; k < 18; ++k) {
        const int length = base + (k < rem ? 1 : 0);
        for (int i = 0; i < length; ++i, px += 3 * step) std::memcpy(px, colour[static_cast<size_t>(k)].data(), 3);
    }
}

}  // namespace

void pixelColours(const Levels& levels, int n, bool mirror, uint8_t* rgb) {
    if (n <= 0) return;
    RunColours colour;
    for (int k = 0; k < 18; ++k)
        colour[static_cast<size_t>(k)] = {scaled(channelRed[k], levels[k]), scaled(channelGreen[k], levels[k]),
                                          scaled(channelBlue[k], levels[k])};
    if (!mirror) {
        fillStretch(colour, n, rgb, 1);
        return;
    }
    const int left = n / 2;   // pixels 0 .. left-1, run 1 nearest the middle
    fillStretch(colour, n - left, rgb + 3 * left, 1);
    if (left > 0) fillStretch(colour, left, rgb + 3 * (left - 1), -1);
}

int universeSlots(const OutputSpec& s, const Levels& levels, int index, uint8_t* slots) {
    std::memset(slots, 0, 512);
    if (index < 0 || index >= universeCount(s)) return 0;
    switch (s.mode) {
    case OutputMode::dimmers:
        for (int k = 0; k < 18; ++k) slots[s.start - 1 + k] = static_cast<uint8_t>((levels[k] * 255 + 127) / 254);
        return s.start - 1 + 18;
    case OutputMode::rgb:
        for (int k = 0; k < 18; ++k) {
            uint8_t* f = slots + s.start - 1 + 3 * k;
            f[0] = scaled(channelRed[k], levels[k]);
            f[1] = scaled(channelGreen[k], levels[k]);
            f[2] = scaled(channelBlue[k], levels[k]);
        }
        return s.start - 1 + 54;
    case OutputMode::pixels: {
        const int first = index * pixelsPerUniverse;
        const int count = std::min(pixelsPerUniverse, s.pixels - first);
        for (int i = 0; i < count; ++i) {
            const int p = first + i;
            const int k = runOfPixel(p, s.pixels, s.mirror);
            if (k < 0) continue;
            slots[3 * i] = scaled(channelRed[k], levels[k]);
            slots[3 * i + 1] = scaled(channelGreen[k], levels[k]);
            slots[3 * i + 2] = scaled(channelBlue[k], levels[k]);
        }
        return 3 * count;
    }
    }
    return 0;
}

SlotRange slotRange(const OutputSpec& s, int index) {
    if (s.kind == OutputKind::ddp) return index == 0 ? SlotRange{0, 3 * s.pixels} : SlotRange{};
    if (index < 0 || index >= universeCount(s)) return {};
    switch (s.mode) {
    case OutputMode::dimmers: return {s.start - 1, s.start - 1 + 18};
    case OutputMode::rgb: return {s.start - 1, s.start - 1 + 54};
    case OutputMode::pixels:
        return {0, 3 * std::min(pixelsPerUniverse, s.pixels - index * pixelsPerUniverse)};
    }
    return {};
}

int runsShown(const OutputSpec& s) {
    if (s.mode != OutputMode::pixels) return 18;
    // Mirrored, both halves must hold every run: the shorter is the left one.
    return std::min(18, s.mirror ? std::max(1, s.pixels / 2) : s.pixels);
}

}  // namespace lv::net
