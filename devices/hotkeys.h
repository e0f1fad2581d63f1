// Keyboard and remote-control commands: hotkeyTick runs every
// keyRepeatInterval ms on the interface thread, looks at a fixed set of keys
// and at remoteKey, and runs the command of every row that fires, in table
// order. Holding a key or a remote button repeats its command once a tick.
//
// The tick itself decides nothing about the window or the engine: it gets
// the key state, whether the main window is in front, and the commands
// through small tables. The window (ui/hotkey_window.h) and the headless
// engine (app/headless_keys.h) each fill their own. Main thread only.
#pragma once

#include <array>

namespace lv {

// Virtual-key codes (Windows numbering) of the keys the gate looks at.
constexpr int vkShift = 16;
constexpr int vkControl = 17;
constexpr int vkAlt = 18;
constexpr int vkConnectionDialog = 80;   // P
constexpr int remoteConnectionDialog = 4;

enum class HotkeyCommand : int {
    knobLeftUp, knobLeftDown, knobRightUp, knobRightDown,
    allChannelsOff, exit, extensionPanel, nextModeOrEffect, previousModeOrEffect,
    batteryRequest, connectionDialog, effectFile, soundMixer, tips, autostart,
    resetChannelSliders, sliderStep, toTray, restoreFromTray, help, trayToggle,
};

// One row: key (virtual-key code, -1 none), remote code (-1 none), command,
// for slider steps the slider and step, and the pause after the command.
struct HotkeyRow {
    int key;
    int remote;
    HotkeyCommand command;
    int slider;    // gadget 20..33 for sliderStep, else 0
    int step;      // slider step (+-1, +-10)
    int pauseMs;
};
constexpr int hotkeyRowCount = 48;
extern const std::array<HotkeyRow, hotkeyRowCount> hotkeyRows;

// Degrees a knob turns per key tick.
constexpr int knobKeyStep = 5;

// What the tick reads.
struct HotkeyInputs {
    bool (*keyDown)(int vk) = nullptr;     // pressed now or since the last look
    bool (*foreground)() = nullptr;        // the main window is the active window
};

// What the rows do. An unset entry does nothing (a row that needs a window
// does nothing without one).
struct HotkeyActions {
    void (*knobStep)(int gadget, int degrees) = nullptr;   // gadget 10 or 11
    void (*sliderStep)(int gadget, int step) = nullptr;    // gadget 20..33
    void (*allChannelsOff)() = nullptr;
    // Power light, save, appRunning 0; after the row's pause the tick sets
    // keepRunning to 0 and the main loop ends the process.
    void (*exit)() = nullptr;
    void (*extensionPanel)() = nullptr;
    // The "<" (-1) and ">" (+1) buttons: pressed picture and the step (next
    // or previous effect while effects play, else the mode); after the
    // row's pause the button is released.
    void (*modeButtonDown)(int direction) = nullptr;
    void (*modeButtonUp)(int direction) = nullptr;
    void (*batteryRequest)() = nullptr;
    // The first tick after a battery request whose key or remote button is
    // no longer held (the button's request ends when the mouse lets go).
    void (*batteryRelease)() = nullptr;
    void (*openConnectionDialog)() = nullptr;
    bool (*connectionDialogOpen)() = nullptr;
    void (*pickEffectFile)() = nullptr;
    void (*openSoundMixer)() = nullptr;
    void (*toggleTips)() = nullptr;
    void (*toggleAutostart)() = nullptr;
    void (*resetChannelSliders)() = nullptr;
    void (*toTray)() = nullptr;           // to the tray, window minimised
    void (*restoreFromTray)() = nullptr;
    void (*openHelp)() = nullptr;
    bool (*minimised)() = nullptr;        // for remote code 3
    void (*pause)(int ms) = nullptr;      // blocks the interface thread
};

// The gate: the main window in front, a remote code pending, or Shift, Alt
// and Ctrl all held (keys then work while another program has the focus).
bool hotkeyGateOpen(const HotkeyInputs& in, int remote);

// One tick: the gate, then every row in order.
void hotkeyTick(const HotkeyInputs& in, const HotkeyActions& act);

// A knob's angle after a key step: stored + degrees, wrapped into 0..360
// (above 360 less 360, below 0 plus 360). The knob's dead-zone rule still
// applies when it is set.
float keyStepAngle(float stored, int degrees);

// A parameter slider's position after a key step, clamped to 0..63.
int keyStepPosition(int position, int step);

}  // namespace lv
