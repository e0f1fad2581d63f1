// The sample hand-off and the analysis thread on the shared hand-offs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "analysis/analysis_thread.h"
#include "analysis/sample_handoff.h"
#include "app/hooks.h"
#include "app/state.h"

namespace {

using namespace std::chrono_literals;

// One s16le stereo block: a sine at frequency index `index` of amplitude
// `amp` in both channels.
std::vector<unsigned char> toneBlock(int index, double amp) {
    std::vector<unsigned char> b(lv::blockBytes);
    for (int i = 0; i < lv::blockFrames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(amp * std::sin(2 * std::numbers::pi * index * i / 1024)));
        const auto u = static_cast<uint16_t>(v);
        b[4 * i] = b[4 * i + 2] = static_cast<unsigned char>(u & 0xFF);
        b[4 * i + 1] = b[4 * i + 3] = static_cast<unsigned char>(u >> 8);
    }
    return b;
}

class SampleHandoff : public ::testing::Test {
protected:
    void SetUp() override { lv::resetState(); }
};

TEST_F(SampleHandoff, CopiesOneBlockAsIntegerValuedFloats) {
    std::vector<unsigned char> block(lv::blockBytes, 0x11);
    const unsigned char first[] = {0x00, 0x80, 0xFF, 0x7F};   // left -32768, right 32767
    std::memcpy(block.data(), first, 4);
    const unsigned char last[] = {0xFF, 0xFF, 0x01, 0x00};    // left -1, right 1
    std::memcpy(block.data() + lv::blockBytes - 4, last, 4);
    lv::leftBins[0] = {5.0f, 6.0f};
    lv::rightBins[1].im = 99.0f;

    EXPECT_EQ(lv::storeSampleBlock(block.data(), lv::blockBytes), 0);
    EXPECT_EQ(lv::sampleReady.load(), 1);
    EXPECT_EQ(lv::leftBins[1].re, -32768.0f);
    EXPECT_EQ(lv::rightBins[1].re, 32767.0f);
    EXPECT_EQ(lv::leftBins[2].re, 4369.0f);   // 0x1111
    EXPECT_EQ(lv::leftBins[1024].re, -1.0f);
    EXPECT_EQ(lv::rightBins[1024].re, 1.0f);
    for (int i = 1; i <= 1024; ++i) {
        ASSERT_EQ(lv::leftBins[i].im, 0.0f) << i;
        ASSERT_EQ(lv::rightBins[i].im, 0.0f) << i;
    }
    EXPECT_EQ(lv::leftBins[0].re, 5.0f) << "entry 0 untouched";
    EXPECT_EQ(lv::leftBins[0].im, 6.0f);
}

TEST_F(SampleHandoff, DropsBlocksItCannotTake) {
    const auto tone = toneBlock(10, 1000);
    const std::vector<unsigned char> zeros(lv::blockBytes, 0);

    lv::storeSampleBlock(zeros.data(), lv::blockBytes);
    lv::storeSampleBlock(tone.data(), lv::blockBytes);   // previous block not consumed
    EXPECT_EQ(lv::leftBins[200].re, 0.0f);

    lv::sampleReady = 0;
    lv::storeSampleBlock(nullptr, lv::blockBytes);
    lv::storeSampleBlock(tone.data(), lv::blockBytes - 4);   // too short: never read past its end
    EXPECT_EQ(lv::sampleReady.load(), 0);
    EXPECT_EQ(lv::leftBins[200].re, 0.0f);

    // While the analysis holds the lock the block is dropped at once.
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        std::lock_guard<std::mutex> g(lv::sampleLock);
        held = true;
        while (!release) std::this_thread::sleep_for(1ms);
    });
    while (!held) std::this_thread::sleep_for(1ms);
    lv::storeSampleBlock(tone.data(), lv::blockBytes);
    EXPECT_EQ(lv::sampleReady.load(), 0);
    release = true;
    holder.join();

    lv::storeSampleBlock(tone.data(), lv::blockBytes);
    EXPECT_EQ(lv::sampleReady.load(), 1);
    EXPECT_NE(lv::leftBins[200].re, 0.0f);
}

std::atomic<int> indicatorCalls{0};
void countIndicator(const int32_t*) { ++indicatorCalls; }

lv::ChannelLevels pending() {
    std::lock_guard<std::mutex> g(lv::levelsLock);
    return lv::pendingLevels;
}

// Waits (bounded only to fail rather than hang) until cond() holds.
template <class F>
bool eventually(F cond) {
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
        if (cond()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return cond();
}

class AnalysisThread : public ::testing::Test {
protected:
    std::atomic<bool> stop{false};
    std::thread analysis;

    void SetUp() override {
        lv::resetState();
        lv::currentMode = 0;
        lv::masterBrightness = 1.0f;
        indicatorCalls = 0;
        lv::hooks.refreshIndicator = countIndicator;
        analysis = std::thread(lv::analysisThread, &stop);
    }
    void TearDown() override {
        stop = true;
        if (analysis.joinable()) analysis.join();
        lv::hooks = lv::InterfaceHooks{};
        lv::resetState();
    }

    // Feeds `block` from a capture-like thread until `count` blocks have
    // been taken by the analysis.
    void feed(const std::vector<unsigned char>& block, int count) {
        // Once the analysis has cleared sampleReady it holds no lock, so
        // the store always takes the block: counting stores counts blocks.
        // (Looking at sampleReady after the store would miss blocks the
        // analysis took at once, and feed too many.)
        std::thread capture([&] {
            for (int taken = 0; taken < count; ++taken) {
                while (lv::sampleReady != 0) std::this_thread::sleep_for(1ms);
                lv::storeSampleBlock(block.data(), lv::blockBytes);
            }
        });
        capture.join();
        ASSERT_TRUE(eventually([] { return lv::sampleReady == 0; }));
    }
};

TEST_F(AnalysisThread, PublishesLevelsOfFedBlocksAndStops) {
    ASSERT_TRUE(eventually([] { return lv::levelsReady == 1; }));
    EXPECT_EQ(pending(), lv::ChannelLevels{}) << "silence before any block";

    feed(toneBlock(100, 20000), 3);   // entry 101: channel 15 in mode 0
    ASSERT_TRUE(eventually([] { return pending()[14] > 200; }));
    EXPECT_EQ(pending()[0], 0);
    EXPECT_GT(indicatorCalls.load(), 0);
    EXPECT_EQ(lv::effectsActive.load(), 0);

    lv::allChannelsOff = 1;
    EXPECT_TRUE(eventually([] { return pending() == lv::ChannelLevels{}; }));
}

TEST_F(AnalysisThread, LeavesPendingLevelsToEffectsDuringAPause) {
    feed(toneBlock(100, 20000), 1);
    ASSERT_TRUE(eventually([] { return pending()[14] > 0; }));

    const std::vector<unsigned char> silence(lv::blockBytes, 0);
    feed(silence, 60);   // past effectDelay 2.5 (53 quiet blocks)
    ASSERT_TRUE(eventually([] { return lv::effectsActive == 1; }));
    EXPECT_EQ(lv::backgroundActive.load(), 1);

    indicatorCalls = 0;
    lv::ChannelLevels mine{};
    mine.fill(7);
    {
        std::lock_guard<std::mutex> g(lv::levelsLock);
        lv::pendingLevels = mine;
    }
    lv::lightDevicesOpen = 1;   // light devices take a report on every pass
    for (int pass = 0; pass < 3; ++pass) {
        lv::levelsReady = 0;
        ASSERT_TRUE(eventually([] { return lv::levelsReady == 1; })) << "set on every pass";
    }
    EXPECT_EQ(pending(), mine);
    EXPECT_EQ(indicatorCalls.load(), 0);

    feed(toneBlock(100, 20000), 1);   // music returns
    EXPECT_TRUE(eventually([] { return lv::effectsActive == 0 && pending()[14] > 0 && pending()[0] == 0; }));
}

// Without light devices nobody reads a set that repeats the last one: it is
// not handed over again, neither between blocks nor for a block that leaves
// the levels as they were.
TEST_F(AnalysisThread, WithoutLightDevicesAnUnchangedSetIsNotHandedOverAgain) {
    ASSERT_TRUE(eventually([] { return lv::levelsReady == 1; })) << "the start-up set";
    lv::levelsReady = 0;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(lv::levelsReady.load(), 0) << "no block and nothing changed";

    const std::vector<unsigned char> silence(lv::blockBytes, 0);
    feed(silence, 5);   // quiet, but not yet long enough for the background
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(lv::levelsReady.load(), 0) << "the levels stayed at 0";
    EXPECT_EQ(indicatorCalls.load(), 1);

    feed(silence, 8);   // the 12th quiet block lights the background
    EXPECT_TRUE(eventually([] { return lv::levelsReady == 1 && pending()[0] == 1 && pending()[6] == 1; }));
}

// What a pass publishes can change without a block (the mode's channel
// order, all channels off): it still reaches the output.
TEST_F(AnalysisThread, ChangesBetweenBlocksAreStillPublished) {
    lv::currentMode = 2;   // colours interleaved: channel 15 goes out as 17
    feed(toneBlock(100, 20000), 1);
    ASSERT_TRUE(eventually([] { return pending()[16] > 0 && pending()[14] == 0; }));
    lv::currentMode = 0;
    EXPECT_TRUE(eventually([] { return pending()[14] > 0 && pending()[16] == 0; }));
    lv::allChannelsOff = 1;
    EXPECT_TRUE(eventually([] { return pending() == lv::ChannelLevels{}; }));
}

// The output's copy is stale when someone else wrote pendingLevels (an
// effect line handed over just as the effects ended) or when the output
// would curve the set differently now: the set is handed over again.
TEST_F(AnalysisThread, HandsOverAgainWhatTheOutputHasStale) {
    ASSERT_TRUE(eventually([] { return lv::levelsReady == 1; }));
    lv::ChannelLevels stale{};
    stale.fill(7);
    {
        std::lock_guard<std::mutex> g(lv::levelsLock);
        lv::pendingLevels = stale;
    }
    feed(std::vector<unsigned char>(lv::blockBytes, 0), 1);
    EXPECT_TRUE(eventually([] { return pending() == lv::ChannelLevels{}; }));

    lv::levelsReady = 0;
    lv::expansion = 2.0f;
    EXPECT_TRUE(eventually([] { return lv::levelsReady == 1; }));
}

}  // namespace
