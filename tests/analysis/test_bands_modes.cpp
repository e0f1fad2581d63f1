// Band peaks per layout, channel gains per mode, running displays and the
// published order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/bands.h"
#include "analysis/fourier.h"
#include "analysis/modes.h"

namespace {

using namespace lv;

// Spectra of a sine at frequency index 100 (entry 101, 4306.6 Hz) in the
// left channel only.
struct LeftSine {
    BinArray left{}, right{};
    LeftSine() {
        // Samples go in entries 1..1024, one above their time index, which is why frequency index
        // 100 sits at entry 101.
        for (int t = 0; t < 1024; ++t) left[t + 1].re = float(std::lround(20000.0 * std::sin(2 * std::numbers::pi * 100 * t / 1024)));
        // prepareFourier(10) sets up 2^10 = 1024 points; the right channel stays silent.
        prepareFourier(10);
        fourierTransform(left.data(), 0);
        fourierTransform(right.data(), 0);
    }
};

TEST(BandPeaks, SineAtEntry101LandsInTheLayoutsSlots) {
    const LeftSine sine;
    struct Case {
        int mode;
        std::vector<int> lit;   // slots holding the sine; all others stay 0
    };
    const Case cases[] = {
        {0, {14}},          // Mono18: band 76..101
        {4, {7}},           // Stereo9: left band 76..131, right slot 16 stays 0
        {16, {4, 10, 16}},  // Trio6: three identical groups
        {24, {4, 10}},      // Split6: left slot 4 and the larger-of slot 10
    };
    for (const Case& c : cases) {
        BandPeaks slots{};
        findBandPeaks(layoutOf(c.mode), sine.left, sine.right, slots);
        for (int s = 0; s < channelCount; ++s) {
            const bool lit = std::find(c.lit.begin(), c.lit.end(), s) != c.lit.end();
            // 10000 is half the amplitude of 20000 and is the value expected in each lit slot;
            // every other slot must stay under 1.
            if (lit)
                EXPECT_NEAR(slots[s], 10000.0f, 1.0f) << "mode " << c.mode << " slot " << s;
            else
                EXPECT_LT(slots[s], 1.0f) << "mode " << c.mode << " slot " << s;
        }
        EXPECT_EQ(slots[18], 0.0f) << "block maximum is not the band step's";
    }
}

TEST(BandPeaks, OnlyEntries2To512CountAndPeaksAreMaxima) {
    BinArray left{}, right{};
    // Entry 1, entry 513 and an entry above 513 lie outside every band, so all 18 slots must stay
    // 0 in every layout.
    left[1] = {30000, 0};        // constant component
    left[513] = {30000, 0};      // Nyquist
    right[1000] = {0, 30000};    // mirrored half
    BandPeaks slots{};
    for (int mode : {0, 4, 16, 24}) {
        findBandPeaks(layoutOf(mode), left, right, slots);
        for (int s = 0; s < channelCount; ++s) EXPECT_EQ(slots[s], 0.0f) << mode << "/" << s;
    }
    // The band's largest magnitude over both channels, not a sum.
    left[2] = {3, 4};
    right[2] = {6, 8};
    left[512] = {0, -7};
    right[170] = {5, 0};
    // Mono18 takes both channels together: entry 2 goes into slot 0, and the magnitude 7 of entry
    // 512 goes into slot 17.
    findBandPeaks(BandLayout::Mono18, left, right, slots);
    EXPECT_EQ(slots[0], 10.0f);
    EXPECT_EQ(slots[17], 7.0f);
    // Stereo9 gives the left channel slots 0..8 and the right channel slots 9..17. Left entry 2
    // gives 5 and right entry 2 gives 10. Left entry 512 lands in slot 8 and right entry 170 in
    // slot 17.
    findBandPeaks(BandLayout::Stereo9, left, right, slots);
    EXPECT_EQ(slots[0], 5.0f);
    EXPECT_EQ(slots[9], 10.0f);
    EXPECT_EQ(slots[8], 7.0f);
    EXPECT_EQ(slots[17], 5.0f);
}

TEST(BandPeaks, BandSetsCoverEntries2To512AndShareBoundaries) {
    auto starts18 = std::vector<int>{};
    for (const Band& b : bands18()) starts18.push_back(b.first);
    // Each band set must start at entry 2, leave no gap or overlap, and end at 512. Every band
    // must begin at a boundary the 18-band set also has.
    for (auto set : {bands18(), bands9(), bands6()}) {
        int next = 2;
        for (const Band& b : set) {
            EXPECT_EQ(b.first, next);
            EXPECT_GE(b.last, b.first);
            EXPECT_NE(std::find(starts18.begin(), starts18.end(), b.first), starts18.end());
            next = b.last + 1;
        }
        EXPECT_EQ(next, 513);
    }
}

TEST(Gains, EachSlotUsesTheGainOfItsPositionAfterReversal) {
    struct Case {
        int mode, slot, gain;
    };
    const Case cases[] = {
        {0, 5, 5},   {1, 0, 17},  {3, 17, 0},  {2, 4, 4},   {5, 0, 8},   {5, 9, 17},
        {6, 2, 6},   {6, 9, 9},   {7, 3, 3},   {7, 10, 16}, {8, 3, 3},   {12, 0, 0},
        {16, 7, 7},  {17, 12, 17}, {17, 0, 0}, {18, 6, 11}, {19, 13, 16}, {20, 0, 5},
        {20, 11, 6}, {21, 12, 12}, {22, 7, 7}, {22, 17, 12}, {23, 1, 4}, {24, 0, 0},
        {29, 17, 17},
    };
    // gains[i] = i + 1 tags each position, so a slot's result minus 1 names the gain position it
    // used; mode 1 slot 0 reads 18, which is position 17.
    std::array<float, levelEntries> gains{};
    for (int i = 0; i < channelCount; ++i) gains[i] = float(i + 1);
    for (const Case& c : cases) {
        BandPeaks slots{};
        // Every slot starts at 1, so it ends as exactly its gain.
        slots.fill(1.0f);
        applyGains(c.mode, gains, slots);
        EXPECT_EQ(slots[c.slot], float(c.gain + 1)) << "mode " << c.mode << " slot " << c.slot;
    }
}

// Channel pattern: '.' = 0, 'F' = full level, 'T' = tail level, a digit d =
// the level 10 * d left as it was.
std::string pattern(const ChannelLevels& out, DisplayLevels d) {
    std::string s;
    for (int i = 0; i < channelCount; ++i) {
        const int v = out[i];
        // Full and tail are tested before the digit rule, so a kept level equal to tail reads as
        // T; any other value gives '?'.
        s += v == 0 ? '.' : v == d.full ? 'F' : v == d.tail ? 'T' : (v % 10 == 0 && v < 100) ? char('0' + v / 10) : '?';
    }
    return s;
}

TEST(RunningDisplays, BarsAndSpots) {
    struct Case {
        int mode;
        std::vector<std::pair<int, int>> levels;   // (entry, level) before the layout
        const char* want;
    };
    const Case cases[] = {
        {8, {{3, 0}, {12, 254}}, ".........FFFFFFFFT"},
        {8, {{5, 254}}, "TFFFFFFFF........."},
        {8, {{5, 400}}, "TFFFFFFFF........."},   // above the scale: kept inside
        {10, {{0, 254}, {17, 60}}, "TFT......FT......."},
        {9, {{2, 254}, {10, 24}}, "FFFFFFFFF........."},
        {9, {{2, 100}, {10, 100}}, "FFFT..........TFFF"},
        {11, {{2, 100}, {10, 100}}, ".TFT..........TFT."},
        {12, {{7, 247}}, "FFFFFFFFFFFFFFFFFF"},
        {12, {{7, 12}}, ".................."},
        {13, {{7, 247}}, "FFFFFFFFFFFFFFFFFF"},
        {13, {{7, 39}}, "...............TFF"},
        {14, {{7, 39}}, "TFT..............."},
        {15, {{7, 39}}, "...............TFT"},
        {26, {{1, 84}, {7, 30}, {9, 50}}, "....TT.3.5........"},
        {27, {{1, 84}, {13, 130}}, "TT.............TTT"},
        {24, {{1, 84}, {13, 130}}, "....T.........T..."},
        {25, {{1, 84}, {13, 254}}, ".T..........T....."},
        {28, {{9, 100}}, ".F.....F.....F...."},
        {29, {{9, 100}}, "....F.....F.....F."},
        {28, {{9, 41}}, ".................."},
    };
    // Full is 200 and tail is 70. Neither equals 30 or 50, the levels the cases expect to keep as
    // digits.
    const DisplayLevels d{200, 70};
    for (const Case& c : cases) {
        ChannelLevels out{};
        // Levels are placed by entry before layoutChannels moves them into the mode's channels.
        for (auto [entry, level] : c.levels) out[entry] = level;
        layoutChannels(c.mode, out, d);
        EXPECT_EQ(pattern(out, d), c.want) << "mode " << c.mode;
        // Entry 18, past the 18 channels, must stay 0 in every mode.
        EXPECT_EQ(out[18], 0);
    }
}

TEST(RunningDisplays, LevelsModesReverseTheirGroups) {
    ChannelLevels ramp{};
    // A ramp of 1..18 shows where each channel moved by its value.
    for (int i = 0; i < channelCount; ++i) ramp[i] = i + 1;
    struct Case {
        int mode;
        std::vector<int> want;
    };
    // Mode 0 keeps the order and 1 reverses all 18. Mode 5 reverses each half of 9, and 7 only the
    // second half. Mode 18 reverses the middle group of 6, and 22 the first and last groups.
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {1, {18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {5, {9, 8, 7, 6, 5, 4, 3, 2, 1, 18, 17, 16, 15, 14, 13, 12, 11, 10}},
        {7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 17, 16, 15, 14, 13, 12, 11, 10}},
        {18, {1, 2, 3, 4, 5, 6, 12, 11, 10, 9, 8, 7, 13, 14, 15, 16, 17, 18}},
        {22, {6, 5, 4, 3, 2, 1, 7, 8, 9, 10, 11, 12, 18, 17, 16, 15, 14, 13}},
    };
    for (const Case& c : cases) {
        ChannelLevels out = ramp;
        // Default display levels are used, since only the order of values is checked here.
        layoutChannels(c.mode, out, {});
        EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 18), c.want) << "mode " << c.mode;
    }
}

TEST(PublishedOrder, ColourInterleaveInModes2And3Only) {
    ChannelLevels out{};
    for (int i = 0; i < channelCount; ++i) out[i] = 100 + i;
    for (int mode : {2, 3}) {
        // The checked positions fit channel i going to (i % 3) * 6 + i / 3: channel 4 goes to 7,
        // and channel 17 stays at 17.
        const ChannelLevels order = publishedOrder(mode, out, false);
        EXPECT_EQ(order[7], 104) << "slot 4 is channel 8";
        EXPECT_EQ(order[0], 100);
        EXPECT_EQ(order[6], 101);
        EXPECT_EQ(order[12], 102);
        EXPECT_EQ(order[1], 103);
        EXPECT_EQ(order[17], 117);
        EXPECT_EQ(order[18], 0);
    }
    // With pause set, modes 2 and 3 publish the plain order, as modes 0 and 1 always do.
    for (auto [mode, pause] : {std::pair{2, true}, {0, false}, {1, false}, {3, true}}) {
        const ChannelLevels order = publishedOrder(mode, out, pause);
        for (int i = 0; i < channelCount; ++i) EXPECT_EQ(order[i], 100 + i) << mode;
    }
}

}  // namespace
