// The output thread: the single consumer of published level sets.
//
// For every set flagged by levelsReady it curves the levels into
// serialLevels (sent by the serial tick) and writes three reports to every
// enabled light device in the slot table: LevelReports to level devices,
// SwitchReports to the older on/off devices ("Lumivexor"). A newer set that
// arrives while a set is being written replaces it at the next group. When
// appRunning goes to 0 it switches the enabled on/off devices dark once and
// sets appRunning to 100.
#pragma once

#include <atomic>

namespace lv {

// Thread body; runs until *stop becomes true (forever without one).
void outputThread(const std::atomic<bool>* stop = nullptr);

}  // namespace lv
