// The key and remote-control table and hotkeyTick, driven by a fake
// keyboard and commands that log what they are asked to do.
#include <gtest/gtest.h>

#include "hotkeys_fixture.h"

namespace lv {
namespace {

using test::desk;
using test::Hotkeys;
using V = std::vector<std::string>;

// ---- the table -------------------------------------------------------------

TEST(HotkeyTable, KeysAndRemoteCodesInOrder) {
    // Expected key for each row in table order. -1 marks a row with no key, as for the last row,
    // which only the remote reaches.
    constexpr int keys[hotkeyRowCount] = {39, 37, 38, 40, 32, 121, 36, 33, 34, 35, 80, 69, 77, 191, 65, 48,
                                          87, 81, 84, 82, 85, 89, 79, 73, 221, 219, 68, 83, 71, 70, 74, 72,
                                          76, 75, 88, 90, 86, 67, 78, 66, 190, 188, 187, 189, 119, 118, 112, -1};
    // Expected remote code for each row. -1 marks rows with no remote code, such as rows 16, 27
    // and 28.
    constexpr int remotes[hotkeyRowCount] = {20, 18, 17, 21, 19, 0, 2, 39, 38, 1, 4, 5, 6, 7, 8, -1,
                                             23, 24, 27, 26, 30, 29, 33, 32, 36, 35, -1, -1, 9, 12, 15, 22,
                                             14, 13, -1, -1, 25, 28, 31, 34, 11, 10, 37, 40, -1, -1, -1, 3};
    for (int i = 0; i < hotkeyRowCount; ++i) {
        // Messages number rows from 1 so a failure names the row as counted in the table.
        EXPECT_EQ(hotkeyRows[i].key, keys[i]) << "row " << i + 1;
        EXPECT_EQ(hotkeyRows[i].remote, remotes[i]) << "row " << i + 1;
    }
}

// Each key alone, window in front: the command its row names, then the
// row's pause (and what follows the pause).
struct KeyCase {
    // A key held alone and the exact log that one tick should produce.
    int vk;
    V log;
};

// Each KeyCase runs with the Hotkeys fixture's reset state and fresh fake desk.
class EveryKey : public Hotkeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EveryKey, RunsItsCommand) {
    // The window is in front by default, so no modifiers are needed.
    hold({GetParam().vk});
    EXPECT_EQ(tick(), GetParam().log);
}

// Knob rows step 5 degrees, and slider rows step 1 except slider 29, which steps 10. Page keys
// press and release the mode button around a 300 ms pause, and the dialog row pauses 700 ms. The
// name generator labels each instance with its key code.
INSTANTIATE_TEST_SUITE_P(Rows, EveryKey, ::testing::Values(
    KeyCase{39, {"knob 10 +5"}}, KeyCase{37, {"knob 10 -5"}},
    KeyCase{38, {"knob 11 +5"}}, KeyCase{40, {"knob 11 -5"}},
    KeyCase{32, {"channels off", "pause 300"}}, KeyCase{121, {"exit", "pause 300"}},
    KeyCase{36, {"panel", "pause 300"}},
    KeyCase{33, {"button down +1", "pause 300", "button up +1"}},
    KeyCase{34, {"button down -1", "pause 300", "button up -1"}},
    KeyCase{35, {"battery", "pause 300"}}, KeyCase{80, {"dialog", "pause 700"}},
    KeyCase{69, {"effect file"}}, KeyCase{77, {"mixer"}},
    KeyCase{191, {"tips", "pause 300"}}, KeyCase{65, {"autostart", "pause 300"}},
    KeyCase{48, {"reset sliders"}},
    KeyCase{87, {"slider 20 +1"}}, KeyCase{81, {"slider 20 -1"}}, KeyCase{84, {"slider 21 +1"}},
    KeyCase{82, {"slider 21 -1"}}, KeyCase{85, {"slider 22 +1"}}, KeyCase{89, {"slider 22 -1"}},
    KeyCase{79, {"slider 23 +1"}}, KeyCase{73, {"slider 23 -1"}}, KeyCase{221, {"slider 24 +1"}},
    KeyCase{219, {"slider 24 -1"}}, KeyCase{68, {"slider 30 +1"}}, KeyCase{83, {"slider 30 -1"}},
    KeyCase{71, {"slider 31 +1"}}, KeyCase{70, {"slider 31 -1"}}, KeyCase{74, {"slider 25 +1"}},
    KeyCase{72, {"slider 25 -1"}}, KeyCase{76, {"slider 26 +1"}}, KeyCase{75, {"slider 26 -1"}},
    KeyCase{88, {"slider 27 +1"}}, KeyCase{90, {"slider 27 -1"}}, KeyCase{86, {"slider 28 +1"}},
    KeyCase{67, {"slider 28 -1"}}, KeyCase{78, {"slider 29 +10"}}, KeyCase{66, {"slider 29 -10"}},
    KeyCase{190, {"slider 32 +1"}}, KeyCase{188, {"slider 32 -1"}}, KeyCase{187, {"slider 33 +1"}},
    KeyCase{189, {"slider 33 -1"}},
    KeyCase{119, {"to tray"}}, KeyCase{118, {"restore"}}, KeyCase{112, {"help"}},
    // Keys in no row.
    KeyCase{16, {}}, KeyCase{13, {}}, KeyCase{255, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return "vk" + std::to_string(info.param.vk); });

// ---- one tick ----------------------------------------------------------------

TEST_F(Hotkeys, SeveralRowsFireInTableOrder) {
    // Rows fire in table order, not hold order: Right is row 1, Up row 3, F10 row 6 and W row 17.
    // The exit's pause runs before any later row.
    hold({87, 38, 39, 121});   // W, Up, Right, F10: held in another order
    EXPECT_EQ(tick(), (V{"knob 10 +5", "knob 11 +5", "exit", "pause 300", "slider 20 +1"}));
    EXPECT_EQ(keepRunning.load(), 0);   // set after the exit's pause
}

TEST_F(Hotkeys, KeyAndRemoteCodeOfOneRowFireItOnce) {
    hold({39});
    // Code 20 belongs to the same row as Right, so the row fires once, not twice.
    remoteKey = 20;
    EXPECT_EQ(tick(), (V{"knob 10 +5"}));
}

TEST_F(Hotkeys, RemoteCodesFireTheirRows) {
    struct Case {
        int code;
        V log;
    };
    const Case cases[] = {
        {20, {"knob 10 +5"}}, {0, {"exit", "pause 300"}}, {39, {"button down +1", "pause 300", "button up +1"}},
        {4, {"dialog", "pause 700"}}, {36, {"slider 24 +1"}}, {31, {"slider 29 +10"}}, {40, {"slider 33 -1"}},
        {16, {}}, {41, {}},   // codes of no row
    };
    desk().inFront = false;   // a pending code opens the gate by itself
    for (const Case& c : cases) {
        // Codes 16 and 41 belong to no row and log nothing.
        remoteKey = c.code;
        EXPECT_EQ(tick(), c.log) << "code " << c.code;
    }
}

TEST_F(Hotkeys, RemoteThreeTogglesTheTray) {
    remoteKey = 3;
    // Code 3 chooses by the minimised flag: to tray when shown, restore when minimised, with a 700
    // ms pause each time.
    EXPECT_EQ(tick(), (V{"to tray", "pause 700"}));
    desk().minimised = true;
    EXPECT_EQ(tick(), (V{"restore", "pause 700"}));
}

TEST_F(Hotkeys, ConnectionDialogOpensOnlyWhenClosed) {
    hold({80});
    desk().dialogOpen = true;
    // The dialog command is skipped while the dialog is open, but the row's pause still runs.
    EXPECT_EQ(tick(), (V{"pause 700"}));
}

TEST_F(Hotkeys, UnsetCommandsDoNothing) {
    hold({39, 32, 33, 80, 119});
    remoteKey = 3;
    // A default HotkeyActions has no commands, not even pause or the dialog and minimised queries.
    // A tick over it still completes and logs nothing.
    HotkeyActions none;
    EXPECT_TRUE(tick(none).empty());
}

// ---- the gate ----------------------------------------------------------------

TEST_F(Hotkeys, AnotherProgramInFrontNeedsShiftAltCtrl) {
    desk().inFront = false;
    hold({80});
    EXPECT_TRUE(tick().empty());   // P alone
    hold({vkShift, vkAlt});
    EXPECT_TRUE(tick().empty());   // two of the three
    hold({vkControl});
    // With all three modifiers held the gate opens and P fires.
    EXPECT_EQ(tick(), (V{"dialog", "pause 700"}));
}

TEST_F(Hotkeys, PendingRemoteCodeOpensTheGateForKeysToo) {
    desk().inFront = false;
    hold({87});
    remoteKey = 16;   // a code of no row
    // Code 16 fires no row, yet its presence lets the held W through.
    EXPECT_EQ(tick(), (V{"slider 20 +1"}));
}

// ---- step arithmetic ----------------------------------------------------------

TEST(HotkeySteps, KnobAnglesWrapIntoATurn) {
    struct Case {
        float stored;
        int degrees;
        float expected;
    };
    // Angles stay in 0..360 and wrap only past either end. 358 + 5 = 363 becomes 3 and 0 - 5
    // becomes 355, while 356 + 4 stays 360 and 5 - 5 stays 0.
    for (const Case& c : {Case{180, 5, 185}, Case{358, 5, 3}, Case{360, 5, 5}, Case{2, -5, 357},
                          Case{0, -5, 355}, Case{356, 4, 360}, Case{5, -5, 0}})
        EXPECT_FLOAT_EQ(keyStepAngle(c.stored, c.degrees), c.expected) << c.stored << " " << c.degrees;
}

TEST(HotkeySteps, SliderPositionsClampToTheScale) {
    struct Case {
        int position, step, expected;
    };
    // Positions clamp to 0..63: 58 + 10 gives 63 and 5 - 10 gives 0.
    for (const Case& c : {Case{63, 1, 63}, Case{0, -1, 0}, Case{58, 10, 63}, Case{63, -10, 53}, Case{5, -10, 0},
                          Case{30, 1, 31}})
        EXPECT_EQ(keyStepPosition(c.position, c.step), c.expected) << c.position << " " << c.step;
}

// ---- the window's own keys -------------------------------------------------------

bool nothingAvailable() { return false; }
// Reports every key as up, whatever key is asked.
bool nothingDown(int) { return false; }
// A key-state back end with no global state, so keyDown must rely on keys noted by the window.
const KeyStateBackend noGlobalState{nothingAvailable, nothingDown};

class WindowKeys : public Hotkeys {
protected:
    void SetUp() override {
        Hotkeys::SetUp();
        // Installed for each test and removed again in TearDown.
        setKeyStateBackend(&noGlobalState);
    }
    void TearDown() override {
        setKeyStateBackend(nullptr);
        Hotkeys::TearDown();
    }
};

TEST_F(WindowKeys, PressAndReleaseBetweenLooksCountOnce) {
    EXPECT_FALSE(keyStateAvailable());
    noteWindowKey(80, true);
    noteWindowKey(80, false);
    // A press and release between two looks is latched: the first look reports the key down, the
    // next reports it up.
    EXPECT_TRUE(keyDown(80));
    EXPECT_FALSE(keyDown(80));
}

TEST_F(WindowKeys, HeldKeyCountsAtEveryLook) {
    noteWindowKey(39, true);
    // While held, the key reads down at every look until its release is noted.
    EXPECT_TRUE(keyDown(39));
    EXPECT_TRUE(keyDown(39));
    noteWindowKey(39, false);
    EXPECT_FALSE(keyDown(39));
    EXPECT_FALSE(keyDown(38));
    // Key codes outside the table's range read up, and noting one changes nothing.
    EXPECT_FALSE(keyDown(-1));
    EXPECT_FALSE(keyDown(4000));
    noteWindowKey(4000, true);   // ignored
}

TEST_F(WindowKeys, TickReadsThemThroughKeyDown) {
    // keyDown itself feeds the tick, with the window always in front.
    HotkeyInputs in{keyDown, [] { return true; }};
    noteWindowKey(87, true);
    noteWindowKey(87, false);
    desk().log.clear();
    hotkeyTick(in, test::loggingActions());
    // The second tick sees W up, since the first tick consumed its latched press.
    hotkeyTick(in, test::loggingActions());
    EXPECT_EQ(desk().log, (V{"slider 20 +1"}));   // one press, one step
}

// ---- keysyms -------------------------------------------------------------------

TEST(VirtualKeys, PlacesOnAStandardKeyboard) {
    struct Case {
        int vk, place;
    };
    // Letters, digits and punctuation keys map to fixed places; keys with no place, such as 39 and
    // 121, give 0.
    for (const Case& c : {Case{'Q', 24}, Case{'P', 33}, Case{'A', 38}, Case{'L', 46}, Case{'Z', 52},
                          Case{'M', 58}, Case{'1', 10}, Case{'9', 18}, Case{'0', 19}, Case{219, 34},
                          Case{221, 35}, Case{188, 59}, Case{190, 60}, Case{191, 61}, Case{187, 21},
                          Case{189, 20}, Case{39, 0}, Case{121, 0}})
        EXPECT_EQ(virtualKeyPlace(c.vk), c.place) << c.vk;
}

}  // namespace
}  // namespace lv

namespace lv::test {
namespace {

// A battery request made by a key or the remote lasts while it is held and
// ends at the first tick without it (there is no mouse release to end it).
TEST_F(Hotkeys, ABatteryRequestByKeyEndsWhenTheKeyIsLetGo) {
    tick();   // whatever an earlier tick held is forgotten
    // batteryRelease is set only here, so the end of a request shows in the log.
    HotkeyActions a = loggingActions();
    a.batteryRelease = [] { note("battery end"); };
    hold({35});
    // Each tick with the key held repeats the request and its pause.
    EXPECT_EQ(tick(a), (std::vector<std::string>{"battery", "pause 300"}));
    EXPECT_EQ(tick(a), (std::vector<std::string>{"battery", "pause 300"}));
    desk().down.clear();
    // The first tick without the key ends the request once, and the next tick has nothing to end.
    EXPECT_EQ(tick(a), std::vector<std::string>{"battery end"});
    EXPECT_TRUE(tick(a).empty());

    // Code 1 starts a request the same way a held key does.
    remoteKey.store(1);
    EXPECT_EQ(tick(a), (std::vector<std::string>{"battery", "pause 300"}));
    // 255 leaves no code pending, the same value remoteKeyFromReport gives when there is no key.
    remoteKey.store(255);
    desk().inFront = false;   // the gate closes: the request ends all the same
    EXPECT_EQ(tick(a), std::vector<std::string>{"battery end"});
}

}  // namespace
}  // namespace lv::test
