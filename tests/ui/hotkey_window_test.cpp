// The window's key commands on the offscreen platform: a stand-in main
// window with the real knobs, sliders and buttons; keys from a fake keyboard
// or from Qt key events, commands the window's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "app/knob_math.h"
#include "app/parameters.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "devices/keystate.h"
#include "knob_slider_fixture.h"
#include "ui/connection_dialog.h"
#include "ui/hotkey_window.h"
#include "ui/window_commands.h"
#include "ui/image_button.h"
#include "ui/notice.h"
#include "ui/panel_buttons.h"
#include "ui/picture_gadget.h"

namespace lv {
namespace {

std::set<int> held;
bool fakeKeyDown(int vk) { return held.count(vk) > 0; }
int dialogsOpened = 0;

// The main loop's part: knob changes recompute their parameters.
void loopHandler(const GadgetEvent& e) {
    mainLoopHandler(e);
    if (e.type == knobChanged) recomputeKnobParameters();
}

class HotkeyWindow : public KnobSliderTest {
protected:
    void SetUp() override {
        KnobSliderTest::SetUp();
        held.clear();
        dialogsOpened = 0;
        clearWindowKeys();
        endKeyPause();
        dialogTick();   // no key held: the dialog key starts let go
        useBuiltInUiTexts();
        setGadgetHandler(loopHandler);
        createImageButtons(panel.get());
        createRoundButtons(panel.get());
        auto* counter = new QLabel(panel.get());
        counter->setGeometry(113, 360, 20, 15);
        registerGadget(19, counter);
        windowKeyCommands = {};
        windowKeyCommands.openConnectionDialog = [] { ++dialogsOpened; };
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }
    void TearDown() override {
        windowKeyCommands = {};
        clearWindowKeys();
        endKeyPause();
        KnobSliderTest::TearDown();
        resetPanelButtons();
        resetState();
    }
    // One tick: the window's commands and its idea of who is in front, keys
    // from the fake keyboard; the pauses are not slept.
    void tick(void (*pause)(int) = [](int) {}) {
        HotkeyActions actions = windowHotkeyActions();
        actions.pause = pause;
        hotkeyTick(HotkeyInputs{fakeKeyDown, mainWindowInFront}, actions);
        runPostedEvents();
    }
    static void press(std::initializer_list<int> keys) { held = keys; }
    // The dialog key alone, as the window's tick runs it first.
    static void dialogTick() { dialogKeyTick(HotkeyInputs{fakeKeyDown, mainWindowInFront}); }
    static QString repeatText() { return qobject_cast<QLabel*>(gadget(19))->text(); }
    static void setSlider(int g, int p) { setSliderPosition(g, p); }
};

TEST_F(HotkeyWindow, RepeatSliderStopsAtItsEndAndShowsInfinity) {
    setSlider(24, 62);
    press({221});   // ]
    tick();
    EXPECT_EQ(paramSliderPos[4], 63);
    EXPECT_EQ(effectRepeats.load(), 64);
    EXPECT_EQ(repeatText(), QString::fromUtf8("∞"));
    tick();
    EXPECT_EQ(paramSliderPos[4], 63);
    EXPECT_EQ(canvasSlider(24)->shownPosition(), 63);
    press({219});   // [
    tick();
    EXPECT_EQ(effectRepeats.load(), 63);
    EXPECT_EQ(repeatText(), QString(" 63"));
}

TEST_F(HotkeyWindow, ColourSliderStepsByTen) {
    setSlider(29, 58);
    press({78});   // N
    tick();
    EXPECT_EQ(paramSliderPos[9], 63);
    EXPECT_EQ(backgroundColour.load(), 6);
    press({66});   // B
    tick();
    EXPECT_EQ(paramSliderPos[9], 53);
    EXPECT_EQ(backgroundColour.load(), 5);
    EXPECT_EQ(canvasSlider(29)->shownPosition(), 53);
}

TEST_F(HotkeyWindow, KeySpeedRestartsTheTimer) {
    startHotkeyTimer(panel.get());
    EXPECT_EQ(hotkeyTimerInterval(), 627);
    press({68});   // D
    tick();
    EXPECT_EQ(paramSliderPos[10], 1);
    EXPECT_EQ(keyRepeatInterval.load(), 618);
    EXPECT_EQ(hotkeyTimerInterval(), 618);
}

TEST_F(HotkeyWindow, RightArrowTurnsTheSpeedKnob) {
    setKnobAngle(10, 180);
    press({39});
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_FLOAT_EQ(knobAngle(10), 195);
    EXPECT_EQ(countPosted(10, knobChanged), 3);
    EXPECT_FLOAT_EQ(effectSpeed.load(), static_cast<float>(25 - knobValue(195, leftKnobMin, leftKnobMax)));
    setKnobAngle(10, 98);
    tick();
    EXPECT_FLOAT_EQ(knobAngle(10), 100);   // the dead zone holds it at the end
}

// ">" shows its pressed picture for the pause, then its normal one.
bool pressedDuringPause = false;

TEST_F(HotkeyWindow, NextButtonPressedForThePause) {
    effectsActive = 1;
    remoteKey = 39;
    pressedDuringPause = false;
    tick([](int ms) {
        EXPECT_EQ(ms, 300);
        pressedDuringPause = imageButton(96)->picture().cacheKey() == image(92).cacheKey();
    });
    EXPECT_TRUE(pressedDuringPause);
    EXPECT_TRUE(imageButton(96)->picture().isNull());
    EXPECT_EQ(effectStepRequest.load(), 1);
    EXPECT_EQ(currentMode.load(), 1);   // effects play: the mode stays
}

TEST_F(HotkeyWindow, PageDownStepsTheModeWithMusic) {
    currentMode = 0;
    press({34});
    tick();
    EXPECT_EQ(currentMode.load(), 29);
    EXPECT_EQ(noticeParams.text, QString::fromStdString(uiTexts[firstModeNameSlot + 29]));
    EXPECT_EQ(effectStepRequest.load(), 0);
    stopNotice();
}

TEST_F(HotkeyWindow, TipsAndAutostartFlipTheirButtons) {
    press({191, 65});   // / and A
    tick();
    EXPECT_EQ(toggleState(17), 1);
    EXPECT_EQ(toggleState(18), 1);
    EXPECT_EQ(autostartOn.load(), 1);
    EXPECT_EQ(countPosted(17, gadgetLeftClick), 1);
    EXPECT_EQ(countPosted(18, gadgetLeftClick), 1);
    tick();
    EXPECT_EQ(toggleState(18), 0);
    EXPECT_EQ(autostartOn.load(), 0);
}

TEST_F(HotkeyWindow, SpaceAndBattery) {
    press({32, 35});
    tick();
    EXPECT_EQ(allChannelsOff.load(), 1);
    EXPECT_EQ(pauseLit, 1);
    EXPECT_EQ(frameTail.load(), 170);
}

TEST_F(HotkeyWindow, ExitSavesAndLeavesTheEndToTheMainLoop) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    press({121});
    std::vector<int> pauses;
    static std::vector<int>* seen;
    seen = &pauses;
    tick([](int ms) {
        seen->push_back(ms);
        EXPECT_EQ(keepRunning.load(), 1);   // not before the pause
    });
    EXPECT_TRUE(QFile::exists("settings.ini"));
    QDir::setCurrent(before);
    EXPECT_EQ(pauses, (std::vector<int>{300}));
    EXPECT_EQ(appRunning.load(), 0);
    EXPECT_EQ(keepRunning.load(), 0);
    EXPECT_TRUE(pictureGadget(6)->picture().isNull());   // the power sign went out
}

// P with another program in front counts only with Shift, Alt and Ctrl;
// remote code 4 always.
TEST_F(HotkeyWindow, AnotherWindowInFrontNeedsShiftAltCtrl) {
    QWidget other;
    other.setGeometry(600, 100, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(mainWindowInFront());
    press({80});
    dialogTick();
    EXPECT_EQ(dialogsOpened, 0);
    press({80, vkShift, vkAlt, vkControl});
    dialogTick();
    EXPECT_EQ(dialogsOpened, 1);
    press({});
    dialogTick();
    remoteKey = 4;
    dialogTick();
    EXPECT_EQ(dialogsOpened, 2);
}

TEST_F(HotkeyWindow, DialogRuleOfTheMainLoop) {
    EXPECT_FALSE(connectionDialogKeyPressed());
    remoteKey = 4;
    EXPECT_TRUE(connectionDialogKeyPressed());
    remoteKey = 255;
    noteWindowKey(80, true);
    noteWindowKey(80, false);
    EXPECT_TRUE(connectionDialogKeyPressed());
}

// Each new press toggles; a key held over many ticks toggles once; a tap
// between two ticks (latched: the tick sees it down) is a new press even
// when no tick saw the key up since the last one.
TEST_F(HotkeyWindow, DialogKeyTogglesOnEachNewPress) {
    struct Pass {
        bool newPress, down, toggles;
    };
    const Pass passes[] = {
        {false, true, true},    // down (global state): opens
        {false, true, false},   // still held: nothing, however long
        {false, true, false},
        {false, false, false},  // let go
        {false, true, true},    // closes
        {false, true, false},   // held on after closing: stays closed
        {false, false, false},
        {true, true, true},     // a press in the window: opens
        {true, true, true},     // let go and pressed again between ticks: closes
        {false, true, false},   // held on
        {false, false, false},
    };
    bool held = false;
    for (const Pass& p : passes) EXPECT_EQ(dialogKeyToggles(p.newPress, p.down, held), p.toggles);
}

bool dialogIsOpen = false;
int dialogsClosed = 0;

// One press opens, the next closes, a held key never flickers it, with the
// main window or the dialog in front; the P row's pause does not sleep.
TEST_F(HotkeyWindow, PTogglesTheDialogWhicheverWindowIsInFront) {
    dialogIsOpen = false;
    dialogsClosed = 0;
    windowKeyCommands.openConnectionDialog = [] {
        ++dialogsOpened;
        dialogIsOpen = true;
    };
    windowKeyCommands.closeConnectionDialog = [] {
        ++dialogsClosed;
        dialogIsOpen = false;
    };
    windowKeyCommands.connectionDialogOpen = [] { return dialogIsOpen; };
    QWidget dialog;
    dialog.setGeometry(0, 0, 437, 190);
    registerWindow(connectionWindow, &dialog);

    press({80});
    windowHotkeyTick(HotkeyInputs{fakeKeyDown, mainWindowInFront}, windowHotkeyActions());
    EXPECT_EQ(dialogsOpened, 1);
    EXPECT_GT(keyPauseLeftMs(), 0);   // the row's 700 ms rest the keys, not the thread
    for (int i = 0; i < 5; ++i) {     // held on
        endKeyPause();
        windowHotkeyTick(HotkeyInputs{fakeKeyDown, mainWindowInFront}, windowHotkeyActions());
    }
    EXPECT_EQ(dialogsOpened, 1);
    EXPECT_EQ(dialogsClosed, 0);

    // The dialog in front: P closes it.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    press({});
    dialogTick();
    press({80});
    dialogTick();
    EXPECT_EQ(dialogsClosed, 1);
    EXPECT_FALSE(dialogIsOpen);
    dialogTick();   // still held: stays closed
    EXPECT_EQ(dialogsOpened, 1);
    press({});
    dialogTick();
    press({80});
    dialogTick();
    EXPECT_EQ(dialogsOpened, 2);
    registerWindow(connectionWindow, nullptr);
}

// The pauses of the key rows rest the key table only: the tick returns at
// once, the next ticks do nothing until the pause is over.
TEST_F(HotkeyWindow, KeyPauseRestsTheKeysWithoutSleeping) {
    press({32});   // Space: all channels off, 300 ms
    windowHotkeyTick(HotkeyInputs{fakeKeyDown, mainWindowInFront}, windowHotkeyActions());
    EXPECT_EQ(allChannelsOff.load(), 1);
    EXPECT_GT(keyPauseLeftMs(), 0);
    windowHotkeyTick(HotkeyInputs{fakeKeyDown, mainWindowInFront}, windowHotkeyActions());
    EXPECT_EQ(allChannelsOff.load(), 1);   // resting
    endKeyPause();
    windowHotkeyTick(HotkeyInputs{fakeKeyDown, mainWindowInFront}, windowHotkeyActions());
    EXPECT_EQ(allChannelsOff.load(), 0);
    endKeyPause();
}

std::vector<int> autostartCalls;

// At start the autostart entry follows the setting both ways: "0" removes an
// entry left from before, "1" makes one.
TEST_F(HotkeyWindow, StartMakesTheAutostartEntryFollowTheSetting) {
    setGadgetHandler(handleGadgetEvent);
    gadgetLinks.autostartChanged = [](int on) { autostartCalls.push_back(on); };
    autostartCalls.clear();
    tipsOn = 0;
    for (int on : {0, 1}) {
        autostartOn = on;
        postStartToggles();
        runPostedEvents();
        EXPECT_EQ(toggleState(18), on);
    }
    EXPECT_EQ(autostartCalls, (std::vector<int>{0, 1}));
    gadgetLinks = {};
}

// No X server behind the offscreen platform: the window's keys count.
TEST_F(HotkeyWindow, WindowKeysFeedTheKeyState) {
    ASSERT_TRUE(watchWindowKeys());
    QTest::keyPress(panel.get(), Qt::Key_W);
    QTest::keyRelease(panel.get(), Qt::Key_W);
    QTest::keyPress(panel.get(), Qt::Key_Right);
    hotkeyTick(HotkeyInputs{keyDown, mainWindowInFront}, windowHotkeyActions());
    EXPECT_EQ(paramSliderPos[0], 1);       // pressed and released between ticks
    EXPECT_FLOAT_EQ(knobAngle(10), 185);   // held
    hotkeyTick(HotkeyInputs{keyDown, mainWindowInFront}, windowHotkeyActions());
    EXPECT_EQ(paramSliderPos[0], 1);
    EXPECT_FLOAT_EQ(knobAngle(10), 190);
    QTest::keyRelease(panel.get(), Qt::Key_Right);

    // Typing into another window presses nothing here.
    QWidget other;
    other.show();
    QTest::keyPress(&other, Qt::Key_P);
    EXPECT_FALSE(keyDown(80));
}

TEST(QtKeys, VirtualKeys) {
    struct Case {
        int qtKey;
        unsigned int scan;
        int vk;
    };
    const Case cases[] = {
        {Qt::Key_W, 0, 87}, {Qt::Key_0, 0, 48}, {Qt::Key_Space, 0, 32}, {Qt::Key_F10, 0, 121},
        {Qt::Key_F1, 0, 112}, {Qt::Key_Right, 0, 39}, {Qt::Key_PageUp, 0, 33}, {Qt::Key_PageDown, 0, 34},
        {Qt::Key_Home, 0, 36}, {Qt::Key_End, 0, 35}, {Qt::Key_BracketRight, 0, 221},
        {Qt::Key_BraceLeft, 0, 219}, {Qt::Key_Slash, 0, 191}, {Qt::Key_Question, 0, 191},
        {Qt::Key_Period, 0, 190}, {Qt::Key_Comma, 0, 188}, {Qt::Key_Equal, 0, 187}, {Qt::Key_Minus, 0, 189},
        {Qt::Key_Shift, 0, 16}, {Qt::Key_Control, 0, 17}, {Qt::Key_Alt, 0, 18},
        {0x0439, 24, 81},    // Cyrillic short i on the Q key
        {0x0444, 38, 65},    // Cyrillic ef on the A key
        {0x0445, 34, 219},   // Cyrillic ha on the [ key
        {0x0439, 0, 0}, {Qt::Key_Meta, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(virtualKeyOfQtKey(c.qtKey, c.scan), c.vk) << std::hex << c.qtKey;
}

}  // namespace
}  // namespace lv
