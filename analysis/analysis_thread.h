// The analysis thread: turns each captured block into channel levels.
#pragma once

#include <atomic>

namespace lv {

// Runs until *stop becomes true (forever without a stop flag). A pass takes
// a new block from leftBins/rightBins when sampleReady = 1, transforms both
// under sampleLock, runs the analysis pass and clears sampleReady; it
// publishes effectsActive/backgroundActive and, while no effects play,
// refreshes the level indicator and writes pendingLevels under levelsLock,
// then sets levelsReady.
//
// While USB light devices are open (lightDevicesOpen > 0) a pass runs about
// every 5 ms and every pass hands its set over, as the devices' report
// cadence wants. Otherwise the thread sleeps until the next block (at most
// 100 ms; 5 ms for 250 ms after the effects end), and a pass hands over
// only a set that differs from the last one (or is curved by another
// expansion, or was overwritten in pendingLevels). The levels published
// per block are the same either way: a pass without a block changes no
// state but what "all channels off" clears.
void analysisThread(const std::atomic<bool>* stop = nullptr);

// Runs a pass now rather than at the next block or time-out. For whoever
// changes what a pass publishes between blocks: currentMode,
// allChannelsOff, expansion, or lightDevicesOpen.
void wakeAnalysis();

}  // namespace lv
