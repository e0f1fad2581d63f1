/*
 * Reduces two spectra to 18 band peaks. The magnitudes of entries 2..512 are computed for each
 * channel, and each layout then places per-band maxima from one of three band tables into slots
 * 0..17.
 */
#include "analysis/bands.h"

#include <algorithm>
#include <cmath>

namespace lv {

namespace {

// The bands cover entries 2..512 with no gaps or overlaps and grow wider toward the top, so the
// last band alone spans 169..512.
constexpr Band table18[] = {
    {2, 2},     {3, 3},     {4, 4},     {5, 5},     {6, 6},     {7, 8},
    {9, 11},    {12, 15},   {16, 20},   {21, 25},   {26, 34},   {35, 44},
    {45, 57},   {58, 75},   {76, 101},  {102, 131}, {132, 168}, {169, 512},
};
// Each band joins two neighbouring bands of table18; for example, {6, 8} covers {6, 6} and {7, 8}.
constexpr Band table9[] = {
    {2, 3}, {4, 5}, {6, 8}, {9, 15}, {16, 25}, {26, 44}, {45, 75}, {76, 131}, {132, 512},
};
constexpr Band table6[] = {
    {2, 4}, {5, 8}, {9, 20}, {21, 44}, {45, 101}, {102, 512},
};

constexpr int firstEntry = 2;
constexpr int lastEntry = 512;

// Magnitudes of entries 2..512, index = entry.
using Magnitudes = std::array<float, lastEntry + 1>;

// Entries 0 and 1 of out are never written, so only 2..512 may be read.
void magnitudes(const BinArray& bins, Magnitudes& out) {
    for (int k = firstEntry; k <= lastEntry; ++k) out[k] = std::sqrt(bins[k].re * bins[k].re + bins[k].im * bins[k].im);
}

// Starting at 0 is enough because magnitudes are never negative, so a silent band yields 0.
float peak(const Magnitudes& m, const Band& b) {
    float p = 0.0f;
    for (int k = b.first; k <= b.last; ++k)
        if (m[k] > p) p = m[k];
    return p;
}

}  // namespace

std::span<const Band> bands18() { return table18; }
std::span<const Band> bands9() { return table9; }
std::span<const Band> bands6() { return table6; }

// Modes 0..3, 12..15 and 28 upward fall through to Mono18.
BandLayout layoutOf(int mode) {
    if (mode >= 4 && mode <= 11) return BandLayout::Stereo9;
    if (mode >= 16 && mode <= 23) return BandLayout::Trio6;
    if (mode >= 24 && mode <= 27) return BandLayout::Split6;
    return BandLayout::Mono18;
}

void findBandPeaks(BandLayout layout, const BinArray& left, const BinArray& right, BandPeaks& slots) {
    Magnitudes l, r;
    magnitudes(left, l);
    magnitudes(right, r);
    switch (layout) {
    case BandLayout::Mono18:
        for (int b = 0; b < 18; ++b) slots[b] = std::max(peak(l, table18[b]), peak(r, table18[b]));
        break;
    case BandLayout::Stereo9:
        for (int b = 0; b < 9; ++b) {
            slots[b] = peak(l, table9[b]);
            slots[9 + b] = peak(r, table9[b]);
        }
        break;
    case BandLayout::Trio6:
        for (int b = 0; b < 6; ++b) {
            slots[b] = std::max(peak(l, table6[b]), peak(r, table6[b]));
            // The same six combined peaks are repeated in slots 0..5, 6..11 and 12..17.
            slots[6 + b] = slots[b];
            slots[12 + b] = slots[b];
        }
        break;
    // Left peaks go in 0..5 and right peaks in 12..17, with the louder of the two for each band in
    // 6..11.
    case BandLayout::Split6:
        for (int b = 0; b < 6; ++b) {
            slots[b] = peak(l, table6[b]);
            slots[12 + b] = peak(r, table6[b]);
            slots[6 + b] = std::max(slots[b], slots[12 + b]);
        }
        break;
    }
}

}  // namespace lv
