// Level dynamics: block maximum, automatic level control, compression
// curve, instant attack with linear fall, master brightness.
#pragma once

#include "analysis/analysis_types.h"

namespace lv {

// Largest of slots 0..17 (slot 0 when all are equal).
float blockMaximum(const BandPeaks& slots);

// Turns slots 0..17 (slot 18 = the block maximum) into channelOut levels,
// updating overloadRatio, agcDivisor and fallLevels. Returns the levels the
// running displays use. All intermediates are 32-bit floats.
DisplayLevels levelDynamics(AnalysisState& state, const AnalysisParams& params, BandPeaks& slots);

// round(level * masterBrightness) for channels 1..18.
void applyMasterBrightness(const ChannelLevels& levels, float masterBrightness, ChannelLevels& out);

}  // namespace lv
