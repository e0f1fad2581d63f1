/*
 * Takes one snapshot of the live control-panel values and runs a single analysis pass over it. The
 * pass finds the band peaks of both spectra, applies the channel gains and stores the block
 * maximum in the spare slot for pause detection. It then computes level dynamics, background
 * light, or nothing while effects play. Last, it reorders channelOut into the order it is
 * published in.
 */
#include "analysis/analysis_pass.h"

#include "analysis/bands.h"
#include "analysis/dynamics.h"
#include "analysis/modes.h"
#include "analysis/pause.h"

namespace lv {

AnalysisParams readAnalysisParams() {
    AnalysisParams p;
    p.mode = currentMode.load();
    p.allChannelsOff = allChannelsOff.load();
    p.agcSpeed = agcSpeed.load();
    p.fallSpeed = fallSpeed.load();
    p.compressionLevel = compressionLevel.load();
    p.masterBrightness = masterBrightness.load();
    p.tailBrightness = tailBrightness.load();
    p.pauseLevel = pauseLevel.load();
    p.backgroundDelay = backgroundDelay.load();
    p.effectDelay = effectDelay.load();
    p.backgroundRise = backgroundRise.load();
    p.backgroundBrightness = backgroundBrightness.load();
    p.backgroundColour = backgroundColour.load();
    for (int i = 0; i < levelEntries; ++i) p.channelGain[i] = channelGain[i].load();
    return p;
}

PassResult analysisPass(AnalysisState& state, const AnalysisParams& params, const BinArray* left,
                        const BinArray* right) {
    // Any mode outside 0..modeCount-1, such as -1 or modeCount, becomes 0, so layout lookups stay
    // in range.
    const int mode = (params.mode >= 0 && params.mode < modeCount) ? params.mode : 0;
    if (left != nullptr && right != nullptr) {
        BandPeaks slots{};
        findBandPeaks(layoutOf(mode), *left, *right, slots);
        applyGains(mode, params.channelGain, slots);
        slots[channelCount] = blockMaximum(slots);
        detectPause(state, params, slots[channelCount]);
        if (!state.backgroundActive && !state.effectsActive) {
            const DisplayLevels levels = levelDynamics(state, params, slots);
            layoutChannels(mode, state.channelOut, levels);
        } else if (!state.effectsActive) {
            backgroundLight(state, params);
        }
    }
    // This runs even when no new block came, so the cleared levels are published again at once.
    if (params.allChannelsOff) {
        for (int i = 0; i < channelCount; ++i) state.channelOut[i] = 0;
    }
    PassResult result;
    result.outputOrder = publishedOrder(mode, state.channelOut, state.backgroundActive || state.effectsActive);
    // While effects play, nothing is written into pendingLevels.
    result.publish = state.effectsActive == 0;
    return result;
}

}  // namespace lv
