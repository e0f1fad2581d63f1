// Control-panel parameters and knob arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "app/knob_math.h"
#include "app/parameters.h"
#include "app/state.h"

namespace lv {
namespace {

// One row of the slider table: a gadget number, the position its slider is set to, and the
// parameter value that position must give, within 1e-3.
struct SliderCase {
    int gadget;
    int position;
    double expected;
};

// Maps each slider gadget from 20 to 33 to the global it drives, so a table row can name the
// parameter by gadget number. Any other number gives NaN, which fails every EXPECT_NEAR instead of
// matching by chance.
double parameterOf(int gadget) {
    switch (gadget) {
        case 20: return agcSpeed;
        case 21: return fallSpeed;
        case 22: return compressionLevel;
        case 23: return effectDelay;
        case 24: return effectRepeats;
        case 25: return pauseLevel;
        case 26: return backgroundDelay;
        case 27: return backgroundRise;
        case 28: return backgroundBrightness;
        case 29: return backgroundColour;
        case 30: return keyRepeatInterval;
        case 31: return onOffThreshold;
        case 32: return tailBrightness;
        case 33: return expansion;
    }
    return NAN;
}

TEST(Parameters, SliderFormulasOverTheirRange) {
    // Most rows check the two ends of the 0..63 range. Some rows catch a step instead: slider 29
    // gives 0 at 9 and 1 at 10, and slider 24 gives 63 at 62 and 64 at 63.
    const SliderCase cases[] = {
        {20, 0, 0.02},  {20, 63, 1.28},   {21, 0, 1.0},    {21, 63, 42.0195}, {22, 0, 1.0},
        {22, 63, 0.1181}, {23, 0, 2.5},   {23, 63, 19.9995}, {24, 62, 63},    {24, 63, 64},
        {25, 63, 505},  {26, 63, 2.50025}, {27, 63, 1.9955}, {28, 0, 1},      {28, 63, 254},
        {29, 9, 0},     {29, 10, 1},      {29, 63, 6},     {30, 0, 627},      {30, 63, 60},
        {31, 0, 3},     {31, 63, 251},    {32, 63, 255},   {33, 63, 4.9375},
    };
    for (const auto& c : cases) {
        // State is reset for each row, so a value left by the previous row cannot pass for this
        // row's result.
        resetState();
        // paramSliderPos is indexed from firstParamSlider, so the gadget number is shifted before
        // storing.
        paramSliderPos[c.gadget - firstParamSlider] = c.position;
        recomputeSliderParameter(c.gadget);
        EXPECT_NEAR(parameterOf(c.gadget), c.expected, 1e-3) << "slider " << c.gadget << " at " << c.position;
    }
}

// Every slider sits at 63, but only slider 25 is recomputed. agcSpeed and effectRepeats must keep
// their reset values (0.02 and 1), not their position-63 values (1.28 and 64).
TEST(Parameters, OneSliderChangesOnlyItsOwnParameter) {
    resetState();
    paramSliderPos.fill(63);
    recomputeSliderParameter(25);
    EXPECT_EQ(pauseLevel, 505.0f);
    EXPECT_EQ(agcSpeed, 0.02f);
    EXPECT_EQ(effectRepeats, 1);
}

// The four points fit a gain of 16^((33 − p) / 32). Position 33 gives 1, position 1 gives 16, and
// position 32 gives 16^(1/32), which is 2^(1/8).
TEST(Parameters, ChannelGains) {
    EXPECT_FLOAT_EQ(channelGainFor(33), 1.0f);
    EXPECT_FLOAT_EQ(channelGainFor(1), 16.0f);
    EXPECT_NEAR(channelGainFor(32), std::pow(2.0, 1.0 / 8.0), 1e-6);
    EXPECT_NEAR(channelGainFor(64), std::pow(16.0, -31.0 / 32.0), 1e-6);
}

TEST(Parameters, ModeSliderStrings) {
    resetState();
    currentMode = 5;
    // Fields are read as leading digits. An empty or non-numeric field becomes 0, -900 is out of
    // range and becomes 0, and the absent 18th field is 0. A position of 0 gives a gain of
    // 16^(33/32).
    modeSliderPositions[5] = "1,33,12abc,,x,64,7,7,7,7,7,7,7,7,7,7,-900";  // 17 fields
    loadModeSliders();
    EXPECT_EQ(channelSliderPos[0], 1);
    EXPECT_FLOAT_EQ(channelGain[0], 16.0f);
    EXPECT_EQ(channelSliderPos[1], 33);
    EXPECT_EQ(channelSliderPos[2], 12);   // digits followed by letters
    EXPECT_EQ(channelSliderPos[3], 0);    // empty field
    EXPECT_EQ(channelSliderPos[4], 0);    // not a number
    EXPECT_EQ(channelSliderPos[16], 0);   // far out of range: no runaway gain
    EXPECT_EQ(channelSliderPos[17], 0);   // missing 18th field
    EXPECT_TRUE(std::isfinite(channelGain[16].load()));
    EXPECT_NEAR(channelGain[17], std::pow(16.0, 33.0 / 32.0), 1e-4);

    // Only the current mode's string is rewritten from the parsed positions, now with all 18
    // fields. Mode 4 keeps the reset default of 32 for every channel.
    storeModeSliders();
    EXPECT_EQ(modeSliderPositions[5], "1,33,12,0,0,64,7,7,7,7,7,7,7,7,7,7,0,0");
    EXPECT_EQ(modeSliderPositions[4], "32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32");

    // Resets the current mode's string to all 32s and sets every channel gain to
    // channelGainFor(32).
    resetChannelSliders();
    EXPECT_EQ(modeSliderPositions[5], "32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32");
    for (int k = 0; k < channelCount; ++k) EXPECT_FLOAT_EQ(channelGain[k], channelGainFor(32));
}

TEST(KnobMath, ValuesAtTheTableAngles) {
    struct Row {
        float angle;
        int left;
        int right;
    };
    // The angles run from 170 (lowest value) through 180, 270, 0 and 90 to 100 (highest value).
    // Angles near 0, such as 358.9, 360 and 1, all give the middle values 17 and 42.
    const Row rows[] = {{170, 1, 0},   {180, 2, 3},  {270, 9, 22}, {358.9f, 17, 42},
                        {0, 17, 42},   {45, 20, 52}, {90, 24, 62}, {100, 25, 64},
                        {360, 17, 42}, {1, 17, 42}};
    for (const auto& r : rows) {
        EXPECT_EQ(knobValue(r.angle, leftKnobMin, leftKnobMax), r.left) << r.angle;
        EXPECT_EQ(knobValue(r.angle, rightKnobMin, rightKnobMax), r.right) << r.angle;
    }
}

TEST(KnobMath, WrapAndDeadZone) {
    // The period is max minus min, 359, not 360. Example: -136 + 359 = 223, and 725 − 2·359 = 7
    // even with the bounds swapped.
    EXPECT_FLOAT_EQ(wrapAngle(-136, 0, 359), 223);
    EXPECT_FLOAT_EQ(wrapAngle(359, 0, 359), 0);
    EXPECT_FLOAT_EQ(wrapAngle(5, 7, 7), 7);
    EXPECT_FLOAT_EQ(wrapAngle(725, 359, 0), 7);   // bounds in either order
    // Angles strictly between 100 and 170 snap to the end nearer the previous angle: 180 gives 170
    // and 95 gives 100. The ends themselves stay where they are.
    EXPECT_FLOAT_EQ(applyDeadZone(150, 180), 170);
    EXPECT_FLOAT_EQ(applyDeadZone(150, 95), 100);
    EXPECT_FLOAT_EQ(applyDeadZone(100, 180), 100);
    EXPECT_FLOAT_EQ(applyDeadZone(170, 95), 170);
    EXPECT_EQ(mapRange(0, 0, 359, -2, 28), -2);
    EXPECT_EQ(mapRange(359, 0, 359, -2, 28), 28);
}

TEST(KnobMath, DragFollowsThePointer) {
    const int cx = 62, cy = 142;   // knob 10's centre
    // The pointer's screen direction is shifted by 43 degrees: left (180) gives 223, up (270)
    // gives 313, right (0) gives 43.
    EXPECT_FLOAT_EQ(knobDragAngle(cx - 30, cy, cx, cy, 180), 223);   // left
    const float above = knobDragAngle(cx, cy - 30, cx, cy, 180);
    EXPECT_NEAR(above, 313, 1e-3);
    // 313 degrees lies between the table's 270 (9) and 358.9 (17), giving 13.
    EXPECT_EQ(knobValue(above, leftKnobMin, leftKnobMax), 13);
    EXPECT_NEAR(knobDragAngle(cx + 30, cy, cx, cy, 180), 43, 1e-3);   // right
    // Straight below lies in the dead zone: from the right it stops at 100,
    // from the left at 170.
    EXPECT_FLOAT_EQ(knobDragAngle(cx, cy + 30, cx, cy, 90), 100);
    // Straight below is 90 + 43 = 133, which is inside the dead zone, so the previous angle
    // decides the end. A pointer at the centre has no direction and keeps the previous angle.
    EXPECT_FLOAT_EQ(knobDragAngle(cx, cy + 30, cx, cy, 200), 170);
    EXPECT_FLOAT_EQ(knobDragAngle(cx, cy, cx, cy, 222), 222);   // at the centre
}

TEST(KnobMath, DotPositions) {
    EXPECT_EQ(dotRadius(88), 20);
    struct Row {
        float angle;
        int x;
        int y;
    };
    // The four right angles land on the corners of a square 20 px each way from the centre (62,
    // 142). For example, angle 0 gives (62 + 20, 142 − 20).
    const Row rows[] = {{170, 46, 165}, {180, 42, 162}, {270, 42, 122},
                        {0, 82, 122},   {90, 82, 162},  {100, 78, 165}};
    for (const auto& r : rows) {
        const Point p = dotCentre(r.angle, 62, 142, 20);
        EXPECT_EQ(p.x, r.x) << r.angle;
        EXPECT_EQ(p.y, r.y) << r.angle;
    }
}

// By the knob table, 100 gives knob values 25 and 64, and 170 gives 1 and 0. The results fit a
// speed of 25 minus the left value and a brightness of the right value divided by 64. The defaults
// at 180 (23 and 3/64) fit the same rule.
TEST(KnobMath, KnobParametersFromSavedAngles) {
    resetState();
    knobAngleLeft = 100;
    knobAngleRight = 100;
    recomputeKnobParameters();
    EXPECT_EQ(effectSpeed, 0.0f);
    EXPECT_EQ(masterBrightness, 1.0f);
    knobAngleLeft = 170;
    knobAngleRight = 170;
    recomputeKnobParameters();
    EXPECT_EQ(effectSpeed, 24.0f);
    EXPECT_EQ(masterBrightness, 0.0f);
}

}  // namespace
}  // namespace lv
