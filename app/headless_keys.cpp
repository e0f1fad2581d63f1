/*
 * Builds the headless hotkey inputs and actions once as static tables and drives them with a Qt
 * timer that calls hotkeyTick every keyRepeatInterval ms. The actions change shared engine state
 * directly: knob angles, slider positions, the current mode, frameTail, the all-off flag and
 * appRunning for exit. The timer pointer is cleared when the timer is destroyed, so restarting it
 * or asking for its interval then does nothing or returns 0.
 */
#include "app/headless_keys.h"

#include <QTimer>
#include <chrono>
#include <thread>

#include "app/hooks.h"
#include "app/knob_math.h"
#include "app/parameters.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "devices/keystate.h"

namespace lv {

namespace {

constexpr uint32_t nameColour = 0x00B4FF;   // RGB(0, 180, 255)
constexpr int nameShownMs = 3000;
constexpr uint8_t batteryTail = 170;        // the device shows its battery level

QTimer* keyTimer = nullptr;

bool neverInFront() { return false; }

// Gadget 10 turns the left knob and any other value turns the right one. The dead zone is checked
// against the old angle before the knob parameters are recomputed.
void knobStep(int gadget, int degrees) {
    float& angle = gadget == 10 ? knobAngleLeft : knobAngleRight;
    angle = applyDeadZone(keyStepAngle(angle, degrees), angle);
    recomputeKnobParameters();
}

void sliderStep(int gadget, int step) {
    int& p = paramSliderPos[gadget - firstParamSlider];
    p = keyStepPosition(p, step);
    recomputeSliderParameter(gadget);
    // Gadget 30 is the slider that restarts the key timer, so the timer picks up the
    // keyRepeatInterval that was just recomputed.
    if (gadget == 30) restartHeadlessKeyTimer();
}

// Each call flips the flag, so pressing the key again turns the channels back on.
void allOff() { allChannelsOff = allChannelsOff.load() ? 0 : 1; }

// As the power button: save, let the devices go dark; the tick then pauses
// and sets keepRunning to 0, which the 500 ms timer turns into the exit.
void exitCommand() {
    saveSettingsAtExit("settings.ini");
    appRunning.store(0);
}

void stepMode(int direction) {
    const int mode = steppedMode(currentMode.load(), direction);
    currentMode.store(static_cast<uint8_t>(mode));
    loadModeSliders();
    const int slot = firstModeNameSlot + mode;
    // An empty language slot falls back to the built-in mode name.
    const std::string name = uiTexts[slot].empty() ? builtInUiText(slot) : uiTexts[slot];
    announceName(name, nameColour, nameShownMs);
}

void modeButton(int direction) {
    // The mode steps only when requestEffectStep declines the step.
    if (!requestEffectStep(direction)) stepMode(direction);
}

void battery() { frameTail = batteryTail; }
void batteryEnd() { frameTail = 0; }

void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

HotkeyActions makeActions() {
    HotkeyActions a;
    a.knobStep = knobStep;
    a.sliderStep = sliderStep;
    a.allChannelsOff = allOff;
    a.exit = exitCommand;
    a.modeButtonDown = modeButton;
    a.batteryRequest = battery;
    a.batteryRelease = batteryEnd;
    a.resetChannelSliders = resetChannelSliders;
    a.pause = pauseMs;
    return a;
}

}  // namespace

const HotkeyInputs& headlessKeyInputs() {
    static const HotkeyInputs in{keyDown, neverInFront};
    return in;
}

const HotkeyActions& headlessKeyActions() {
    static const HotkeyActions actions = makeActions();
    return actions;
}

void startHeadlessKeyTimer(QObject* owner) {
    // Deleting the previous timer first means a second start leaves only one timer ticking;
    // deleting a null pointer does nothing.
    delete keyTimer;
    keyTimer = new QTimer(owner);
    QObject::connect(keyTimer, &QTimer::timeout, [] { hotkeyTick(headlessKeyInputs(), headlessKeyActions()); });
    // Clears the pointer when the owner destroys the timer, so restartHeadlessKeyTimer never
    // touches a freed timer.
    QObject::connect(keyTimer, &QObject::destroyed, [] { keyTimer = nullptr; });
    keyTimer->start(keyRepeatInterval.load());
}

void restartHeadlessKeyTimer() {
    if (keyTimer) keyTimer->start(keyRepeatInterval.load());
}

int headlessKeyTimerInterval() { return keyTimer ? keyTimer->interval() : 0; }

}  // namespace lv
