// Level dynamics, pause detection and background light, and the pass that
// strings them together.
#include <gtest/gtest.h>

#include "analysis/analysis_pass.h"
#include "analysis/dynamics.h"
#include "analysis/pause.h"

namespace {

using namespace lv;

// Runs the dynamics on a block whose slot 0 is v (all others 0).
int32_t dynamicsOf(AnalysisState& st, const AnalysisParams& p, float v) {
    BandPeaks slots{};
    slots[0] = v;
    slots[18] = blockMaximum(slots);
    levelDynamics(st, p, slots);
    return st.channelOut[0];
}

TEST(Dynamics, WorkedNumbers) {
    AnalysisParams p;
    {
        AnalysisState st;   // start-up: nothing divided before the first loud block
        EXPECT_EQ(dynamicsOf(st, p, 200.0f), 200);
        EXPECT_EQ(st.agcDivisor, 0.0f);
    }
    {
        AnalysisState st;   // 508: ratio 2, slot 254 before the curve, 260 after, clipped
        EXPECT_EQ(dynamicsOf(st, p, 508.0f), 254);
        EXPECT_EQ(st.overloadRatio, 2.0f);
        EXPECT_EQ(st.agcDivisor, 2.0f);
    }
    {
        AnalysisState st;   // x = 0.5 gives 120; x = 0.05 gives -6: the channel only falls
        EXPECT_EQ(dynamicsOf(st, p, 127.0f), 120);
        EXPECT_EQ(dynamicsOf(st, p, 12.7f), 119);
    }
}

TEST(Dynamics, ReleaseMayDipBelowZeroThenSnapsBack) {
    AnalysisParams p;
    p.agcSpeed = 1.28f;
    AnalysisState st;
    st.agcDivisor = 1.2f;
    st.overloadRatio = 1.2f;
    // Divisor -0.08: nothing divided, the raw peak reaches the curve.
    EXPECT_EQ(dynamicsOf(st, p, 100.0f), 90);   // 280 * 100/254 - 20 = 90.24
    EXPECT_NEAR(st.agcDivisor, -0.08f, 1e-6f);
    dynamicsOf(st, p, 100.0f);
    EXPECT_EQ(st.agcDivisor, 1.2f);
}

TEST(Dynamics, FallRoundsHalvesToEvenAndMasterScales) {
    AnalysisParams p;
    p.fallSpeed = 1.5f;
    AnalysisState st;
    st.fallLevels[0] = 100;
    EXPECT_EQ(dynamicsOf(st, p, 0.0f), 98);   // 98.5 -> 98
    EXPECT_EQ(dynamicsOf(st, p, 0.0f), 96);   // 96.5 -> 96
    st.fallLevels[0] = 1;
    EXPECT_EQ(dynamicsOf(st, p, 0.0f), 0) << "never below 0";

    AnalysisState dim;
    p.masterBrightness = 0.5f;
    p.tailBrightness = 101;
    BandPeaks slots{};
    slots[0] = slots[18] = 200.0f;   // level 200
    slots[1] = 201.0f;               // 280 * 201/254 - 20 = 201.57 -> 202
    slots[18] = 201.0f;
    const DisplayLevels d = levelDynamics(dim, p, slots);
    EXPECT_EQ(dim.channelOut[0], 100);
    EXPECT_EQ(dim.channelOut[1], 101);
    EXPECT_EQ(d.full, 127);
    EXPECT_EQ(d.tail, 50) << "50.5 rounds to even";

    p.masterBrightness = 0.0f;
    const DisplayLevels dark = levelDynamics(dim, p, slots);
    EXPECT_EQ(dim.channelOut[0], 0);
    EXPECT_EQ(dark.full, 0);
    EXPECT_EQ(dark.tail, 0);
}

// Spectra with magnitude m at entry 2 of the left channel (band 0).
struct Block {
    BinArray left{}, right{};
    explicit Block(float m) { left[2].re = m; }
};

TEST(Pause, ClockFlagsAndBackgroundLight) {
    AnalysisParams p;   // backgroundDelay 0.5, effectDelay 2.5
    p.backgroundColour = 2;
    p.backgroundBrightness = 100;
    p.backgroundRise = 0.2f;
    AnalysisState st;
    const Block quiet(0.0f);
    int backgroundAt = 0, effectsAt = 0;
    for (int n = 1; n <= 60; ++n) {
        const PassResult r = analysisPass(st, p, &quiet.left, &quiet.right);
        if (st.backgroundActive && !backgroundAt) backgroundAt = n;
        if (st.effectsActive && !effectsAt) {
            effectsAt = n;
            EXPECT_FALSE(r.publish);
        }
        if (n == 52) {   // background at its brightness in colour 2 of each group
            for (int i = 0; i < channelCount; ++i) EXPECT_EQ(st.channelOut[i], i % 6 == 2 ? 100 : 0) << i;
        }
    }
    EXPECT_EQ(backgroundAt, 12);
    EXPECT_EQ(effectsAt, 53);
    EXPECT_NEAR(st.pauseClock, 2.548f, 1e-4f) << "the clock stops once effects play";

    // One loud block resets the clock and both flags and goes through the
    // dynamics: the channels fall from the background light.
    const Block loud(50.0f);
    const PassResult r = analysisPass(st, p, &loud.left, &loud.right);
    EXPECT_EQ(st.pauseClock, 0.0f);
    EXPECT_EQ(st.backgroundActive, 0);
    EXPECT_EQ(st.effectsActive, 0);
    EXPECT_TRUE(r.publish);
    EXPECT_EQ(st.channelOut[2], 99);
    EXPECT_EQ(st.channelOut[0], 35) << "band 0: 280 * 50/254 - 20";
}

TEST(Pause, BackgroundColoursAndRise) {
    AnalysisParams p;
    p.backgroundBrightness = 254;
    p.backgroundRise = 0.5f;
    p.effectDelay = 20.0f;
    struct Case {
        int colour;
        float clock;
        int32_t level;   // round(0.5 * 254 * (clock - 0.5)), at most 254
    };
    for (const Case c : {Case{6, 0.6f, 13}, Case{0, 1.5f, 127}, Case{5, 9.0f, 254}}) {
        AnalysisState st;
        st.pauseClock = c.clock;
        st.backgroundActive = 1;
        p.backgroundColour = c.colour;
        backgroundLight(st, p);
        for (int i = 0; i < channelCount; ++i)
            EXPECT_EQ(st.channelOut[i], (c.colour == 6 || i % 6 == c.colour) ? c.level : 0) << c.colour << "/" << i;
    }
}

TEST(Pause, BothFlagsInOneBlockShowNoBackground) {
    AnalysisParams p;
    p.backgroundDelay = 2.5f;
    p.effectDelay = 2.5f;
    AnalysisState st;
    const Block quiet(0.0f);
    for (int n = 0; n < 60 && !st.effectsActive; ++n) {
        const int bgBefore = st.backgroundActive;
        analysisPass(st, p, &quiet.left, &quiet.right);
        if (st.effectsActive) {
            EXPECT_EQ(bgBefore, 0) << "both flags rise together";
        }
    }
    EXPECT_EQ(st.backgroundLevel, 0.0f);
}

TEST(Pass, ModeGainsChannelsOffAndRepublishing) {
    AnalysisParams p;
    p.mode = 1;
    p.pauseLevel = 1.0f;
    p.channelGain[17] = 2.0f;   // channel slider 18 acts on slot 0 in mode 1
    AnalysisState st;
    const Block tone(100.0f);
    PassResult r = analysisPass(st, p, &tone.left, &tone.right);
    EXPECT_TRUE(r.publish);
    EXPECT_EQ(st.channelOut[17], 200);
    EXPECT_EQ(r.outputOrder[17], 200);
    EXPECT_EQ(st.channelOut[0], 0);

    // No new block: the same levels again.
    r = analysisPass(st, p, nullptr, nullptr);
    EXPECT_EQ(r.outputOrder[17], 200);

    p.allChannelsOff = 1;
    r = analysisPass(st, p, nullptr, nullptr);
    EXPECT_EQ(r.outputOrder, ChannelLevels{});
    p.allChannelsOff = 0;
    r = analysisPass(st, p, nullptr, nullptr);
    EXPECT_EQ(r.outputOrder, ChannelLevels{}) << "stays dark until a new block";
    r = analysisPass(st, p, &tone.left, &tone.right);
    EXPECT_EQ(r.outputOrder[17], 199) << "held level 200 falls by one step";

    p.mode = 200;   // a mode outside the table acts as mode 0
    AnalysisState fresh;
    r = analysisPass(fresh, p, &tone.left, &tone.right);
    EXPECT_EQ(r.outputOrder[0], 90);
}

}  // namespace
