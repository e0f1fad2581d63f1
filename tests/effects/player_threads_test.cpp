/*
 * Runs the effect player on its own thread through lv::effectPlayer, which gets a pointer to a
 * stop flag, while the test thread changes the shared effect settings underneath it. The fixture's
 * TearDown raises that flag and joins, so even a test that fails early does not leave the thread
 * running. The tests wait on the count from indicated() rather than on fixed times.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "effect_fixture.h"
#include "effects/effect_file.h"
#include "effects/player.h"

namespace {

using lvtest::levelLine;
using namespace std::chrono_literals;

class PlayerThread : public lvtest::EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        lv::languageName.set("English");
        lv::effectsActive = 1;
        lv::effectSpeed = 0.0f;
        lv::masterBrightness = 1.0f;
        lv::effectRepeats = 1;
    }
    // The flag is raised before the join. joinable() is false both for tests that never started
    // the player and for tests that already joined it.
    void TearDown() override {
        stop_ = true;
        if (player_.joinable()) player_.join();
        EffectTest::TearDown();
    }
    // The thread holds the address of stop_, so stop_ must outlive it; the join in TearDown
    // ensures this.
    void startPlayer() { player_ = std::thread(lv::effectPlayer, &stop_); }

    std::atomic<bool> stop_{false};
    std::thread player_;
};

TEST_F(PlayerThread, PlaysWhileAnotherThreadLoadsEffects) {
    writeLines({
        "English", "First", "speed=16", levelLine(1), levelLine(2),
        "English", "Second", "speed=16", "color+ from 01 to 09", levelLine(3), "end of circle",
        "English", "Third", "speed=16", "random color from 10 to 40", levelLine(4),
        "English", "Empty",
        "English", "Random order", levelLine(9),
    });
    lv::buildEffectList();
    lv::selectEffectItem("First");
    lv::loadEffect("First", true);
    startPlayer();

    // The menu thread: picks effects, asks for next/previous, flips effects on and off.
    const char* names[] = {"First", "Second", "Third", "Empty", "Nothing"};
    // In each pass the effect loaded cycles through five names, two of which have no level lines
    // or no effect at all. A request alternates 1, 2, 1 every 7th pass. The selected item is 211
    // at i = 0 and 100, and 214 at 50 and 150. Effects are switched on at multiples of 60 and off
    // at the other multiples of 30.
    for (int i = 0; i < 200; ++i) {
        lv::loadEffect(names[i % 5], true);
        if (i % 7 == 0) lv::effectStepRequest = 1 + i % 2;
        if (i % 50 == 0) lv::effectItemSelected = i % 100 ? 214 : 211;
        if (i % 30 == 0) lv::effectsActive = i % 60 ? 0 : 1;
        std::this_thread::sleep_for(1ms);
    }
    // Effects are left on however the loop's last flip went, so the wait below can end.
    lv::effectsActive = 1;
    // Wait (without a time limit that depends on the machine) for sets to arrive.
    while (indicated() < 5) std::this_thread::sleep_for(5ms);
    stop_ = true;
    player_.join();

    // Read after the join and under levelsLock; with brightness 1 every level line here carries a
    // value from 1 to 9.
    std::lock_guard<std::mutex> g(lv::levelsLock);
    EXPECT_GE(lv::pendingLevels[0], 1);
    EXPECT_LE(lv::pendingLevels[0], 9);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlayerThread, StopEndsALongHold) {
    // With effectSpeed 24, a speed this far below zero gives a hold capped at maxHoldMs.
    writeLines({"English", "Slow", "speed=-1000", levelLine(7)});
    lv::effectSpeed = 24.0f;
    lv::effectRepeats = lv::endlessRepeats;
    lv::loadEffect("Slow", true);
    startPlayer();
    while (indicated() < 1) std::this_thread::sleep_for(1ms);  // now in a 10 s hold
    const auto start = std::chrono::steady_clock::now();
    stop_ = true;
    player_.join();
    // This bound holds only if stop cuts the hold short rather than sleeping it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 9s);
}

}  // namespace
