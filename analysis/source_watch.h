// The sound server's sources, kept by a thread of their own from the
// server's events, so that menus and pages read the list without ever
// asking the server (which may be slow, hung or gone).
#pragma once

#include <atomic>
#include <vector>

#include "analysis/audio_backend.h"

namespace lv {

// Starts the watch thread (once; later calls do nothing). It connects to
// the platform's sound server, lists its sources, follows its events, and
// while the server is gone tries again every 2 s.
void startSourceWatch();

// The last list: outputs' monitors first, then the inputs. False (and an
// empty list) while the server has not been reached.
bool watchedSources(std::vector<AudioSource>* sources);

// One more each time the list changes (any thread may read it).
extern std::atomic<int> sourceListGeneration;

// Called on the watch thread after each change of the list (null: none).
void setSourceListHook(void (*hook)());

}  // namespace lv
