/*
 * Checks the effect list and the effect loader against small effect files written by the fixture.
 * The list tests build menu items from the names under lines of the current language, with English
 * as a fallback, and look items up by number or name. The load tests copy one effect's keyword
 * lines into the shared body, then check the loaded name, cursor, script state, announcements and
 * error reports. Every test starts from the fixture's reset state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_fixture.h"
#include "effects/effect_file.h"
#include "effects/effect_text.h"

namespace {

using lvtest::EffectTest;
using lvtest::levelLine;
using Lines = std::vector<std::string>;

// Each effect is named in both languages, and the keyword lines after the Русский name form its
// body, so Strobe's body is the speed line and one level line.
const Lines twoLanguages = {
    "English", "Running 1LED", "Русский", "Бегущий огонь", levelLine(254), "end of circle",
    "English", "Strobe", "Русский", "Стробоскоп", "speed=16", levelLine(0),
    "English", "Random order", "Русский", "Случайный порядок", levelLine(1),
};

class EffectList : public EffectTest {};

TEST_F(EffectList, NamesOfTheCurrentLanguageInFileOrder) {
    writeLines(twoLanguages);
    lv::buildEffectList();
    // Items are numbered from 210, so three names end at 213, and 209 or 213 fall outside and give
    // empty text; this first build uses the language left by the reset, which picks the Русский
    // names.
    EXPECT_EQ(lv::effectItemEnd.load(), 213);
    EXPECT_EQ(lv::effectItemTexts(), (Lines{"Бегущий огонь", "Стробоскоп", "Случайный порядок"}));
    EXPECT_EQ(lv::effectItemText(211), "Стробоскоп");
    EXPECT_EQ(lv::effectItemText(209), "");
    EXPECT_EQ(lv::effectItemText(213), "");

    lv::languageName.set("English");
    lv::buildEffectList();
    EXPECT_EQ(lv::effectItemText(210), "Running 1LED");
    EXPECT_EQ(lv::effectItemEnd.load(), 213);
}

TEST_F(EffectList, LanguageLinesMatchOnTheirFirstFiveCharacters) {
    // Only the first five characters are compared, so "Русский язык" and "Русск" both match
    // "Русский", but the four-character "Русс" does not and its next line is no name.
    writeLines({"Русский язык", "Один", "Русск", "Два", "Русс", "не имя", "Українська", "Три"});
    lv::buildEffectList();
    EXPECT_EQ(lv::effectItemTexts(), (Lines{"Один", "Два"}));

    lv::languageName.set("Українська мова");
    lv::buildEffectList();
    EXPECT_EQ(lv::effectItemTexts(), (Lines{"Три"}));
}

TEST_F(EffectList, EnglishFallbackThenNothing) {
    writeLines({"English", "Wave", "Deutsch", "Welle", "English", "Strobe"});
    lv::languageName.set("Беларуская");
    // No line starts with "Белар", so the names under lines equal to "English" are used.
    lv::buildEffectList();
    EXPECT_EQ(lv::effectItemTexts(), (Lines{"Wave", "Strobe"}));

    writeLines({"Deutsch", "Welle", "English (UK)", "Wave"});  // "English" must be the whole line
    lv::buildEffectList();
    EXPECT_TRUE(lv::effectItemTexts().empty());
    // A readable file with no names sets the end back to 210, while the missing file below keeps
    // the earlier 213.
    EXPECT_EQ(lv::effectItemEnd.load(), 210);
}

TEST_F(EffectList, MissingFileEmptiesTheListAndKeepsTheEnd) {
    writeLines(twoLanguages);
    lv::buildEffectList();
    lv::effectFileName.set((dir_ / "missing.sdu").string());
    lv::buildEffectList();
    EXPECT_TRUE(lv::effectItemTexts().empty());
    EXPECT_EQ(lv::effectItemEnd.load(), 213);
    EXPECT_TRUE(errors().empty());
}

TEST_F(EffectList, LanguageLineOnTheLastLineNamesNothing) {
    // With no trailing newline, the last line is the language line itself, with nothing after it
    // to name.
    writeFile("Русский\nОдин\nРусский");
    lv::buildEffectList();
    EXPECT_EQ(lv::effectItemTexts(), (Lines{"Один"}));
}

TEST_F(EffectList, SelectByName) {
    writeLines(twoLanguages);
    lv::buildEffectList();
    lv::selectEffectItem("Стробоскоп");
    EXPECT_EQ(lv::effectItemSelected.load(), 211);
    EXPECT_EQ(lv::effectItemCurrent.load(), 211);
    // An unknown name leaves the earlier selection in place.
    lv::selectEffectItem("No such effect");
    EXPECT_EQ(lv::effectItemSelected.load(), 211);
}

class EffectLoad : public EffectTest {};

TEST_F(EffectLoad, CopiesTheBodyAndResetsTheScriptState) {
    writeLines(twoLanguages);
    // These values differ from the defaults, so the load is seen to reset speed to 10 and colour
    // to 0.
    lv::scriptSpeed = 3;
    lv::effectColour = 9;
    lv::loadEffect("Стробоскоп", true);
    EXPECT_EQ(bodyLines(), (Lines{"speed=16", levelLine(0)}));
    // The cursor ends on the last body index: 1 for two lines here, 2 for three lines below, and
    // -1 for an empty body.
    EXPECT_EQ(cursor(), 1);
    EXPECT_EQ(lv::loadedEffectName.get(), "Стробоскоп");
    EXPECT_EQ(lv::scriptSpeed.load(), 10);
    EXPECT_EQ(lv::effectColour.load(), 0);
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(announced().empty());  // effects are not playing

    lv::loadEffect("Not in the file", false);
    EXPECT_TRUE(bodyLines().empty());
    EXPECT_EQ(cursor(), -1);
    EXPECT_EQ(lv::loadedEffectName.get(), "Not in the file");
    EXPECT_TRUE(errors().empty());
}

TEST_F(EffectLoad, NameTwiceCollectsBothBodies) {
    // Collecting stops at the first non-keyword line after it started, so Other's level 9 is
    // skipped. The second "Twice" line starts a new run that "text ends it" cuts off before level
    // 3.
    writeLines({"English", "Twice", "speed=1", levelLine(1), "English", "Other", levelLine(9),
                "Twice", levelLine(2), "text ends it", levelLine(3)});
    lv::loadEffect("Twice", false);
    EXPECT_EQ(bodyLines(), (Lines{"speed=1", levelLine(1), levelLine(2)}));
    EXPECT_EQ(cursor(), 2);
}

TEST_F(EffectLoad, NameWithoutBodyCollectsTheNextEffectsData) {
    // Non-keyword lines before the first keyword line do not end the run, so "Hollow" takes Next's
    // lines up to the "English" before Last.
    writeLines({"English", "Hollow", "English", "Next", "color=4", levelLine(5), "English", "Last", levelLine(6)});
    lv::loadEffect("Hollow", false);
    EXPECT_EQ(bodyLines(), (Lines{"color=4", levelLine(5)}));
}

TEST_F(EffectLoad, EmptyNameNamesNoEffect) {
    writeLines({"English", "A", "", levelLine(1), "speed=2"});
    lv::loadEffect("", false);
    EXPECT_TRUE(bodyLines().empty());
}

TEST_F(EffectLoad, StartUpOnSomethingThatIsNoEffectFile) {
    for (const auto kind : lvtest::allUnreadable) {
        SCOPED_TRACE(lvtest::nameOf(kind));
        std::filesystem::remove_all(path_);
        lvtest::makeUnreadable(kind, path_);
        const std::size_t errorsBefore = errors().size();
        const std::string path = path_;
        // The start-up steps run on their own thread so that a blocking FIFO fails the test
        // instead of hanging it; together they must report exactly one error.
        const bool ended = lvtest::finishes(
            [] {
                lv::buildEffectList();
                lv::selectEffectItem("Running 1LED");
                lv::loadEffect("Running 1LED", true);
            },
            [path] { lvtest::releaseFifo(path); });
        ASSERT_TRUE(ended);
        EXPECT_TRUE(lv::effectItemTexts().empty());
        EXPECT_EQ(lv::effectItemEnd.load(), 210);
        EXPECT_TRUE(bodyLines().empty());
        EXPECT_EQ(errors().size() - errorsBefore, 1u);
    }
}

TEST_F(EffectLoad, FailedLoadKeepsTheLoadedName) {
    writeLines(twoLanguages);
    lv::effectsActive = 1;
    lv::loadEffect("Strobe", true);
    ASSERT_EQ(lv::loadedEffectName.get(), "Strobe");
    const Lines strobe = bodyLines();

    // An empty name names nothing: no read, no change, no announcement.
    const uint64_t opens = lv::effectFileOpens.load();
    lv::loadEffect("", false);
    lv::loadEffect("", true);
    EXPECT_EQ(lv::effectFileOpens.load(), opens);
    EXPECT_EQ(lv::loadedEffectName.get(), "Strobe");
    EXPECT_EQ(bodyLines(), strobe);
    EXPECT_EQ(announced(), (Lines{"Strobe"}));

    // A file that cannot be read loads nothing and keeps the name.
    for (const auto kind : {lvtest::Unreadable::missing, lvtest::Unreadable::directory}) {
        SCOPED_TRACE(lvtest::nameOf(kind));
        std::filesystem::remove_all(path_);
        lvtest::makeUnreadable(kind, path_);
        // Neither a player load nor a menu load changes the name, and neither announces anything.
        for (bool user : {false, true}) lv::loadEffect("Running 1LED", user);
        EXPECT_EQ(lv::loadedEffectName.get(), "Strobe");
        EXPECT_TRUE(bodyLines().empty());
    }
    EXPECT_EQ(announced(), (Lines{"Strobe"}));
}

TEST_F(EffectLoad, AnnouncesWhileEffectsPlay) {
    writeLines(twoLanguages);
    lv::effectsActive = 1;
    lv::loadEffect("Strobe", false);
    ASSERT_EQ(announced(), (Lines{"Strobe"}));
    EXPECT_EQ(lvtest::hookLog().colours[0], 0x00B4FFu);
    EXPECT_EQ(lvtest::hookLog().delays[0], 1000);
}

TEST_F(EffectLoad, UnreadableFileIsReportedOncePerFileUntilItLoadsAgain) {
    lv::effectFileName.set((dir_ / "missing.sdu").string());
    const std::string expected = "Ошибка!|Файл (*.sdu) не прочитан";

    lv::loadEffect("Running 1LED", true);      // start-up
    EXPECT_EQ(errors(), (Lines{expected}));
    EXPECT_TRUE(bodyLines().empty());
    // After the start-up report, loads with user false add no report, while the menu load with
    // user true reports again.
    for (int i = 0; i < 5; ++i) lv::loadEffect("Running 1LED", false);  // the player
    EXPECT_EQ(errors().size(), 1u);
    lv::loadEffect("Running 1LED", true);      // the menu: always
    EXPECT_EQ(errors().size(), 2u);

    lv::effectFileName.set((dir_ / "other.sdu").string());  // another file: reported
    // A different file name counts as a new file, so its first failing player load is reported and
    // the second is not.
    lv::loadEffect("x", false);
    lv::loadEffect("x", false);
    EXPECT_EQ(errors().size(), 3u);

    lv::effectFileName.set((dir_ / "missing.sdu").string());  // it appears, loads, vanishes
    writeLines(twoLanguages);
    std::filesystem::rename(path_, dir_ / "missing.sdu");
    lv::loadEffect("Strobe", false);
    EXPECT_EQ(bodyLines().size(), 2u);
    std::filesystem::remove(dir_ / "missing.sdu");
    // The successful load in between resets the reporting, so the file vanishing is reported once
    // more, making four.
    lv::loadEffect("Strobe", false);
    lv::loadEffect("Strobe", false);
    EXPECT_EQ(errors().size(), 4u);
    EXPECT_EQ(errors().back(), expected);
}

}  // namespace
