// Pause detection and the background light.
#pragma once

#include "analysis/analysis_types.h"

namespace lv {

// Advances the pause clock for a block whose maximum is below the pause
// level and raises backgroundActive / effectsActive when the clock has
// passed their delays; a block at or above the pause level resets the
// clock and both flags.
void detectPause(AnalysisState& state, const AnalysisParams& params, float blockMaximum);

// The background light of the current pause clock into fallLevels and
// channelOut (used while backgroundActive = 1 and effectsActive = 0).
void backgroundLight(AnalysisState& state, const AnalysisParams& params);

// The number of quiet blocks, counted from the first, until the block that
// raises a flag whose delay is `delay` clock units (the clock stepping by
// `step` per block from 0, as detectPause steps it). Times the block length
// (1024 frames at 44100 Hz), the seconds of quiet a delay slider means.
int quietBlocksUntil(float delay, float step);

}  // namespace lv
