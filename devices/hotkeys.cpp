// The key and remote-control table and the tick that runs it.
#include "devices/hotkeys.h"

#include "app/state.h"

namespace lv {

namespace {
using C = HotkeyCommand;
constexpr HotkeyRow row(int key, int remote, HotkeyCommand c, int pauseMs = 0) {
    return {key, remote, c, 0, 0, pauseMs};
}
constexpr HotkeyRow slider(int key, int remote, int gadget, int step) {
    return {key, remote, C::sliderStep, gadget, step, 0};
}
}  // namespace

const std::array<HotkeyRow, hotkeyRowCount> hotkeyRows = {{
    row(39, 20, C::knobLeftUp),               // Right arrow
    row(37, 18, C::knobLeftDown),             // Left arrow
    row(38, 17, C::knobRightUp),              // Up arrow
    row(40, 21, C::knobRightDown),            // Down arrow
    row(32, 19, C::allChannelsOff, 300),      // Space
    row(121, 0, C::exit, 300),                // F10
    row(36, 2, C::extensionPanel, 300),       // Home
    row(33, 39, C::nextModeOrEffect, 300),    // Page Up: ">"
    row(34, 38, C::previousModeOrEffect, 300),// Page Down: "<"
    row(35, 1, C::batteryRequest, 300),       // End
    row(80, 4, C::connectionDialog, 700),     // P
    row(69, 5, C::effectFile),                // E
    row(77, 6, C::soundMixer),                // M
    row(191, 7, C::tips, 300),                // /
    row(65, 8, C::autostart, 300),            // A
    row(48, -1, C::resetChannelSliders),      // 0
    slider(87, 23, 20, +1),                   // W  agcSpeed
    slider(81, 24, 20, -1),                   // Q
    slider(84, 27, 21, +1),                   // T  fallSpeed
    slider(82, 26, 21, -1),                   // R
    slider(85, 30, 22, +1),                   // U  compressionLevel
    slider(89, 29, 22, -1),                   // Y
    slider(79, 33, 23, +1),                   // O  effectDelay
    slider(73, 32, 23, -1),                   // I
    slider(221, 36, 24, +1),                  // ]  effectRepeats
    slider(219, 35, 24, -1),                  // [
    slider(68, -1, 30, +1),                   // D  keyRepeatInterval
    slider(83, -1, 30, -1),                   // S
    slider(71, 9, 31, +1),                    // G  onOffThreshold
    slider(70, 12, 31, -1),                   // F
    slider(74, 15, 25, +1),                   // J  pauseLevel
    slider(72, 22, 25, -1),                   // H
    slider(76, 14, 26, +1),                   // L  backgroundDelay
    slider(75, 13, 26, -1),                   // K
    slider(88, -1, 27, +1),                   // X  backgroundRise
    slider(90, -1, 27, -1),                   // Z
    slider(86, 25, 28, +1),                   // V  backgroundBrightness
    slider(67, 28, 28, -1),                   // C
    slider(78, 31, 29, +10),                  // N  backgroundColour
    slider(66, 34, 29, -10),                  // B
    slider(190, 11, 32, +1),                  // .  tailBrightness
    slider(188, 10, 32, -1),                  // ,
    slider(187, 37, 33, +1),                  // =  expansion
    slider(189, 40, 33, -1),                  // -
    row(119, -1, C::toTray),                  // F8
    row(118, -1, C::restoreFromTray),         // F7
    row(112, -1, C::help),                    // F1
    row(-1, 3, C::trayToggle, 700),           // remote 3 only
}};

namespace {

template <typename... A>
void call(void (*f)(A...), A... args) {
    if (f) f(args...);
}

void run(const HotkeyRow& r, const HotkeyActions& act) {
    switch (r.command) {
    case C::knobLeftUp: call(act.knobStep, 10, +knobKeyStep); break;
    case C::knobLeftDown: call(act.knobStep, 10, -knobKeyStep); break;
    case C::knobRightUp: call(act.knobStep, 11, +knobKeyStep); break;
    case C::knobRightDown: call(act.knobStep, 11, -knobKeyStep); break;
    case C::allChannelsOff: call(act.allChannelsOff); break;
    case C::exit: call(act.exit); break;
    case C::extensionPanel: call(act.extensionPanel); break;
    case C::nextModeOrEffect: call(act.modeButtonDown, +1); break;
    case C::previousModeOrEffect: call(act.modeButtonDown, -1); break;
    case C::batteryRequest: call(act.batteryRequest); break;
    case C::connectionDialog:
        if (!(act.connectionDialogOpen && act.connectionDialogOpen())) call(act.openConnectionDialog);
        break;
    case C::effectFile: call(act.pickEffectFile); break;
    case C::soundMixer: call(act.openSoundMixer); break;
    case C::tips: call(act.toggleTips); break;
    case C::autostart: call(act.toggleAutostart); break;
    case C::resetChannelSliders: call(act.resetChannelSliders); break;
    case C::sliderStep: call(act.sliderStep, r.slider, r.step); break;
    case C::toTray: call(act.toTray); break;
    case C::restoreFromTray: call(act.restoreFromTray); break;
    case C::help: call(act.openHelp); break;
    case C::trayToggle:
        if (act.minimised && act.minimised())
            call(act.restoreFromTray);
        else
            call(act.toTray);
        break;
    }
    if (r.pauseMs > 0) call(act.pause, r.pauseMs);
    // What follows the pause.
    switch (r.command) {
    case C::exit: keepRunning.store(0); break;
    case C::nextModeOrEffect: call(act.modeButtonUp, +1); break;
    case C::previousModeOrEffect: call(act.modeButtonUp, -1); break;
    default: break;
    }
}

}  // namespace

bool hotkeyGateOpen(const HotkeyInputs& in, int remote) {
    if (in.foreground && in.foreground()) return true;
    if (remote < 255) return true;
    if (!in.keyDown) return false;
    // All three are looked at (a look takes a latched press).
    const bool shift = in.keyDown(vkShift);
    const bool alt = in.keyDown(vkAlt);
    const bool ctrl = in.keyDown(vkControl);
    return shift && alt && ctrl;
}

void hotkeyTick(const HotkeyInputs& in, const HotkeyActions& act) {
    // A battery request made by a key lasts while the key is held: there is
    // no mouse release to end it, and a request left on would make the
    // devices show their battery for good.
    static bool batteryHeld = false;
    bool battery = false;
    // One look at the remote code per tick: every row compares the same.
    const int remote = remoteKey.load();
    if (hotkeyGateOpen(in, remote)) {
        for (const HotkeyRow& r : hotkeyRows) {
            const bool key = r.key >= 0 && in.keyDown && in.keyDown(r.key);
            if (key || (r.remote >= 0 && remote == r.remote)) {
                run(r, act);
                if (r.command == C::batteryRequest) battery = true;
            }
        }
    }
    if (batteryHeld && !battery) call(act.batteryRelease);
    batteryHeld = battery;
}

float keyStepAngle(float stored, int degrees) {
    float a = stored + static_cast<float>(degrees);
    if (a > 360.0f) a -= 360.0f;
    if (a < 0.0f) a += 360.0f;
    return a;
}

int keyStepPosition(int position, int step) {
    const int p = position + step;
    return p < 0 ? 0 : (p > 63 ? 63 : p);
}

}  // namespace lv
