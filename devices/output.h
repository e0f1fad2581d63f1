// The output thread: the single consumer of published level sets.
//
// For every set flagged by levelsReady it curves the levels into
// serialLevels (sent by the serial tick) and writes three reports to every
// enabled light device in the slot table: LevelReports to level devices,
// SwitchReports to the older on/off devices ("Lumivexor"). A newer set that
// arrives while a set is being written replaces it at the next group. When
// appRunning goes to 0 it switches the enabled on/off devices dark once and
// sets appRunning to 100 (noticed within 50 ms).
//
// A device whose write hangs (it stopped taking reports) holds up the others
// for at most one stall period (devices/output_watch.h): a standby worker
// goes on with the next slot, and the hanging slot is skipped until its
// write comes back. The thread is woken by the producers for each set and
// does no enumeration and no allocation per set.
#pragma once

#include <atomic>
#include <cstdint>

namespace lv {

// One more consumer of the level sets (the network outputs): called with the
// curved levels of every set right after they are stored in serialLevels,
// and once with all zeros and last = true after the shutdown switch-off. It
// only copies the set and returns. Null: nothing is called.
using LevelSetTap = void (*)(const int32_t* levels, bool last);
extern std::atomic<LevelSetTap> levelSetTap;

// Called by the output thread when it has written (or dropped) the sets it
// was given and is about to wait for the next: a consumer may do its own
// sending here without moving a single report of the light devices. Null:
// nothing is called.
using LevelSetsDone = void (*)();
extern std::atomic<LevelSetsDone> levelSetsDone;

// Thread body; runs until *stop becomes true (forever without one). At most
// one runs at a time. When it stops, it waits for writes still hanging in
// its workers.
void outputThread(const std::atomic<bool>* stop = nullptr);

}  // namespace lv
