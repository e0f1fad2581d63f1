// The analysis thread: turns each captured block into channel levels.
#pragma once

#include <atomic>

namespace lv {

// Runs about every 5 ms until *stop becomes true (forever without a stop
// flag): takes a new block from leftBins/rightBins when sampleReady = 1,
// transforms both under sampleLock, runs the analysis pass and clears
// sampleReady; publishes effectsActive/backgroundActive, refreshes the level
// indicator and writes pendingLevels under levelsLock (both not while
// effects play), and sets levelsReady on every pass.
void analysisThread(const std::atomic<bool>* stop = nullptr);

}  // namespace lv
