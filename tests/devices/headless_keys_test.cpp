// The headless engine's key commands: what each row does to the engine's
// own state, with the tick's pauses recorded instead of slept.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/headless_keys.h"
#include "app/hooks.h"
#include "app/knob_math.h"
#include "app/parameters.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "hotkeys_fixture.h"
#include "qt_app.h"

namespace lv {
namespace {

using test::desk;

// The lambdas in SetUp capture nothing and write here, so both lists live at file scope and are
// cleared before each test.
std::vector<std::pair<std::string, int>> names;   // announced names and their delays
// Each requested pause in milliseconds, recorded in place of sleeping.
std::vector<int> pauses;

class HeadlessKeys : public test::Hotkeys {
protected:
    // The base SetUp first resets shared state and the fake desk. Then the window is put behind
    // other programs, and the engine's own commands are taken with only the pause swapped for a
    // recorder.
    void SetUp() override {
        Hotkeys::SetUp();
        test::qtApp();
        useBuiltInUiTexts();
        names.clear();
        pauses.clear();
        hooks = InterfaceHooks{};
        // Every announced name must use colour 0x00B4FF; its text and display time are logged.
        hooks.showName = [](const std::string& t, uint32_t rgb, int ms) {
            EXPECT_EQ(rgb, 0x00B4FFu);
            names.emplace_back(t, ms);
        };
        desk().inFront = false;   // never a window in front headless
        actions_ = headlessKeyActions();
        actions_.pause = [](int ms) { pauses.push_back(ms); };
    }
    void TearDown() override {
        hooks = InterfaceHooks{};
        Hotkeys::TearDown();
    }
    // One tick with the engine's commands and its gate: not in front.
    void engineTick() {
        // Keys come from the fake desk, but the gate uses the engine's foreground test, which
        // reports false. Keys therefore need Shift, Alt and Control, or a pending remote code.
        HotkeyInputs in = test::fakeInputs();
        in.foreground = headlessKeyInputs().foreground;
        hotkeyTick(in, actions_);
    }
    void remote(int code) {
        // A pending remote code opens the gate by itself, so remote rows fire without modifiers.
        remoteKey = code;
        engineTick();
    }
    static void allThree() { hold({vkShift, vkAlt, vkControl}); }
    // Slider gadgets are numbered from firstParamSlider, hence the offset into paramSliderPos.
    static int pos(int gadget) { return paramSliderPos[gadget - firstParamSlider]; }
    static void setPos(int gadget, int p) {
        paramSliderPos[gadget - firstParamSlider] = p;
        // Recomputing keeps the derived parameter in step with the position just written, as a
        // slider move would.
        recomputeSliderParameter(gadget);
    }
    HotkeyActions actions_;
};

TEST_F(HeadlessKeys, NeverInFront) {
    EXPECT_FALSE(headlessKeyInputs().foreground());
    hold({87});
    engineTick();
    EXPECT_EQ(pos(20), 0);   // W alone: the gate stays shut
    allThree();
    engineTick();
    // All three modifiers open the gate, and W steps slider 20 by one.
    EXPECT_EQ(pos(20), 1);
}

TEST_F(HeadlessKeys, RemoteNextWhileEffectsPlayAsksForTheNextEffect) {
    effectsActive = 1;
    const int mode = currentMode.load();
    for (int tick = 0; tick < 3; ++tick) {
        effectStepRequest = 0;   // the player takes each request
        // Code 39 is the next-mode button. While effects play it only raises the step request to
        // 1, and code 38 sets it to 2, leaving the mode alone. Each press pauses 300 ms between
        // button down and up, giving four pauses.
        remote(39);
        EXPECT_EQ(effectStepRequest.load(), 1);
    }
    remote(38);
    EXPECT_EQ(effectStepRequest.load(), 2);
    EXPECT_EQ(currentMode.load(), mode);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(pauses, (std::vector<int>{300, 300, 300, 300}));
}

TEST_F(HeadlessKeys, RemoteNextWithMusicStepsTheModeEveryTick) {
    currentMode = 28;
    // Mode 29 stores its 18 channel positions as comma-separated text. Entering the mode loads
    // them, so the last slider reads 18.
    modeSliderPositions[29] = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";
    remote(39);
    EXPECT_EQ(currentMode.load(), 29);
    EXPECT_EQ(channelSliderPos[17], 18);   // the new mode's channel sliders
    remote(39);
    EXPECT_EQ(currentMode.load(), 0);      // wraps
    remote(38);
    EXPECT_EQ(currentMode.load(), 29);
    ASSERT_EQ(names.size(), 3u);
    // The announced name is built-in text 60 plus the mode number, shown for 3000 ms. Wrapping to
    // mode 0 announces text 60.
    EXPECT_EQ(names[0], std::make_pair(std::string(builtInUiText(60 + 29)), 3000));
    EXPECT_EQ(names[1].first, builtInUiText(60));
    EXPECT_EQ(effectStepRequest.load(), 0);
}

TEST_F(HeadlessKeys, KnobStepsWrapAndKeepOutOfTheDeadZone) {
    struct Case {
        float start;
        int code;   // 20 right arrow (left knob up), 18 left arrow
        float expected;
    };
    // Each step is 5 degrees and wraps past 360. Angles strictly between 100 and 170 are a dead
    // zone: 98 + 5 = 103 stops at 100, 172 - 5 = 167 stops at 170, and further steps toward it
    // stay put.
    const Case cases[] = {
        {180, 20, 185}, {358, 20, 3}, {2, 18, 357},
        {98, 20, 100},   // 103 lies in the dead zone: held at the end of travel
        {100, 20, 100}, {172, 18, 170}, {170, 18, 170},
    };
    for (const Case& c : cases) {
        knobAngleLeft = c.start;
        remote(c.code);
        EXPECT_FLOAT_EQ(knobAngleLeft, c.expected) << c.start << " code " << c.code;
        // Effect speed is 25 minus the knob's value, recomputed after each step.
        EXPECT_FLOAT_EQ(effectSpeed.load(),
                        static_cast<float>(25 - knobValue(c.expected, leftKnobMin, leftKnobMax)));
    }
}

TEST_F(HeadlessKeys, RightArrowForThreeTicks) {
    knobAngleLeft = 200;
    allThree();
    hold({39});
    // A held key fires once per tick, so three ticks of 5 degrees take 200 to 215.
    for (int i = 0; i < 3; ++i) engineTick();
    EXPECT_FLOAT_EQ(knobAngleLeft, 215);
    EXPECT_FLOAT_EQ(effectSpeed.load(), static_cast<float>(25 - knobValue(215, leftKnobMin, leftKnobMax)));
}

TEST_F(HeadlessKeys, BrightnessKnobFollowsUpAndDown) {
    knobAngleRight = 40;
    remote(17);
    EXPECT_FLOAT_EQ(knobAngleRight, 45);
    // Master brightness is the right knob's value divided by 64.
    EXPECT_FLOAT_EQ(masterBrightness.load(),
                    static_cast<float>(knobValue(45, rightKnobMin, rightKnobMax)) / 64.0f);
    // Code 21 turns the same knob down: 45 - 5 - 5 = 35.
    remote(21);
    remote(21);
    EXPECT_FLOAT_EQ(knobAngleRight, 35);
}

TEST_F(HeadlessKeys, SliderStepsClampAndRecompute) {
    // Positions clamp to 0..63, so 63 + 1 stays 63. Effect repeats track position + 1 here.
    setPos(24, 63);
    remote(36);   // ]
    EXPECT_EQ(pos(24), 63);
    EXPECT_EQ(effectRepeats.load(), 64);
    remote(35);
    EXPECT_EQ(pos(24), 62);
    EXPECT_EQ(effectRepeats.load(), 63);

    setPos(29, 58);
    remote(31);   // N
    // Slider 29 moves in tens. 58 + 10 clamps to 63, giving background colour 6, and 63 - 10 = 53
    // gives 5.
    EXPECT_EQ(pos(29), 63);
    EXPECT_EQ(backgroundColour.load(), 6);
    remote(34);   // B
    EXPECT_EQ(pos(29), 53);
    EXPECT_EQ(backgroundColour.load(), 5);

    setPos(28, 0);
    remote(28);   // C at 0 stays 0
    EXPECT_EQ(pos(28), 0);
    EXPECT_EQ(backgroundBrightness.load(), 1);
    remote(25);
    EXPECT_EQ(backgroundBrightness.load(), 5);   // round(1 x 4.02 + 1)
}

TEST_F(HeadlessKeys, KeySpeedRestartsTheTimer) {
    QObject owner;
    // Starting the timer sets its interval from the key-speed slider: 627 ms at position 0.
    startHeadlessKeyTimer(&owner);
    EXPECT_EQ(headlessKeyTimerInterval(), 627);
    allThree();
    hold({68});   // D
    engineTick();
    EXPECT_EQ(pos(30), 1);
    // One step of slider 30 lowers the repeat interval to 618 and restarts the running timer with
    // it.
    EXPECT_EQ(keyRepeatInterval.load(), 618);
    EXPECT_EQ(headlessKeyTimerInterval(), 618);
    // D is let go first, or it would step up again in the same tick as S.
    desk().down.erase(68);
    hold({83});   // S
    engineTick();
    // The second S tick clamps at 0, and the interval returns to 627.
    engineTick();
    EXPECT_EQ(pos(30), 0);
    EXPECT_EQ(headlessKeyTimerInterval(), 627);
}

TEST_F(HeadlessKeys, SpaceBatteryAndChannelReset) {
    remote(19);
    // Code 19 flips all channels off each time it fires.
    EXPECT_EQ(allChannelsOff.load(), 1);
    remote(19);
    EXPECT_EQ(allChannelsOff.load(), 0);
    remote(1);
    // The battery request sets the frame tail to 170 (0xAA).
    EXPECT_EQ(frameTail.load(), 170);
    EXPECT_EQ(pauses, (std::vector<int>{300, 300, 300}));

    channelSliderPos.fill(5);
    allThree();
    hold({48});
    // Key 48 with all three modifiers resets every channel slider to 32 and recomputes each gain
    // from it.
    engineTick();
    for (int y : channelSliderPos) EXPECT_EQ(y, 32);
    EXPECT_FLOAT_EQ(channelGain[0].load(), channelGainFor(32));
}

// The quit key saves as every way out does: an edit of the file made since
// it was read (here the moment before) is what gets saved.
TEST_F(HeadlessKeys, ExitSavesThenEndsTheLoop) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    // The temporary folder becomes the working folder, so the relative settings.ini lands there
    // and goes with it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    readSettings("settings.ini");   // none yet: the defaults
    currentMode = 5;
    {
        QFile edit("settings.ini");
        ASSERT_TRUE(edit.open(QIODevice::WriteOnly));
        // Written after the read as an outside edit would be, with a byte-order mark and CRLF
        // lines.
        edit.write("\xEF\xBB\xBF\r\nMode = 21\r\n");
    }
    remote(0);   // F10's code
    QFile saved("settings.ini");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Mode 21 from the edit survives, although currentMode was 5 when the exit saved.
    EXPECT_TRUE(saved.readAll().contains("Mode = 21\r\n"));
    QDir::setCurrent(before);
    // Exiting clears both running flags and pauses once for 300 ms.
    EXPECT_EQ(appRunning.load(), 0);
    EXPECT_EQ(keepRunning.load(), 0);
    EXPECT_EQ(pauses, (std::vector<int>{300}));
}

TEST_F(HeadlessKeys, WindowRowsDoNothing) {
    const int height = windowHeight;
    // The headless actions leave these window rows unset. Firing them therefore changes no window
    // height, autostart flag or announced name.
    for (int code : {2, 4, 5, 6, 7, 8, 3}) remote(code);   // panel, dialog, file, mixer, tips, autostart, tray
    EXPECT_EQ(windowHeight, height);
    EXPECT_EQ(autostartOn.load(), 0);
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace lv
