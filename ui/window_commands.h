// What the window's main loop does: the gadget commands, the actions the
// keys and the remote share with them, and the checks made once per pass of
// the loop. Main thread only.
#pragma once

#include "ui/gadget_events.h"

namespace lv {

// The handler of every gadget event (set with setGadgetHandler).
void handleGadgetEvent(const GadgetEvent& event);

// Step the display mode by -1 or +1, wrapping within 0..29: the channel
// sliders of the new mode, its name shown, the channel tooltips renumbered.
void stepMode(int direction);

// Hide the main window to the tray, and back.
void toTray();
void restoreFromTray();

// The window's state as the settings save it: position, height, toggles.
void captureWindowState();

// The normal way out (close event, power button, exit command): save,
// switch the devices off, exit with code 0.
[[noreturn]] void exitFromWindow(bool save = true);

// Once per pass of the main loop: the effects started or ended, an exit
// command has saved already.
void mainLoopPass();

}  // namespace lv
