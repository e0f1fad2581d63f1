#include "analysis/analysis_thread.h"

#include <chrono>
#include <mutex>

#include "analysis/analysis_pass.h"
#include "analysis/capture.h"
#include "analysis/fourier.h"
#include "app/hooks.h"
#include "app/state.h"

namespace lv {

namespace {

// Passes every 5 ms while USB light devices take every set (their report
// cadence) and for a while after the effects end; otherwise a pass waits
// for the next block, or at most idleWaitMs for a change of the mode or of
// "all channels off" while no blocks come.
constexpr int passIntervalMs = 5;
constexpr int idleWaitMs = 100;
// 250 ms of passes at the short interval after the effects end: the effect
// player may still hand over a line it began before it saw the end, and the
// next pass puts the analysis's set back at once.
constexpr int settlingPasses = 50;

// While capture should run and no block has come for silenceAfter (the
// sound server gone, hung, or never starting the stream), the passes go on
// with silent blocks at the block rate: the lights fall and the pause rules
// take over, instead of the last music frame staying lit.
using Clock = std::chrono::steady_clock;
constexpr auto silenceAfter = std::chrono::milliseconds(500);
constexpr auto blockPeriod = std::chrono::microseconds(23220);   // 1024 frames at 44100 Hz
constexpr int blockPeriodMs = 23;

const BinArray silentBins{};

// What the last hand-over to the output gave it.
struct HandOver {
    bool done = false;
    bool published = false;      // pendingLevels was written (no effects)
    ChannelLevels levels{};      // the set written
    ChannelLevels shown{};       // channelOut the indicator got
    float expansion = 0.0f;      // the output curves the set by this
};

bool pendingHolds(const ChannelLevels& levels) {
    std::lock_guard<std::mutex> hold(levelsLock);
    return pendingLevels == levels;
}

// A pass that would hand over exactly what the output already has (the same
// set, still in pendingLevels, curved the same) changes nothing anyone sees.
bool changesOutput(const HandOver& last, const PassResult& result, const AnalysisState& state, float expansion) {
    if (!last.done || result.publish != last.published || expansion != last.expansion) return true;
    if (!result.publish) return false;
    return result.outputOrder != last.levels || state.channelOut != last.shown || !pendingHolds(result.outputOrder);
}

}  // namespace

void analysisThread(const std::atomic<bool>* stop) {
    nameThisThread("lv-analysis");
    // The program prepares the transform before it starts the thread; do it
    // here as well should that have been missed.
    if (fourierSize() != 1 << maxFourierExponent) prepareFourier(maxFourierExponent);

    AnalysisState state;
    HandOver last;
    int settling = 0;
    auto lastBlock = Clock::now();
    auto lastSilence = lastBlock;
    while (stop == nullptr || !stop->load()) {
        const AnalysisParams params = readAnalysisParams();   // the mode, once per pass
        bool newBlock = false;
        if (sampleReady.load() == 1) {
            std::lock_guard<std::mutex> hold(sampleLock);
            fourierTransform(leftBins.data(), 0);
            fourierTransform(rightBins.data(), 0);
            newBlock = true;
        }
        const auto now = Clock::now();
        bool silent = false;
        if (newBlock || captureState.load() != 1) {
            lastBlock = now;
        } else if (now - lastBlock >= silenceAfter && now - lastSilence >= blockPeriod) {
            silent = true;
            lastSilence = now;
        }
        // Capture leaves the arrays alone until sampleReady is cleared, so
        // the pass reads them without the lock.
        const int effectsBefore = state.effectsActive;
        const BinArray* left = newBlock ? &leftBins : silent ? &silentBins : nullptr;
        const BinArray* right = newBlock ? &rightBins : silent ? &silentBins : nullptr;
        const PassResult result = analysisPass(state, params, left, right);
        if (newBlock) sampleReady.store(0);
        backgroundActive.store(state.backgroundActive);
        if (effectsActive.load() != state.effectsActive) setEffectsActive(state.effectsActive);
        if (effectsBefore == 1 && state.effectsActive == 0) settling = settlingPasses;

        // Light devices get a report for every pass; the serial frames only
        // read the last set, so without devices an unchanged set is not
        // handed over again.
        const bool devicesRead = lightDevicesOpen.load() != 0;
        const float curve = expansion.load();
        if (devicesRead || changesOutput(last, result, state, curve)) {
            if (result.publish) indicate(state.channelOut.data());
            {
                std::lock_guard<std::mutex> hold(levelsLock);
                if (result.publish) pendingLevels = result.outputOrder;
            }
            signalLevelsReady();
            last = HandOver{true, result.publish, result.outputOrder, state.channelOut, curve};
        }
        // Cut short when capture hands over a block, so that it reaches the
        // lights without waiting out the rest.
        const bool noSound = captureState.load() == 1 && Clock::now() - lastBlock >= silenceAfter - blockPeriod;
        waitForSample(devicesRead || settling > 0 ? passIntervalMs : noSound ? blockPeriodMs : idleWaitMs);
        if (settling > 0) --settling;
    }
}

void wakeAnalysis() { signalSampleReady(); }

}  // namespace lv
