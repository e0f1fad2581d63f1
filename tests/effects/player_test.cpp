#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_fixture.h"
#include "effects/effect_file.h"
#include "effects/effect_text.h"
#include "effects/player.h"

namespace {

using lvtest::levelLine;

// Items: 210 First, 211 Three, 212 Middle, 213 Last, 214 Random order;
// the cycle runs over 211..213. Level line n carries the value n.
class Player : public lvtest::EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        writeLines({
            "English", "First", levelLine(10),
            "English", "Three", "speed=16", levelLine(1), levelLine(2),
            "English", "Middle", "color=5", levelLine(3), "end of circle",
            "English", "Last", levelLine(4), levelLine(5),
            "English", "Random order", levelLine(9),
        });
        lv::languageName.set("English");
        lv::buildEffectList();
        ASSERT_EQ(lv::effectItemEnd.load(), 215);
        lv::effectsActive = 1;
        lv::effectSpeed = 10.0f;
        lv::masterBrightness = 1.0f;
        lv::effectRepeats = 1;
    }

    struct Step {
        int hold;
        int level;            // channel 1 of the set handed over, -1 for none
        std::string effect;   // loadedEffectName afterwards
        bool operator==(const Step&) const = default;
    };
    Step step() {
        lv::levelsReady = 0;
        const int hold = lv::effectPlayerStep();
        int level = -1;
        if (lv::levelsReady.load() == 1) {
            std::lock_guard<std::mutex> g(lv::levelsLock);
            level = lv::pendingLevels[0];
            for (int k = 1; k < lv::channelCount; ++k) EXPECT_EQ(lv::pendingLevels[k], level);
            EXPECT_EQ(lv::pendingLevels[18], 0);
        }
        return {hold, level, lv::loadedEffectName.get()};
    }
    std::vector<Step> steps(int n) {
        std::vector<Step> out;
        for (int i = 0; i < n; ++i) out.push_back(step());
        return out;
    }
    void playing(int item) {
        lv::effectItemCurrent = item;
        lv::loadEffect(lv::effectItemText(item), true);
    }
};


TEST_F(Player, PassesRepeatsAndHoldTimes) {
    lv::effectRepeats = 2;
    // Start-up state: nothing loaded, repeatsLeft 0: the first restart steps on.
    const std::vector<Step> expected = {
        {728, 2, "Three"},   // the new effect's last line, at script speed 10
        {0, -1, "Three"},    // restart, pass 1: speed=16
        {104, 1, "Three"}, {104, 2, "Three"},
        {0, -1, "Three"},    // pass 2
        {104, 1, "Three"}, {104, 2, "Three"},
        {0, -1, "Middle"},   // its last line: end of circle uses a pass up
        {0, -1, "Middle"},   // color=5
        {728, 3, "Middle"},
        {0, -1, "Middle"},   // end of circle again: below 0
        {728, 5, "Last"},
    };
    const auto trace = steps(static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(trace[i].hold, expected[i].hold) << "step " << i;
        EXPECT_EQ(trace[i].level, expected[i].level) << "step " << i;
        EXPECT_EQ(trace[i].effect, expected[i].effect) << "step " << i;
    }
    EXPECT_EQ(lv::effectItemCurrent.load(), 213);
    EXPECT_EQ(lv::effectColour.load(), 0);  // reset by the load of "Last"
    EXPECT_EQ(indicated(), 7);
    EXPECT_EQ(announced(), (std::vector<std::string>{"Three", "Middle", "Last"}));
}

TEST_F(Player, ColourAndBrightnessOfLevelLines) {
    playing(212);
    lv::effectRepeats = lv::endlessRepeats;
    lv::masterBrightness = 0.5f;
    steps(2);  // restart: color=5, then level line 3
    EXPECT_EQ(lv::effectColour.load(), 5);
    std::lock_guard<std::mutex> g(lv::levelsLock);
    EXPECT_EQ(lv::pendingLevels[0], 2);  // 1.5 rounds to even
}

TEST_F(Player, EndlessRepeatsUntilARequestThenWrapOverTheCycle) {
    lv::effectRepeats = lv::endlessRepeats;
    playing(213);
    for (const auto& s : steps(20)) EXPECT_EQ(s.effect, "Last");

    lv::effectStepRequest = 1;   // next from the last item of the cycle
    EXPECT_EQ(step(), (Step{728, 2, "Three"}));
    EXPECT_EQ(lv::effectItemCurrent.load(), 211);
    EXPECT_EQ(lv::effectStepRequest.load(), 0);
    EXPECT_EQ(lv::repeatsLeft.load(), 64);

    step();                      // a pass begins: speed=16
    lv::effectStepRequest = 2;   // mid-pass previous from the first item of the cycle
    EXPECT_EQ(step(), (Step{728, 5, "Last"}));
    EXPECT_EQ(lv::effectItemCurrent.load(), 213);
    lv::effectStepRequest = 2;
    EXPECT_EQ(step().effect, "Middle");
    EXPECT_EQ(lv::effectItemCurrent.load(), 212);
}

TEST_F(Player, NextAfterTheLastPassOfTheLastItemIs211) {
    playing(213);
    lv::repeatsLeft = 1;
    EXPECT_EQ(steps(3), (std::vector<Step>{{728, 4, "Last"}, {728, 5, "Last"}, {728, 2, "Three"}}));
    lv::effectRepeats = 3;       // repeats lowered below repeatsLeft reload
    lv::repeatsLeft = 5;
    lv::effectStepRequest = 0;
    EXPECT_EQ(step().effect, "Three");
    EXPECT_EQ(lv::effectItemCurrent.load(), 211);
    EXPECT_EQ(lv::repeatsLeft.load(), 3);
}

std::vector<int> draws;
std::vector<int> drawRanges;
int scriptedRandom(int n) {
    drawRanges.push_back(n);
    const int r = draws.front();
    draws.erase(draws.begin());
    return r;
}

TEST_F(Player, RandomOrderDrawsOnTheLastPass) {
    draws = {1, 2, 3};
    drawRanges.clear();
    lv::setEffectRandom(scriptedRandom);
    lv::effectItemSelected = 214;  // the last item: random order
    playing(213);
    lv::repeatsLeft = 1;

    EXPECT_EQ(step(), (Step{728, 4, "Middle"}));  // last pass of Last: draw 212, loaded
    EXPECT_EQ(lv::effectItemCurrent.load(), 212);
    EXPECT_EQ(step(), (Step{728, 5, "Last"}));    // restart steps on to 213, no draw
    EXPECT_EQ(step(), (Step{728, 4, "Last"}));    // draw 213 = end - 2: nothing loaded
    EXPECT_EQ(step(), (Step{728, 5, "Last"}));    // draw 214: nothing loaded
    EXPECT_EQ(lv::effectItemCurrent.load(), 214);
    EXPECT_EQ(step().effect, "Three");            // restart from 214 lands on 211
    EXPECT_EQ(drawRanges, (std::vector<int>{5, 5, 5}));
}

TEST_F(Player, IdleWhileEffectsAreOff) {
    playing(211);
    lv::effectsActive = 0;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lv::effectPlayerStep(), lv::playerIdleMs);
    EXPECT_EQ(cursor(), 2);
    EXPECT_EQ(lv::levelsReady.load(), 0);
    EXPECT_EQ(indicated(), 0);
}

TEST_F(Player, EmptyBodyWaitsInsteadOfSpinning) {
    lv::effectRepeats = lv::endlessRepeats;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lv::effectPlayerStep(), lv::playerRestMs);

    writeLines({"English", "Directives", "speed=5", "color=3", "end of circle"});
    lv::loadEffect("Directives", true);
    int waits = 0;
    for (int i = 0; i < 30; ++i) {
        const int hold = lv::effectPlayerStep();
        if (hold) ++waits;
        EXPECT_TRUE(hold == 0 || hold == lv::playerRestMs);
    }
    EXPECT_EQ(waits, 10);  // one wait per pass of three lines
    EXPECT_EQ(lv::effectColour.load(), 3);
    EXPECT_EQ(lv::levelsReady.load(), 0);
    EXPECT_EQ(indicated(), 0);
}

TEST_F(Player, UnreadableFileIsReportedOnceAndEachItemTriedOnce) {
    lv::effectFileName.set((dir_ / "missing.sdu").string());
    const uint64_t opens = lv::effectFileOpens.load();
    lv::loadEffect("Last", true);  // start-up
    for (int i = 0; i < 40; ++i) EXPECT_GE(lv::effectPlayerStep(), lv::playerIdleMs);
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(lv::effectFileOpens.load() - opens, 4u);  // start-up, then items 211..213
    EXPECT_EQ(lv::loadedEffectName.get(), "Running 1LED");  // as the settings had it

    // The file is back and the user asks for the next effect.
    std::filesystem::rename(path_, dir_ / "missing.sdu");
    lv::effectStepRequest = 1;
    const Step next = step();
    EXPECT_EQ(next.effect, "Three");
    EXPECT_EQ(next.level, 2);
}

TEST(EffectCycle, ItemsAndSteps) {
    EXPECT_EQ(lv::effectCycle(215).first, 211);
    EXPECT_EQ(lv::effectCycle(215).last, 213);
    EXPECT_EQ(lv::effectCycle(213).count(), 1);
    EXPECT_EQ(lv::effectCycle(212).first, 210);  // too few items: all of them
    EXPECT_EQ(lv::effectCycle(212).last, 211);
    EXPECT_EQ(lv::effectCycle(211).count(), 1);
    EXPECT_EQ(lv::effectCycle(210).count(), 0);

    struct Case {
        int current, request, left, end, expected;
    };
    const Case cases[] = {
        {211, 0, 0, 215, 212}, {213, 0, 0, 215, 211}, {213, 1, 3, 215, 211}, {212, 0, 2, 215, 212},
        {211, 2, 0, 215, 213}, {210, 2, 0, 215, 213}, {212, 2, 0, 215, 211},
        {210, 0, 0, 215, 211}, {214, 0, 0, 215, 211}, {216, 0, 0, 215, 211},
        {214, 2, 0, 215, 213}, {216, 2, 0, 215, 213},   // from outside: to the nearer end
        {211, 0, 0, 213, 211}, {211, 1, 0, 213, 211}, {211, 2, 0, 213, 211},
        {210, 0, 0, 211, 210}, {210, 2, 0, 211, 210},
        {210, 0, 0, 212, 211}, {211, 1, 0, 212, 210}, {210, 2, 0, 212, 211}, {211, 0, 1, 212, 211},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lv::steppedItem(c.current, c.request, c.left, lv::effectCycle(c.end)), c.expected)
            << c.current << " request " << c.request << " left " << c.left << " end " << c.end;
    }
}

}  // namespace
