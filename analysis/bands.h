// Band sets and band layouts: the spectrum reduced to 18 band peaks.
#pragma once

#include <span>

#include "analysis/analysis_types.h"

namespace lv {

enum class BandLayout { Mono18, Stereo9, Trio6, Split6 };

// Transform entries of one band, both ends included (entry k + 1 stands for
// k * 44100 / 1024 Hz).
struct Band {
    int first;
    int last;
};

std::span<const Band> bands18();
std::span<const Band> bands9();
std::span<const Band> bands6();

// The layout a display mode uses (modes outside 0..29 use Mono18).
BandLayout layoutOf(int mode);

// Fills slots 0..17 with the band peaks of the two spectra in the layout:
// the largest magnitude sqrt(re^2 + im^2) in each band, per channel or over
// both channels. Slot 18 is left as it is. Reads entries 2..512 only.
void findBandPeaks(BandLayout layout, const BinArray& left, const BinArray& right, BandPeaks& slots);

}  // namespace lv
