// Sleeping on a shared flag until another thread changes it.
//
// A thread that publishes a flag (a block for the analysis, a level set for
// the output) wakes the thread that sleeps on it at once, so that neither
// has to poll. One file per platform implements these.
#pragma once

#include <atomic>

namespace lv {

// Sleeps while flag holds expected, at most timeoutMs; returns at once when
// it holds another value. May return early.
void sleepWhileEquals(const std::atomic<int>& flag, int expected, int timeoutMs);

// Wakes every thread sleeping on flag.
void wakeSleepers(std::atomic<int>& flag);

}  // namespace lv
