// The page's commands as the engine applies them: a batch with runs of
// effect or language choices ends exactly where applying every command
// one by one ends, but loads only one effect and one language per run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/app_folder.h"
#include "app/hooks.h"
#include "app/language.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "effects/effect_file.h"
#include "effects/effect_state.h"
#include "web/web_engine.h"

namespace {

namespace fs = std::filesystem;
using lv::web::Command;
using lv::web::CommandKind;

// Command's fields are filled in the order kind, a, b, text, so a language choice keeps its name
// in text and leaves both numbers 0.
Command effect(int index) { return Command{CommandKind::effect, index}; }
Command language(const std::string& name) { return Command{CommandKind::language, 0, 0, name}; }
Command mode(int m) { return Command{CommandKind::mode, m}; }

// What a batch leaves behind.
struct Outcome {
    // Selection, mode, names, the first list item and the loaded effect's lines are all compared.
    // Any way the batch path differs from the one-by-one path fails the case.
    int selected, current, mode;
    std::string effectName, loaded, language, firstItem;
    std::vector<std::string> body;
    bool operator==(const Outcome&) const = default;
};
// gtest calls this to print an Outcome when EXPECT_EQ fails. The effect lines are shown only as a
// count.
void PrintTo(const Outcome& o, std::ostream* out) {
    *out << o.selected << "/" << o.current << " mode " << o.mode << " '" << o.effectName << "' loaded '" << o.loaded
         << "' " << o.language << " first item '" << o.firstItem << "' " << o.body.size() << " lines";
}

class WebCommands : public ::testing::Test {
protected:
    // A folder per process id holds two language files and an effect file of four entries, each
    // named in English and Deutsch; B has two level lines.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lv-web-commands-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Files/Language");
        std::ofstream(dir / "Files/Language/English.lng") << "modemark_1=Normal <\n";
        std::ofstream(dir / "Files/Language/Deutsch.lng") << "modemark_1=Normal <\n";
        std::ofstream(dir / "effect.sdu") << "English\nA\nDeutsch\nA-de\n100\n"
                                             "English\nB\nDeutsch\nB-de\n101\n102\n"
                                             "English\nC\nDeutsch\nC-de\n103\n"
                                             "English\nRandom\nDeutsch\nZufall\n104\n";
        lv::setAppFolder(dir.string());
    }
    void TearDown() override {
        lv::setAppFolder("");
        // Clears the hooks and the app folder so later tests do not use this folder.
        lv::hooks = {};
        fs::remove_all(dir);
    }
    // The engine as it starts: English, effect A, mode 0.
    void startUp() {
        // Called before each half of every case, so both runs start from identical state.
        lv::resetState();
        lv::resetEffectState();
        lv::hooks = {};
        lv::useBuiltInUiTexts();
        lv::effectFileName.set((dir / "effect.sdu").string());
        lv::languageName.set("English");
        lv::effectName.set("A");
        lv::buildEffectList();
        lv::selectEffectItem("A");
        lv::loadEffect("A", true);
    }
    Outcome outcome() {
        // effectLines is read under effectLinesLock, the same lock the engine holds while it
        // writes it.
        std::lock_guard<std::mutex> g(lv::effectLinesLock);
        return {lv::effectItemSelected.load(), lv::effectItemCurrent.load(), lv::currentMode.load(),
                lv::effectName.get(), lv::loadedEffectName.get(), lv::languageName.get(),
                lv::effectItemText(lv::firstEffectItem), lv::effectLines.lines};
    }
    fs::path dir;
};

TEST_F(WebCommands, ARunOfChoicesEndsAsEveryChoiceWouldAndLoadsOnce) {
    struct Case {
        const char* what;
        std::vector<Command> batch;
        uint32_t loads;   // effect loads the batch makes
    };
    std::vector<Command> manyEffects;
    // i % 3 cycles through 0, 1, 2, so the 64th choice (i = 63) is 63 % 3 = 0, effect A.
    for (int i = 0; i < 64; ++i) manyEffects.push_back(effect(i % 3));
    std::vector<Command> manyLanguages;
    // Odd i picks Deutsch, so the last choice (i = 63) leaves Deutsch.
    for (int i = 0; i < 64; ++i) manyLanguages.push_back(language(i % 2 ? "Deutsch" : "English"));
    // `loads` is the number of effect loads expected from the batch path. A run of effect choices
    // loads at most once, and the cases that end on index 3 or name no entry expect none. A mode
    // command between choices splits them into two runs and two loads.
    const Case cases[] = {
        {"64 effects", manyEffects, 1},
        {"the newest names no entry", {effect(1), effect(2), effect(9)}, 1},
        {"random order after a load", {effect(1), effect(3)}, 1},
        {"random order after random order", {effect(0), effect(3), effect(9), effect(3)}, 1},
        {"random order alone", {effect(3), effect(3)}, 0},
        {"none names an entry", {effect(7), effect(8)}, 0},
        {"runs split by another command", {effect(1), mode(4), effect(2), effect(0)}, 2},
        {"64 languages", manyLanguages, 0},
        {"the newest names no file", {language("Deutsch"), language("Klingon")}, 0},
        {"languages then effects", {language("Deutsch"), language("English"), language("Deutsch"), effect(2),
                                    effect(1)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startUp();
        // The reference outcome applies each command separately through applyCommand.
        for (const Command& command : c.batch) lv::web::applyCommand(command);
        const Outcome oneByOne = outcome();

        startUp();
        // The counter is taken before the batch and compared as a difference, so whatever earlier
        // runs added does not matter.
        const uint32_t choices = lv::effectChoices.load();
        lv::web::applyCommands(c.batch);
        EXPECT_EQ(outcome(), oneByOne);
        // Each load and each rebuild of the list counts one choice.
        const uint32_t languageRuns = c.batch.front().kind == CommandKind::language ? 1 : 0;
        EXPECT_EQ(lv::effectChoices.load() - choices, c.loads + languageRuns);
    }
}

}  // namespace
