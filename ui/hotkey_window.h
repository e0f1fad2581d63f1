// The key and remote-control commands of the window: the key timer 94 that
// runs hotkeyTick (devices/hotkeys.h) with the window's own commands, the
// main window as the window in front, and the keys the window receives
// where the desktop has no global key state. Main thread only.
#pragma once

#include "devices/hotkeys.h"

class QObject;

namespace lv {

// Commands other parts of the window own; the start-up fills them. Unset,
// the row does nothing.
struct WindowKeyCommands {
    void (*openConnectionDialog)() = nullptr;
    // Whether the connection dialog is open; unset: the engine hook's answer
    // (connectionDialogOpen, app/hooks.h).
    bool (*connectionDialogOpen)() = nullptr;
    void (*openRecordingControl)() = nullptr;   // M: the system's sound mixer
    void (*openHelp)() = nullptr;               // F1
    void (*closeConnectionDialog)() = nullptr;  // saving first (the dialog rule)
};
extern WindowKeyCommands windowKeyCommands;

// The window's inputs (global key state and the window's own keys; the main
// window is in front when it is the active window) and its commands.
const HotkeyInputs& windowHotkeyInputs();
const HotkeyActions& windowHotkeyActions();
bool mainWindowInFront();

// One tick now with the window's inputs and commands: nothing while a
// key pause lasts; otherwise the dialog key (dialogKeyTick), then the table.
void windowHotkeyTick();
void windowHotkeyTick(const HotkeyInputs& in, const HotkeyActions& actions);

// The key pause of a row (Space, F10, Home, P ...): the window's pause
// action does not sleep; it only rests the key table for that long, while
// frames, the mouse and repaints go on. The time left, and an end to it
// (tests).
int keyPauseLeftMs();
void endKeyPause();

// The key timer: one tick every keyRepeatInterval ms, owned by owner (the
// main window); also watches the window's keys where it must. The key-speed
// slider restarts it with the new period.
void startHotkeyTimer(QObject* owner);
void restartHotkeyTimer();
int hotkeyTimerInterval();   // 0 before it is started

// P down (or tapped in our windows since the last look) or remote code 4
// pending.
bool connectionDialogKeyPressed();

// P and remote code 4 toggle the connection dialog: a new press opens it
// when it is closed and saves and closes it when it is open, whichever of
// the main window and the dialog is in front (another program in front:
// with Shift, Alt and Ctrl, as for every key). A key held on does nothing
// more until it is let go. A new press is one our windows received since
// the last tick (newPress: a tap between two ticks counts, though no tick
// saw the key up), or the key down after a tick that saw it up. `held` is
// the rule's memory. Returns whether this tick toggles.
bool dialogKeyToggles(bool newPress, bool down, bool& held);
// Once per key tick, before the table.
void dialogKeyTick(const HotkeyInputs& in);

// The key events the window receives feed noteWindowKey, latched until the
// next tick: a key tapped between two ticks still counts (the global state
// only tells what is down at the moment of the tick), and where the global
// state cannot be read at all (no X server, or Wayland, whose clients never
// see the keys of others) the keys still work while the window has the
// focus. Returns whether the watch is installed.
bool watchWindowKeys();

// The virtual key of a Qt key (QKeyEvent::key) or, for keys of a layout
// without Latin letters, of the key's place (the X key code,
// QKeyEvent::nativeScanCode); 0 for neither.
int virtualKeyOfQtKey(int qtKey, unsigned int scanCode);

}  // namespace lv
