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
// To the tray, the window's state set to minimised (menu item 2, F8).
void toTrayMinimised();

// The window's state as the settings save it: position, height, toggles.
void captureWindowState();

// captureWindowState, then the settings file.
void saveWindowSettings();

// The window moved: saved unless the main window is minimised (or hidden
// in the tray), where its position means nothing.
void windowMoved();

// What gadgets of other parts of the window do (set at start-up).
struct GadgetLinks {
    void (*openConnectionDialog)() = nullptr;   // button 14
    void (*openRecordingControl)() = nullptr;   // button 16
    void (*autostartChanged)(int on) = nullptr; // button 18: create or delete the entry
};
extern GadgetLinks gadgetLinks;

// Start-up: buttons 17 and 18 take the saved "Tips" and "Autostart" and
// their clicks are posted, so the main loop registers the tooltips and
// makes the autostart entry follow the setting: "0" removes an entry left
// from before as "1" makes one.
void postStartToggles();

// The normal way out (close event, power button, exit command): save,
// switch the devices off, exit with code 0.
[[noreturn]] void exitFromWindow(bool save = true);

// Once per pass of the main loop: the effects started or ended, an exit
// command has saved already.
void mainLoopPass();

}  // namespace lv
