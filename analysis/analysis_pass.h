// One pass of the analysis as a pure function over explicit state.
#pragma once

#include "analysis/analysis_types.h"

namespace lv {

struct PassResult {
    ChannelLevels outputOrder{};   // levels in device channel order, entry 18 = 0
    bool publish = false;          // write outputOrder into pendingLevels and
                                   // refresh the indicator (not while effects play)
};

// The control-panel values and the mode as the analysis threads see them
// now (the mode is read once).
AnalysisParams readAnalysisParams();

// One pass. left/right are the transformed spectra of a new block, or both
// null when no new block came (the previous levels are published again).
// Updates state (channelOut is what the indicator shows) and returns the
// levels to publish. A mode outside 0..29 is treated as mode 0.
PassResult analysisPass(AnalysisState& state, const AnalysisParams& params, const BinArray* left,
                        const BinArray* right);

}  // namespace lv
