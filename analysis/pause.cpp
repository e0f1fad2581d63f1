/*
 * Keeps the pause clock, which drives the background light and the effects flag. detectPause runs
 * once per block with that block's maximum, backgroundLight derives a level from the clock it
 * leaves, and quietBlocksUntil replays the same stepping to count blocks.
 */
#include "analysis/pause.h"

#include "analysis/dynamics.h"
#include "app/rounding.h"

namespace lv {

void detectPause(AnalysisState& state, const AnalysisParams& params, float blockMaximum) {
    // Written as a negation so that a NaN maximum counts as loud and resets the clock.
    if (!(blockMaximum < params.pauseLevel)) {
        state.pauseClock = 0.0f;
        state.backgroundActive = 0;
        state.effectsActive = 0;
        return;
    }
    // Both comparisons use the clock before this block's step.
    if (state.pauseClock > params.backgroundDelay) state.backgroundActive = 1;
    // Once effects are raised the clock stops advancing, so it stays just past effectDelay.
    if (state.pauseClock > params.effectDelay)
        state.effectsActive = 1;
    else
        state.pauseClock = state.pauseClock + state.pauseClockStep;
}

void backgroundLight(AnalysisState& state, const AnalysisParams& params) {
    // Rises from 0 at backgroundDelay by backgroundRise * 254 per clock unit and is capped at
    // backgroundBrightness.
    float level = params.backgroundRise * 254.0f * (state.pauseClock - params.backgroundDelay);
    const float brightness = static_cast<float>(params.backgroundBrightness);
    if (brightness < level) level = brightness;
    state.backgroundLevel = level;

    const int32_t v = roundToInt(level);
    const int colour = params.backgroundColour;
    for (int i = 0; i < channelCount; ++i)
        state.fallLevels[i] = (colour == 6 || (colour >= 0 && colour < 6 && i % 6 == colour)) ? v : 0;
    applyMasterBrightness(state.fallLevels, params.masterBrightness, state.channelOut);
}

int quietBlocksUntil(float delay, float step) {
    float clock = 0.0f;
    for (int block = 1; block < 1000000; ++block) {
        if (clock > delay) return block;
        clock = clock + step;
    }
    return 1000000;
}

}  // namespace lv
