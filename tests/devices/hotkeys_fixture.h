// Shared pieces of the key-command tests: a fake keyboard, a fake window in
// front or not, and commands that write what they were asked into a log.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/state.h"
#include "devices/hotkeys.h"
#include "devices/keystate.h"

namespace lv::test {

struct FakeDesk {
    std::set<int> down;            // virtual keys held
    bool inFront = true;           // the main window is the active window
    bool dialogOpen = false;
    bool minimised = false;
    std::vector<std::string> log;  // commands run, in order
};

inline FakeDesk& desk() {
    static FakeDesk d;
    return d;
}

inline void note(const std::string& s) { desk().log.push_back(s); }
inline std::string signedStep(int n) { return (n > 0 ? "+" : "") + std::to_string(n); }

inline HotkeyInputs fakeInputs() {
    HotkeyInputs in;
    in.keyDown = [](int vk) { return desk().down.count(vk) > 0; };
    in.foreground = [] { return desk().inFront; };
    return in;
}

// Every command writes its name (and arguments) into the log.
inline HotkeyActions loggingActions() {
    HotkeyActions a;
    a.knobStep = [](int g, int d) { note("knob " + std::to_string(g) + " " + signedStep(d)); };
    a.sliderStep = [](int g, int s) { note("slider " + std::to_string(g) + " " + signedStep(s)); };
    a.allChannelsOff = [] { note("channels off"); };
    a.exit = [] { note("exit"); };
    a.extensionPanel = [] { note("panel"); };
    a.modeButtonDown = [](int d) { note("button down " + signedStep(d)); };
    a.modeButtonUp = [](int d) { note("button up " + signedStep(d)); };
    a.batteryRequest = [] { note("battery"); };
    a.openConnectionDialog = [] { note("dialog"); };
    a.connectionDialogOpen = [] { return desk().dialogOpen; };
    a.pickEffectFile = [] { note("effect file"); };
    a.openSoundMixer = [] { note("mixer"); };
    a.toggleTips = [] { note("tips"); };
    a.toggleAutostart = [] { note("autostart"); };
    a.resetChannelSliders = [] { note("reset sliders"); };
    a.toTray = [] { note("to tray"); };
    a.restoreFromTray = [] { note("restore"); };
    a.openHelp = [] { note("help"); };
    a.minimised = [] { return desk().minimised; };
    a.pause = [](int ms) { note("pause " + std::to_string(ms)); };
    return a;
}

class Hotkeys : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        clearWindowKeys();
        desk() = FakeDesk{};
    }
    void TearDown() override {
        resetState();   // an exit row leaves keepRunning at 0
        clearWindowKeys();
    }
    static void hold(std::initializer_list<int> keys) { desk().down.insert(keys); }
    static std::vector<std::string> tick(const HotkeyActions& actions = loggingActions()) {
        desk().log.clear();
        hotkeyTick(fakeInputs(), actions);
        return desk().log;
    }
};

}  // namespace lv::test
