/*
 * Tests the pure helpers that read single effect script lines: speed, colour, colour steps, random
 * colour, level lines scaled by brightness, and hold times. Each helper maps a line or a pair of
 * numbers to a value, so the tests are tables with no file involved. The random colour test is the
 * exception: it passes its own random source, then restores the real one with
 * setEffectRandom(nullptr).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "effect_fixture.h"
#include "effects/player.h"
#include "effects/script_line.h"

namespace {

TEST(ScriptLine, Speed) {
    struct Case {
        const char* line;
        int32_t speed;
    };
    // Values above 16 clamp to 16, and negatives pass through. Leading blanks and tabs are skipped
    // and trailing text is ignored. Empty or non-numeric text reads 0, a $ prefix means hex, a %
    // prefix means binary ($0A is 10, %11 is 3), and overflow saturates at the int32 minimum.
    const Case cases[] = {
        {"speed=20", 16}, {"speed=16", 16}, {"speed=-5", -5}, {"speed= 12", 12}, {"speed=\t3 fast", 3},
        {"speed=", 0}, {"speed=x", 0}, {"speed=$0A", 10}, {"speed=%11", 3},
        {"speed=-99999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(lv::speedOfLine(c.line), c.speed) << c.line;
}

TEST(ScriptLine, Colour) {
    struct Case {
        const char* line;
        int colour;
    };
    // The result never exceeds 63. A value of 300 keeps its low 8 bits, 300 - 256 = 44, and -1
    // yields 63.
    const Case cases[] = {
        {"color=5", 5}, {"color=63", 63}, {"color=64", 63}, {"color=300", 44},  // low 8 bits of 300
        {"color=-1", 63}, {"color=$3F", 63}, {"color=%101", 5}, {"color=", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(lv::colourOfLine(c.line), c.colour) << c.line;
}

// Each result is fed back as the next call's colour, starting from 0, so the vector shows the
// whole sequence.
std::vector<int> steps(uint8_t (*step)(std::string_view, uint8_t), const char* line, int count) {
    std::vector<int> out;
    uint8_t colour = 0;
    for (int i = 0; i < count; ++i) out.push_back(colour = step(line, colour));
    return out;
}

TEST(ScriptLine, ColourStepsWrapWithinTheRange) {
    // Starting from 0, which lies outside 5..8, the first step lands on 5. Reversed bounds give
    // the same range.
    EXPECT_EQ(steps(lv::colourUp, "color+ from 05 to 08", 6), (std::vector<int>{5, 6, 7, 8, 5, 6}));
    EXPECT_EQ(steps(lv::colourUp, "color+ from 08 to 05", 5), (std::vector<int>{5, 6, 7, 8, 5}));
    // Stepping down starts at the upper bound 8 and wraps from 5 back to 8.
    EXPECT_EQ(steps(lv::colourDown, "color- from 05 to 08", 6), (std::vector<int>{8, 7, 6, 5, 8, 7}));
    // Signed byte comparisons: -5 (251) lies inside -5 .. 5.
    EXPECT_EQ(steps(lv::colourUp, "color+ from -5 to 05", 8), (std::vector<int>{1, 2, 3, 4, 5, 251, 252, 253}));
    // Starting from 0: 255 (-1), 254 (-2), then it wraps to the upper bound 2 and counts down
    // again.
    EXPECT_EQ(steps(lv::colourDown, "color- from -2 to 02", 6), (std::vector<int>{255, 254, 2, 1, 0, 255}));
    // Short or odd lines read missing numbers as 0.
    EXPECT_EQ(lv::colourUp("color+ from ", 0), 0);
    EXPECT_EQ(lv::colourUp("color+ from 7", 0), 7);  // both bounds read "7" / " 7"
}

int randomResult = 0;
// A negative randomResult makes the source return n itself, the largest draw over 0..n.
int fixedRandom(int n) { return randomResult < 0 ? n : randomResult; }

TEST(ScriptLine, RandomColourStaysWithinItsBounds) {
    const char* line = "random color from 40 to 10";
    randomResult = 0;
    // Draw 0 gives 10 and the largest draw gives 40, whichever order the bounds are written in.
    EXPECT_EQ(lv::randomColourOfLine(line, fixedRandom), 10);
    randomResult = -1;  // the largest draw
    EXPECT_EQ(lv::randomColourOfLine(line, fixedRandom), 40);
    EXPECT_EQ(lv::randomColourOfLine("random color from 10 to 40", fixedRandom), 40);

    lv::setEffectRandom(nullptr);  // the real source: uniform 0..n
    std::set<int> seen;
    // With 2000 draws over the 31 values 10..40, every value is expected to appear.
    for (int i = 0; i < 2000; ++i) seen.insert(lv::randomColourOfLine(line, lv::effectRandom));
    EXPECT_EQ(*seen.begin(), 10);
    EXPECT_EQ(*seen.rbegin(), 40);
    EXPECT_EQ(seen.size(), 31u);
}

TEST(ScriptLine, LevelLineTimesBrightnessRoundedHalfToEven) {
    // 254 × 0.5 = 127, and 127 × 0.5 = 63.5, which rounds to the even 64.
    const auto a = lv::levelsOfLine("254 127 000", 0.5f);
    EXPECT_EQ(a[0], 127);
    EXPECT_EQ(a[1], 64);  // 63.5
    EXPECT_EQ(a[2], 0);
    for (int k = 3; k < lv::levelEntries; ++k) EXPECT_EQ(a[k], 0) << k;  // missing fields

    // 62.5→62, 0.5→0, $FF 127.5→128, 999 gives 500 with no cap at 254, and 2.5→2. The field with
    // trailing letters reads 0.
    const auto b = lv::levelsOfLine("125 001 $FF 999 -20 2 5 %11xx", 0.5f);
    EXPECT_EQ((std::vector<int>(b.begin(), b.begin() + 8)), (std::vector<int>{62, 0, 128, 500, -10, 1, 2, 0}));

    const auto c = lv::levelsOfLine(lvtest::levelLine(200), 1.0f);
    for (int k = 0; k < lv::channelCount; ++k) EXPECT_EQ(c[k], 200);
    EXPECT_EQ(c[18], 0);
    // A NaN brightness yields 0.
    EXPECT_EQ(lv::levelsOfLine("254", NAN)[0], 0);
}

TEST(ScriptLine, HoldTime) {
    struct Case {
        float effectSpeed;
        int32_t speed;
        int ms;
    };
    // At speed 10 each unit of effectSpeed adds 56 ms to 168 (10 → 728, 24 → 1512). At speed 16
    // each unit adds 8 ms to 24, so 0.0625 gives 24.5 and 0.1875 gives 25.5, which round half to
    // even. Very negative speeds cap at maxHoldMs, and a negative or NaN effectSpeed gives 1 ms.
    const Case cases[] = {
        {10, 10, 728}, {0, 10, 168}, {24, 10, 1512}, {0, 16, 24}, {23, 16, 208}, {10, -5, 2288},
        {0.0625f, 16, 24},   // 24.5 -> 24
        {0.1875f, 16, 26},   // 25.5 -> 26
        {24, -100, lv::maxHoldMs}, {24, std::numeric_limits<int32_t>::min(), lv::maxHoldMs},
        {-10, 10, 1}, {NAN, 10, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(lv::holdTimeMs(c.effectSpeed, c.speed), c.ms) << c.effectSpeed << " " << c.speed;
}

}  // namespace
