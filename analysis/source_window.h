// The window of decoded file frames that the file back end's rate
// conversion reads from, and how the read position moves through it.
#pragma once

#include <cstdint>

namespace lv {

// Where the window stands after output frames were made up to `position`
// (a fractional frame index into the window).
struct SourceAdvance {
    int64_t drop = 0;        // whole frames at the window's front no later output frame needs
    double position = 0.0;   // the position counted from the window's new front
};

// For a window of `available` frames: the frames wholly behind `position`
// go (never more than the window holds). Once the file has ended (`ended`)
// nothing past the window will come, and every frame there reads as
// silence, so the position stops at the window's end instead of running on
// for as long as the input stays silent.
SourceAdvance advanceSource(double position, int64_t available, bool ended);

}  // namespace lv
