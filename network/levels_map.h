// What a level set becomes on a network output: pixel colours of a strip,
// or the slots of a DMX universe.
//
// The levels are the 18 curved levels the serial frame carries (0..254).
// Pixels: the strip is cut into 18 runs of equal length (the remainder
// spread over the first runs), run k lit in channel k's colour scaled by
// level / 254; mirrored, the 18 runs go from the middle to both ends.
// Dimmers: 18 slots from the start address, level x 255 / 254 rounded.
// RGB: 18 fixtures of 3 slots from the start address, each in its channel's
// colour scaled by its level. Pixels go 170 to a universe, from slot 1.
#pragma once

#include <array>
#include <cstdint>

#include "network/output_line.h"

namespace lv::net {

using Levels = std::array<uint8_t, 18>;

// Levels as the serial frame sends them: each clamped to 0..254.
Levels clampLevels(const int32_t* levels);

// The run (0..17) of pixel p on a strip of n pixels; -1 for a pixel that
// belongs to no run (never, once n >= 18 or mirrored halves >= 18).
int runOfPixel(int p, int n, bool mirror);

// One colour component scaled by a level: round(component x level / 254).
uint8_t scaled(int component, int level);

// The strip's colours, 3 bytes (R, G, B) a pixel, into rgb[0 .. 3n).
void pixelColours(const Levels& levels, int n, bool mirror, uint8_t* rgb);

// The slots of universe number `index` (0 = the output's first universe) of
// a sACN, Art-Net or OLA output, into slots[0..512). Returns how many slots
// carry data (the rest are 0); 0 when the output has no such universe.
int universeSlots(const OutputSpec& spec, const Levels& levels, int index, uint8_t* slots);

// The bytes an output carries: slots [first, end) of its universe `index`
// (DDP: the bytes of its pixels, index 0). Where several outputs share one
// universe, each lays only these into it. Empty (0, 0) past its universes.
struct SlotRange {
    int first = 0;
    int end = 0;
};
SlotRange slotRange(const OutputSpec& spec, int index);

// How many of the 18 runs a strip of pixels shows on all of it (18 for
// dimmers and rgb): fewer when the strip (mirrored: its shorter half) has
// fewer than 18 pixels; runs past these stay dark.
int runsShown(const OutputSpec& spec);

}  // namespace lv::net
