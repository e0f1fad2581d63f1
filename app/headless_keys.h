// The key and remote-control commands of the headless engine: the rows that
// make sense without a window (knobs, sliders, channels off, exit, mode or
// effect step, battery request, channel reset); the others do nothing. With
// no window in front, keys need Shift+Alt+Ctrl held; remote codes always
// pass. Main thread only.
#pragma once

#include "devices/hotkeys.h"

class QObject;

namespace lv {

// The engine's inputs (global key state, never in front) and commands.
const HotkeyInputs& headlessKeyInputs();
const HotkeyActions& headlessKeyActions();

// The key timer: hotkeyTick every keyRepeatInterval ms, with owner as
// parent; the key-speed slider restarts it with the new interval.
void startHeadlessKeyTimer(QObject* owner);
void restartHeadlessKeyTimer();
// Its period now (0 before it is started).
int headlessKeyTimerInterval();

}  // namespace lv
