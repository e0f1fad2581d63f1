// Shared state of the light effects: the loaded effect body with its
// cursor, the script counters and the effect menu item ids.
//
// effectLines and its cursor are guarded by effectLinesLock: a load replaces
// them under the lock, the player takes it for each cursor move and line
// read. The rest are single atomic words. effectColour, effectsActive,
// effectStepRequest, effectRepeats, effectSpeed and masterBrightness live in
// app/state.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lv {

// The body of the loaded effect: its data lines in file order and the
// current line (-1 = none, always so for an empty list).
struct EffectLines {
    std::vector<std::string> lines;
    int cursor = -1;
};
extern std::mutex effectLinesLock;
extern EffectLines effectLines;

// Speed set by "speed=" lines, at most 16; 10 after every load and restart.
extern std::atomic<int32_t> scriptSpeed;
// Remaining passes of the current effect (a signed byte: it wraps).
extern std::atomic<int8_t> repeatsLeft;

// Effect menu items are numbered from firstEffectItem: item 210 is loaded
// only when picked, the automatic cycle runs over 211 .. effectItemEnd - 2,
// and the last item (effectItemEnd - 1) switches the player to random order.
constexpr int firstEffectItem = 210;
constexpr int firstCycleItem = 211;
extern std::atomic<int> effectItemEnd;       // one past the last item id
extern std::atomic<int> effectItemSelected;  // item the user chose last
extern std::atomic<int> effectItemCurrent;   // item loaded or to be loaded next

// Counts the effect loads the user started (start-up, menu) and the
// rebuilds of the effect item list. The player, having found nothing to
// play, tries the items again only after this changes.
extern std::atomic<uint32_t> effectChoices;

// Puts the values above back to their start-up values (empty body, no items,
// effectItemSelected = effectItemCurrent = 210), forgets the effect item
// texts and the file errors already reported, and restores the default
// random source. For tests, after lv::resetState().
void resetEffectState();

}  // namespace lv
