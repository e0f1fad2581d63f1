// The effect player: plays the loaded effect while effectsActive is 1,
// hands each level line to the output thread and moves on through the
// effect items when an effect has run its passes.
#pragma once

#include <atomic>

namespace lv {

constexpr int playerIdleMs = 10;
constexpr int endlessRepeats = 64;

// The player thread. Runs until *stop becomes true (never when stop is
// null); a hold in progress ends early when stop is set.
void effectPlayer(const std::atomic<bool>* stop = nullptr);

// One step of the player: moves the cursor (restarting, repeating or
// changing the effect as needed) and carries out the line under it. Returns
// how long to wait before the next step in ms: the hold time after a level
// line, 0 after a directive, and playerIdleMs while effects are off, while
// the body is empty and after the directive that begins a pass through a
// body without level lines (so such a body does not keep a core busy).
int effectPlayerStep();

// The random source of the player and of "random color from " lines:
// random(n) returns a uniform integer 0..n. Null restores the default.
using EffectRandom = int (*)(int n);
void setEffectRandom(EffectRandom source);
int effectRandom(int n);

}  // namespace lv
