// "settings.ini": as read, as written, and saves that never lose the file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/keyvalue.h"
#include "app/settings.h"
#include "app/state.h"
#include "tests/app/settings_fixture.h"

namespace lv {
namespace {

// A missing file makes readSettings return false and leaves every value at the default listed
// here.
TEST_F(SettingsFile, DefaultsWhenTheFileIsMissing) {
    EXPECT_FALSE(readSettings(path));
    EXPECT_EQ(windowX, 354);
    EXPECT_EQ(windowY, 237);
    EXPECT_EQ(windowHeight, 195);
    EXPECT_EQ(currentMode, 1);
    EXPECT_EQ(coverNumber, 0);
    EXPECT_EQ(languageName.get(), "Русский");
    EXPECT_EQ(portName.get(), "COM1");
    EXPECT_EQ(serialEnabled, 0);
    EXPECT_EQ(effectName.get(), "Running 1LED");
    EXPECT_EQ(knobAngleLeft, 180.0f);
    EXPECT_EQ(effectSpeed, 23.0f);
    EXPECT_EQ(masterBrightness, 3.0f / 64.0f);
}

TEST_F(SettingsFile, WrittenLayoutAndKeyOrder) {
    skinCount = 2;
    skinColours[1] = "1,2,3";
    skinColours[2] = "4,5,6";
    ASSERT_TRUE(saveSettings(path));
    const std::string text = read();
    // The file starts with the UTF-8 mark and an empty CRLF line. Each value is written as "Key =
    // value", and angles carry six decimals.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF\r\nLanguage = Русский\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nKnobL = 180.000000\r\nKnobR = 180.000000\r\n"), std::string::npos);
    EXPECT_EQ(text.find('\n', text.size() - 1), text.size() - 1);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);

    // "Source" is absent here. It appears after "Connect" only once a capture source is set, as
    // the next test shows.
    std::vector<std::string> expected = {"Language", "Cover", "Tips", "Autostart", "WindowX", "WindowY",
                                         "WindowHeight", "RSenabled", "Connect", "Effect", "Mode",
                                         "KnobL", "KnobR"};
    for (int n = 0; n < 6; ++n) {
        expected.push_back("USB" + std::to_string(n));
        expected.push_back("U_" + std::to_string(n));
    }
    for (int g = 20; g <= 33; ++g) expected.push_back("Pos_x_" + std::to_string(g));
    for (int m = 0; m < 30; ++m) expected.push_back("Pos_y_mode_" + std::to_string(m));
    // Skin colours are numbered from 1 up to skinCount and follow the count key.
    expected.insert(expected.end(), {"skinmark_numb", "skincolor_1", "skincolor_2"});
    EXPECT_EQ(keysWritten(), expected);
}

TEST_F(SettingsFile, RoundTripKeepsEveryValue) {
    windowX = -5;
    windowHeight = 420;
    currentMode = 29;
    languageName.set("English");
    portName.set("ttyUSB0");
    serialEnabled = 1;
    loadedEffectName.set("Fire");
    knobAngleLeft = 99.5f;
    knobAngleRight = 359.25f;
    usbEnabled[3] = 1;
    usbDipLeds[5] = 1;
    paramSliderPos[13] = 63;
    modeSliderPositions[7] = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";
    tipsOn = 1;
    captureSource.set("monitor");
    ASSERT_TRUE(saveSettings(path));
    // The saved file is read back after a reset, so each check below proves the value went through
    // the file.
    EXPECT_NE(read().find("\r\nConnect = ttyUSB0\r\nSource = monitor\r\n"), std::string::npos);
    resetState();
    ASSERT_TRUE(readSettings(path));
    EXPECT_EQ(windowX, -5);
    EXPECT_EQ(windowHeight, 420);
    EXPECT_EQ(currentMode, 29);
    EXPECT_EQ(languageName.get(), "English");
    EXPECT_EQ(portName.get(), "ttyUSB0");
    EXPECT_EQ(serialEnabled, 1);
    // The effect is written from loadedEffectName, and reading it back fills both names.
    EXPECT_EQ(effectName.get(), "Fire");
    EXPECT_EQ(loadedEffectName.get(), "Fire");
    EXPECT_EQ(knobAngleLeft, 99.5f);
    EXPECT_EQ(knobAngleRight, 359.25f);
    EXPECT_EQ(usbEnabled[3], 1);
    EXPECT_EQ(usbDipLeds[5], 1);
    EXPECT_EQ(paramSliderPos[13], 63);
    // Reading recomputes the slider parameters: Pos_x_33 at 63 gives the same 4.9375 as the slider
    // table.
    EXPECT_EQ(expansion, 4.9375f);
    EXPECT_EQ(modeSliderPositions[7], "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18");
    EXPECT_EQ(tipsOn, 1);
    EXPECT_EQ(captureSource.get(), "monitor");   // only the engine without a window uses it
}

TEST_F(SettingsFile, ReadingRules) {
    // No byte-order mark: ISO 8859-1. CR-only and LF-only line ends, a
    // comment, keys in any case, the first match wins, blanks trimmed, keys
    // after a group header are not found.
    write("; comment\r  \tmode=7 \r\nMODE = 9\nConnect =\t \xC9tage  \n"
          "WindowX = 12abc\nKnobL = 99.5xyz\n[group]\nWindowY = 5\n");
    readSettings(path);
    EXPECT_EQ(currentMode, 7);
    EXPECT_EQ(portName.get(), "\xC3\x89tage");   // É as UTF-8
    // Numbers keep their leading prefix, as parseIntPrefix and parseRealPrefix do below.
    EXPECT_EQ(windowX, 12);
    EXPECT_EQ(knobAngleLeft, 99.5f);
    EXPECT_EQ(windowY, 237);
}

TEST_F(SettingsFile, Utf8WithByteOrderMark) {
    write("\xEF\xBB\xBF\r\nLanguage = Українська\r\n");
    readSettings(path);
    EXPECT_EQ(languageName.get(), "Українська");
}

TEST_F(SettingsFile, SkinCountRoundsAndIsCapped) {
    struct Case {
        const char* value;
        int colours;
    };
    // The count rounds to the nearest whole number, with 2.5 going down to 2. It is capped at 100
    // even though 101 colours are present, and -3 becomes 0. The saved file then holds exactly
    // that many colour keys.
    for (const Case c : {Case{"0", 0}, Case{"2.6", 3}, Case{"2.5", 2}, Case{"250", 100}, Case{"-3", 0}}) {
        resetState();
        std::string text = std::string("skinmark_numb = ") + c.value + "\n";
        for (int n = 1; n <= 101; ++n) text += "skincolor_" + std::to_string(n) + " = " + std::to_string(n) + ",0,0\n";
        write(text);
        readSettings(path);
        if (c.colours > 0) {
            EXPECT_EQ(skinColours[c.colours], std::to_string(c.colours) + ",0,0") << c.value;
        }
        ASSERT_TRUE(saveSettings(path));
        const auto keys = keysWritten();
        EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](auto& k) { return k.rfind("skincolor_", 0) == 0; }),
                  c.colours) << c.value;
        EXPECT_NE(read().find("skinmark_numb = " + std::to_string(c.colours) + "\r\n"), std::string::npos);
    }
}

TEST_F(SettingsFile, OutOfRangeValuesThatWouldIndexPastTables) {
    // Mode and Cover out of range fall back to their defaults. Slider positions are clamped
    // instead: 900 gives backgroundColour's position-63 value of 6, and -4 gives fallSpeed's
    // position-0 value of 1.
    write("Mode = 45\nCover = 7\nPos_x_29 = 900\nPos_x_21 = -4\n");
    readSettings(path);
    EXPECT_EQ(currentMode, 1);
    EXPECT_EQ(coverNumber, 0);
    EXPECT_EQ(backgroundColour, 6);
    EXPECT_EQ(fallSpeed, 1.0f);
    write("Mode = -1\n");
    readSettings(path);
    EXPECT_EQ(currentMode, 1);
}

TEST_F(SettingsFile, LineBreaksInValuesCannotAddKeys) {
    // Saving turns the CR and LF into blanks, so the value stays one line. "Mode = 5" then reads
    // back as part of the port name, and the mode stays 1.
    portName.set("COM3\r\nMode = 5");
    ASSERT_TRUE(saveSettings(path));
    resetState();
    readSettings(path);
    EXPECT_EQ(currentMode, 1);
    EXPECT_EQ(portName.get(), "COM3  Mode = 5");
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFile) {
    write("Mode = 12\n");
    // A disk that fills up mid-write: the file size limit makes write() fail.
    const bool saved = saveUnderFileSizeLimit();

    EXPECT_FALSE(saved);
    EXPECT_EQ(read(), "Mode = 12\n");
    EXPECT_EQ(filesInDir(), 1u);   // no temporary file left behind

    // A folder that does not exist makes the save fail. A later save succeeds and still leaves one
    // file, which begins with the mark.
    EXPECT_FALSE(saveSettings((dir / "missing" / "settings.ini").string()));
    ASSERT_TRUE(saveSettings(path));
    EXPECT_EQ(filesInDir(), 1u);
    EXPECT_EQ(read().rfind("\xEF\xBB\xBF", 0), 0u);
}

TEST(WindowPosition, ClampedOntoTheScreen) {
    struct Case {
        int x, y, wantX, wantY;
    };
    // On a 1920×1080 screen these cases allow x from -220 to 1700 and y from -100 to 980, where
    // 1700 is 1920 − 220 and 980 is 1080 − 100. Each case outside those limits lands at (1700,
    // 980).
    for (const Case c : {Case{354, 237, 354, 237}, Case{-32000, -32000, 1700, 980}, Case{1700, 980, 1700, 980},
                         Case{1701, 981, 1700, 980}, Case{-220, -100, -220, -100}, Case{-221, -101, 1700, 980}}) {
        int x = c.x, y = c.y;
        clampWindowPosition(x, y, 1920, 1080);
        EXPECT_EQ(x, c.wantX) << c.x;
        EXPECT_EQ(y, c.wantY) << c.y;
    }
}

TEST(KeyValue, NumberPrefixes) {
    // A leading blank and a sign are accepted, and reading stops at the first non-digit. No digits
    // gives 0, and overflow stops at the largest int.
    EXPECT_EQ(parseIntPrefix(" -42x"), -42);
    EXPECT_EQ(parseIntPrefix("+7"), 7);
    EXPECT_EQ(parseIntPrefix("abc"), 0);
    EXPECT_EQ(parseIntPrefix("-"), 0);
    EXPECT_EQ(parseIntPrefix("99999999999999999999"), 2147483647);
    EXPECT_DOUBLE_EQ(parseRealPrefix("180.000000"), 180.0);
    EXPECT_DOUBLE_EQ(parseRealPrefix("-2.5e1z"), -25.0);
    EXPECT_DOUBLE_EQ(parseRealPrefix(".5"), 0.5);
    // An exponent without digits is ignored, so "3e" reads as 3. A value beyond double range, such
    // as 1e999, gives 0, not infinity.
    EXPECT_DOUBLE_EQ(parseRealPrefix("3e"), 3.0);
    EXPECT_DOUBLE_EQ(parseRealPrefix("x1"), 0.0);
    EXPECT_DOUBLE_EQ(parseRealPrefix("1e999"), 0.0);
}

}  // namespace
}  // namespace lv
