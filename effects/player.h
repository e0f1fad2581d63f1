// The effect player: plays the loaded effect while effectsActive is 1,
// hands each level line to the output thread and moves on through the
// effect items when an effect has run its passes.
#pragma once

#include <atomic>

namespace lv {

constexpr int playerIdleMs = 10;
// The wait of a pass when nothing can play: the body holds no level line and
// every item has been tried since the last level set (or endless repeats
// hold the player on this body). The player then reads and announces
// nothing more until the user picks an effect, asks for the next or the
// previous one, or the item list is rebuilt.
constexpr int playerRestMs = 100;
constexpr int endlessRepeats = 64;

// The items the automatic cycle runs over: 211 .. itemEnd - 2 (item 210 is
// loaded only when picked, the last item stands for random order). A list
// of fewer than three items has no such range; its items 210 .. itemEnd - 1
// make up the cycle instead, so that a file of one or two effects plays.
// Empty (count 0) without items.
struct EffectCycle {
    int first;
    int last;
    int count() const { return last >= first ? last - first + 1 : 0; }
};
EffectCycle effectCycle(int itemEnd);

// The item a restart moves to from current: back one for a previous
// request (2), on one for a next request (1) or when the passes are used up
// (left <= 0, no request), wrapping at the ends of the cycle. From outside
// the cycle a previous step lands on its last item, a next step on its
// first.
int steppedItem(int current, int request, int left, EffectCycle cycle);

// The player thread. Runs until *stop becomes true (never when stop is
// null); a hold in progress ends early when stop is set.
void effectPlayer(const std::atomic<bool>* stop = nullptr);

// One step of the player: moves the cursor (restarting, repeating or
// changing the effect as needed) and carries out the line under it. Returns
// how long to wait before the next step in ms: the hold time after a level
// line, 0 after a directive, and playerIdleMs while effects are off, while
// the body is empty and at the start of a pass through a body without
// level lines (so such a body does not keep a core busy); playerRestMs
// instead when nothing can play.
//
// A body without level lines does not spend passes: the restart moves on to
// the next item at once, reading the file once per item tried, until a
// level set is handed over or every item of the cycle has been tried.
int effectPlayerStep();

// The random source of the player and of "random color from " lines:
// random(n) returns a uniform integer 0..n. Null restores the default.
using EffectRandom = int (*)(int n);
void setEffectRandom(EffectRandom source);
int effectRandom(int n);

}  // namespace lv
