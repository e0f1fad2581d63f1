// The player on effect files that give it little or nothing to play: no
// file, an empty file, effects without level lines, one or two effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effect_fixture.h"
#include "effects/effect_file.h"
#include "effects/effect_text.h"
#include "effects/player.h"

namespace {

using lvtest::levelLine;
using lvtest::Unreadable;
using Lines = std::vector<std::string>;

class PlayerOnSmallFiles : public lvtest::EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        lv::languageName.set("English");
        lv::effectSpeed = 0.0f;
        lv::masterBrightness = 1.0f;
        lv::effectRepeats = 1;
    }

    // What the program does at start-up with "Effect = name" in the
    // settings; then the music pauses and effects begin.
    void startUp(const std::string& name) {
        lv::effectName.set(name);
        lv::loadedEffectName.set(name);
        lv::buildEffectList();
        lv::selectEffectItem(name);
        lv::loadEffect(name, true);
        lv::effectsActive = 1;
    }

    struct Run {
        std::vector<int> waits;
        std::vector<int> levels;          // channel 1 of each set handed over
        std::set<std::string> loadedNames;
        uint64_t opens = 0;               // effect file opens during the run
        uint64_t lateOpens = 0;           // ... after the first quarter
        std::size_t lateAnnouncements = 0;
    };
    Run play(int steps) {
        Run run;
        const uint64_t opensBefore = lv::effectFileOpens.load();
        uint64_t opensAtQuarter = 0;
        std::size_t announcedAtQuarter = 0;
        for (int i = 0; i < steps; ++i) {
            if (i == steps / 4) {
                opensAtQuarter = lv::effectFileOpens.load();
                announcedAtQuarter = announced().size();
            }
            lv::levelsReady = 0;
            run.waits.push_back(lv::effectPlayerStep());
            if (lv::levelsReady.load() == 1) {
                std::lock_guard<std::mutex> g(lv::levelsLock);
                run.levels.push_back(lv::pendingLevels[0]);
            }
            run.loadedNames.insert(lv::loadedEffectName.get());
        }
        run.opens = lv::effectFileOpens.load() - opensBefore;
        run.lateOpens = lv::effectFileOpens.load() - opensAtQuarter;
        run.lateAnnouncements = announced().size() - announcedAtQuarter;
        return run;
    }
};

// The longest stretch of steps that returned without waiting.
int longestBusyStretch(const std::vector<int>& waits) {
    int longest = 0;
    int now = 0;
    for (int w : waits) {
        now = w == 0 ? now + 1 : 0;
        longest = std::max(longest, now);
    }
    return longest;
}

struct NothingCase {
    const char* what;
    Lines lines;                 // the file, when it is an ordinary file
    Unreadable unreadable;       // otherwise (missing: lines used if any)
    std::string startName;       // "Effect" in the settings
    std::size_t items;           // effect items the file gives
    std::size_t errors;          // message boxes: the start-up load's only
};

TEST_F(PlayerOnSmallFiles, NothingToPlayIdlesQuietlyAndKeepsTheEffectName) {
    const NothingCase cases[] = {
        {"no effect file", {}, Unreadable::missing, "Running 1LED", 0, 1},
        {"an empty file", {""}, Unreadable::missing, "Running 1LED", 0, 0},
        {"a directory", {}, Unreadable::directory, "Running 1LED", 0, 1},
        {"a 20 MB file", {}, Unreadable::oversized, "Running 1LED", 0, 1},
        {"one effect without level lines", {"English", "Dark", "speed=3"}, Unreadable::missing,
         "Dark", 1, 0},
        {"two effects without level lines", {"English", "Dark", "speed=3", "English", "Dim", "color=4",
         "end of circle"}, Unreadable::missing, "Dark", 2, 0},
        {"a cycle without level lines",
         {"English", "First", "color=1", "English", "A", "speed=3", "English", "B", "color=2",
          "end of circle", "English", "C", "speed=1", "English", "Random order", "speed=2"},
         Unreadable::missing, "First", 5, 0},
        {"names without bodies", {"English", "A", "English", "B", "English", "C"}, Unreadable::missing,
         "Running 1LED", 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.lines == Lines{""}) {
            writeFile("");
        } else if (!c.lines.empty()) {
            writeLines(c.lines);
        } else {
            lvtest::makeUnreadable(c.unreadable, path_);
        }
        const std::size_t errorsBefore = errors().size();
        startUp(c.startName);
        EXPECT_EQ(lv::effectItemTexts().size(), c.items);

        const Run run = play(400);
        EXPECT_TRUE(run.levels.empty());
        EXPECT_EQ(run.loadedNames.count(""), 0u) << "an empty effect name would be saved";
        if (c.items == 0) {
            EXPECT_EQ(run.loadedNames, std::set<std::string>{c.startName});
        }
        EXPECT_EQ(errors().size() - errorsBefore, c.errors);

        // Each effect is read and announced at most once, then all is quiet.
        const auto names = announced();
        EXPECT_EQ(std::count(names.begin(), names.end(), ""), 0);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
        EXPECT_LE(run.opens, c.items);
        EXPECT_EQ(run.lateOpens, 0u);
        EXPECT_EQ(run.lateAnnouncements, 0u);

        // No busy loop: a pass through a body of directives waits once.
        EXPECT_LE(longestBusyStretch(run.waits), 3);
        for (int w : run.waits) EXPECT_TRUE(w == 0 || w >= lv::playerIdleMs) << w;
        TearDown();
    }
}

struct PlayCase {
    const char* what;
    Lines lines;
    std::string startName;
    int picked;                  // effect item the user chose, 0 for the start name's
    std::set<int> levels;        // the level values the run must show
    bool readOnce;               // a single effect plays: no file read after its load
};

TEST_F(PlayerOnSmallFiles, OneOrTwoEffectsPlay) {
    const Lines two = {"English", "A", levelLine(1), levelLine(2), "English", "B", levelLine(3), levelLine(4)};
    const PlayCase cases[] = {
        {"one effect", {"English", "Solo", levelLine(7), levelLine(8)}, "Solo", 0, {7, 8}, true},
        {"two effects", two, "A", 0, {1, 2, 3, 4}, false},
        {"two effects, the last picked", two, "B", 211, {1, 2, 3, 4}, false},
        {"one effect in the cycle",
         {"English", "First", levelLine(1), "English", "Mid", levelLine(5), levelLine(6),
          "English", "Random order", levelLine(9)},
         "First", 0, {5, 6}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        writeLines(c.lines);
        startUp(c.startName);
        if (c.picked) lv::effectItemSelected = c.picked;

        const Run run = play(200);
        EXPECT_EQ(std::set<int>(run.levels.begin(), run.levels.end()), c.levels);
        EXPECT_EQ(run.loadedNames.count(""), 0u);
        const auto names = announced();
        ASSERT_FALSE(names.empty());
        if (c.readOnce) {
            EXPECT_LE(run.opens, 1u);
            EXPECT_EQ(names.size(), 1u);
        } else {
            // Effects take turns, each change a load from the file in
            // memory: the unchanged file is not read again.
            for (std::size_t i = 1; i < names.size(); ++i) EXPECT_NE(names[i], names[i - 1]);
            EXPECT_GT(names.size(), 2u);
            EXPECT_EQ(run.opens, 0u);
        }
        EXPECT_TRUE(errors().empty());
        TearDown();
    }
}

TEST_F(PlayerOnSmallFiles, TheEffectHeldIsReadAgainOnlyWhenItsFileChanged) {
    writeLines({"English", "Solo", levelLine(7)});
    startUp("Solo");
    const uint64_t opens = lv::effectFileOpens.load();
    EXPECT_EQ(play(20).levels, std::vector<int>(20, 7));  // a body of one level line
    EXPECT_EQ(lv::effectFileOpens.load(), opens);
    EXPECT_EQ(announced(), (Lines{"Solo"}));

    writeLines({"English", "Solo", levelLine(8), levelLine(9)});  // another size: a change for sure
    const Run run = play(20);
    EXPECT_EQ(lv::effectFileOpens.load(), opens + 1);
    EXPECT_EQ(std::set<int>(run.levels.begin() + 2, run.levels.end()), (std::set<int>{8, 9}));
    EXPECT_EQ(announced(), (Lines{"Solo", "Solo"}));  // a new load
}

TEST_F(PlayerOnSmallFiles, AfterNothingPlayedTheUsersChoiceIsTried) {
    const Lines dark = {"English", "First", "color=1", "English", "A", "speed=3", "English", "B",
                        "color=2", "English", "Random order", "speed=2"};
    struct Choice {
        const char* what;
        void (*choose)();
        int level;                  // the value that then plays
    };
    const Choice choices[] = {
        {"the list is rebuilt", [] { lv::buildEffectList(); }, 5},
        {"the user picks an effect", [] { lv::loadEffect("B", true); }, 5},
        {"the user asks for the next effect", [] { lv::effectStepRequest = 1; }, 5},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.what);
        SetUp();
        writeLines(dark);
        startUp("First");
        ASSERT_EQ(play(100).lateOpens, 0u);

        // The file gets its level line; nothing is read until a choice.
        Lines fixed = dark;
        fixed[8] = levelLine(5);
        writeLines(fixed);
        lv::effectItemCurrent = 211;
        const Run idle = play(40);
        EXPECT_EQ(idle.opens, 0u);
        for (int w : idle.waits) EXPECT_EQ(w, lv::playerRestMs);

        c.choose();
        const Run run = play(40);
        ASSERT_FALSE(run.levels.empty());
        EXPECT_EQ(run.levels.front(), c.level);
        TearDown();
    }
}

TEST_F(PlayerOnSmallFiles, AnEffectWithoutLevelLinesIsPassedOver) {
    writeLines({"English", "First", levelLine(1), "English", "A", levelLine(2), "English", "Dark",
                "speed=3", "color=4", "English", "C", levelLine(3), "English", "Random order", levelLine(9)});
    lv::effectRepeats = 3;
    startUp("First");
    const Run run = play(300);
    EXPECT_EQ(std::set<int>(run.levels.begin(), run.levels.end()), (std::set<int>{2, 3}));
    const auto names = announced();
    EXPECT_GE(std::count(names.begin(), names.end(), "Dark"), 2);
    for (int w : run.waits) EXPECT_NE(w, lv::playerRestMs);
}

}  // namespace
