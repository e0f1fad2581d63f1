/*
 * Defines the shared effect state with its start-up values, and resetEffectState, which restores
 * them and then calls the loader's and the player's own resets.
 */
#include "effects/effect_state.h"

namespace lv {

std::mutex effectLinesLock;
EffectLines effectLines;
std::atomic<int32_t> scriptSpeed{10};
std::atomic<int8_t> repeatsLeft{0};
std::atomic<int> effectItemEnd{firstEffectItem};
std::atomic<int> effectItemSelected{firstEffectItem};
std::atomic<int> effectItemCurrent{firstEffectItem};
std::atomic<uint32_t> effectChoices{0};

// The private state of the loader and the player (their own files).
void resetEffectFileState();
void resetPlayerState();

void resetEffectState() {
    {
        std::lock_guard<std::mutex> g(effectLinesLock);
        effectLines = {};
    }
    scriptSpeed = 10;
    repeatsLeft = 0;
    effectItemSelected = firstEffectItem;
    effectItemCurrent = firstEffectItem;
    // effectItemEnd is not set here; resetEffectFileState puts it back to 210 under itemsLock.
    resetEffectFileState();
    resetPlayerState();
}

}  // namespace lv
