// Which help file the menu command and the F1 key open, and that opening
// falls back in order; the desktop's opener is replaced by a recorder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app_folder.h"
#include "app/state.h"
#include "app/extra_texts.h"
#include "ui/help.h"

namespace lv {
namespace {

namespace fs = std::filesystem;

// firstCharacters(language, 2) counts characters, not bytes: "Ру" is four bytes in UTF-8 yet two
// characters, and "🎵x!" keeps the four-byte note plus "x". A name shorter than two characters
// comes back whole, and an empty one comes back empty.
TEST(HelpLetters, AreTheFirstTwoCharactersNotBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"Русский", "Ру"}, {"English", "En"}, {"Українська", "Ук"}, {"Беларуская", "Бе"},
        {"E", "E"},        {"", ""},          {"日本語", "日本"},    {"🎵x!", "🎵x"},
    };
    for (const auto& [language, letters] : cases) EXPECT_EQ(help::firstCharacters(language, 2), letters) << language;
}

// One scenario for chooseHelpFile: the language setting, the file names the fake help folder
// holds, and whether a viewer for .chm files is known to exist.
struct ChoiceCase {
    const char* language;
    std::set<std::string> files;  // present in the help folder
    bool viewer;
    const char* chosen;           // "" = nothing
};

const ChoiceCase choiceCases[] = {
    {"Русский", {"Help_Ру.chm", "Help_En.chm"}, true, "Help_Ру.chm"},
    {"English", {"Help_Ру.chm", "Help_En.chm"}, true, "Help_En.chm"},
    {"Русский", {"Help_En.chm"}, true, "Help_En.chm"},
    {"Українська", {"Help_Ук.chm", "Help_Ру.chm", "Help_En.chm"}, true, "Help_Ук.chm"},
    {"Українська", {"Help_Ру.chm", "Help_En.chm"}, true, "Help_En.chm"},
    {"Deutsch", {"Help_Ру.chm"}, true, ""},
    {"Русский", {}, true, ""},
    {"Русский", {}, false, ""},
    {"Русский", {"Help_Ру.chm", "Help_Ру.html", "Help_En.html"}, false, "Help_Ру.html"},
    {"Русский", {"Help_Ру.chm", "Help_En.html"}, false, "Help_En.html"},
    {"Русский", {"Help_Ру.chm", "Help_En.chm"}, false, ""},
    {"Русский", {"Help_Ру.html", "Help_En.chm"}, true, "Help_Ру.html"},  // own language first
    {"", {"Help_En.html"}, false, "Help_En.html"},
};

TEST(HelpChoice, MenuCommandTakesTheLanguagesFileThenEnglish) {
    for (const ChoiceCase& c : choiceCases) {
        const auto exists = [&](const std::string& path) {
            // Accepts only paths that start with the folder passed in and whose remainder, after
            // its six characters, is a shipped name. This also checks that folder and file name
            // are joined with no extra separator.
            return path.rfind("/help/", 0) == 0 && c.files.count(path.substr(6)) == 1;
        };
        const std::string chosen = help::chooseHelpFile("/help/", c.language, exists, c.viewer);
        // An empty expected name means chooseHelpFile must return an empty string, not the bare
        // folder.
        EXPECT_EQ(chosen, *c.chosen ? "/help/" + std::string(c.chosen) : "")
            << c.language << (c.viewer ? " with" : " without") << " a viewer";
    }
}

std::vector<std::string> opened;
bool refuseChm = false;

bool recordOpen(const std::string& path) {
    // While refuseChm is set, any path ending in ".chm" fails and is not recorded; the size check
    // keeps substr from running on paths shorter than the suffix.
    if (refuseChm && path.size() > 4 && path.substr(path.size() - 4) == ".chm") return false;
    opened.push_back(path);
    return true;
}

TEST(HelpChoice, AFileTheOpenerRefusesCountsAsNotOpened) {
    opened.clear();
    refuseChm = true;
    const auto all = [](const std::string&) { return true; };
    // With a viewer the order is own .chm, own .html, English .chm, English .html.
    const auto targets = help::menuTargets("/h/", "Русский", true);
    EXPECT_EQ(targets, (std::vector<std::string>{"/h/Help_Ру.chm", "/h/Help_Ру.html", "/h/Help_En.chm",
                                                 "/h/Help_En.html"}));
    // openFirst skips what exists rejects and treats a refusal by the opener as not opened, so the
    // refused Help_Ру.chm is passed over and Help_Ру.html is the first success.
    EXPECT_EQ(help::openFirst(targets, all, recordOpen), "/h/Help_Ру.html");
    const auto none = [](const std::string&) { return false; };
    EXPECT_EQ(help::openFirst(targets, none, recordOpen), "");
    // Only the one .html is recorded: the refused .chm left no trace, and the call with nothing
    // present never reached the opener.
    EXPECT_EQ(opened, std::vector<std::string>{"/h/Help_Ру.html"});
    refuseChm = false;
}

// A program folder with Files/Help holding the given files.
class HelpCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the Xs in place, so the folder name is read back from pattern; every
        // run gets its own folder.
        std::string pattern = std::string(LV_BINARY_DIR) + "/lv-help-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fs::create_directories(folder + "/Files/Help");
        setAppFolder(folder);
        previousDir = fs::current_path();
        // Saves the opener, the current directory and the language so that TearDown can put them
        // back; tests change all three.
        oldOpener = help::helpOpener;
        help::helpOpener = recordOpen;
        opened.clear();
        oldLanguage = languageName.get();
    }
    void TearDown() override {
        help::helpOpener = oldOpener;
        languageName.set(oldLanguage);
        setAppFolder("");
        // The current directory is restored before remove_all, because some tests move into the
        // folder that is about to be deleted.
        fs::current_path(previousDir);
        fs::remove_all(folder);
    }
    void ship(std::initializer_list<const char*> names) {
        // Only the existence of a name matters to the choice, so even the .chm names get a small
        // html body.
        for (const char* name : names) std::ofstream(folder + "/Files/Help/" + name) << "<html></html>";
    }
    std::string folder;
    fs::path previousDir;
    bool (*oldOpener)(const std::string&) = nullptr;
    std::string oldLanguage;
};

TEST_F(HelpCommands, MenuCommandOpensFromTheProgramsFolder) {
    ship({"Help_Ру.html", "Help_En.html", "Help_Ру.chm", "Help_En.chm"});
    // viewerState 0 means no viewer: Russian opens Help_Ру.html and Deutsch falls to Help_En.html.
    // Then viewerState 1 with Russian opens Help_Ру.chm.
    help::viewerState = 0;
    languageName.set("Русский");
    openHelp();
    languageName.set("Deutsch");
    openHelp();
    help::viewerState = 1;
    languageName.set("Русский");
    openHelp();
    EXPECT_EQ(opened, (std::vector<std::string>{folder + "/Files/Help/Help_Ру.html", folder + "/Files/Help/Help_En.html",
                                                folder + "/Files/Help/Help_Ру.chm"}));
}

TEST_F(HelpCommands, NothingIsOpenedWhenNoHelpFileIsThere) {
    help::viewerState = 1;
    languageName.set("Русский");
    openHelp();
    // The current directory is the program folder as well, so the key finds nothing there either.
    fs::current_path(folder);
    openHelpKey();
    EXPECT_TRUE(opened.empty());
}

// F1 and the menu open the same page: the language's own, else English
// (in Ukrainian both once opened different pages).
TEST_F(HelpCommands, KeyAndMenuFollowOneRule) {
    ship({"Help_Ру.html", "Help_En.html"});
    help::viewerState = 0;
    fs::current_path(folder);
    const std::pair<const char*, const char*> cases[] = {
        {"Русский", "Help_Ру.html"},  {"Українська", "Help_En.html"}, {"Беларуская", "Help_En.html"},
        {"English", "Help_En.html"},  {"Deutsch", "Help_En.html"},
    };
    for (const auto& [language, page] : cases) {
        languageName.set(language);
        opened.clear();
        // Each command records one path, so both must record the same page twice for every
        // language.
        openHelpKey();
        openHelp();
        const std::string expected = folder + "/Files/Help/" + page;
        EXPECT_EQ(opened, (std::vector<std::string>{expected, expected})) << language;
    }
}

// Collects each message handed to helpFailed.
std::vector<std::string> failures;

// No help file, or nothing that opens it: the user is told which.
TEST_F(HelpCommands, AHelpThatDoesNotOpenIsReported) {
    auto* oldFailed = help::helpFailed;
    help::helpFailed = [](const std::string& m) { failures.push_back(m); };
    failures.clear();
    help::viewerState = 0;
    languageName.set("English");
    // No file is shipped yet, so this reports helpMissing. After Help_En.html is shipped, an
    // opener that always refuses makes openHelp report helpNotOpened with the file name filled in.
    openHelpKey();
    ship({"Help_En.html"});
    help::helpOpener = [](const std::string&) { return false; };
    openHelp();
    // Restored before the ASSERT below, which returns early on failure and would otherwise leave
    // the lambda installed for later tests.
    help::helpFailed = oldFailed;
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0], extraText(ExtraText::helpMissing));
    EXPECT_EQ(failures[1], fillIn(extraText(ExtraText::helpNotOpened), "Help_En.html"));
    EXPECT_NE(failures[1].find("Help_En.html"), std::string::npos);
}

// The viewer question goes to xdg-mime off the main thread; the help opens
// once the answer is in. (The question is asked once per process, so this is
// the only test that leaves viewerState unknown.)
TEST_F(HelpCommands, AsksXdgMimeForAViewerWithoutBlocking) {
    ship({"Help_Ру.html", "Help_Ру.chm"});
    fs::create_directories(folder + "/bin");
    const std::string script = folder + "/bin/xdg-mime";
    // The script prints a desktop entry only for that exact query and prints nothing for any other
    // arguments. The bin folder comes first on PATH, so the script is found before any real
    // xdg-mime.
    std::ofstream(script) << "#!/bin/sh\n[ \"$*\" = \"query default application/vnd.ms-htmlhelp\" ] && echo xchm.desktop\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* oldPath = getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (folder + "/bin:/usr/bin:/bin").c_str(), 1);

    // -1 means not yet known, which makes openHelp ask. openHelp returns without the answer, so
    // nothing is opened yet.
    help::viewerState = -1;
    languageName.set("Русский");
    openHelp();
    // Polls up to 3000 times at 10 ms, about 30 s, processing events so that an answer delivered
    // through the event loop can arrive.
    for (int i = 0; i < 3000 && opened.empty(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // PATH is restored before the checks so that a failing expectation cannot leave the fake
    // folder on it.
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(help::viewerState.load(), 1);
    EXPECT_EQ(opened, std::vector<std::string>{folder + "/Files/Help/Help_Ру.chm"});
}

}  // namespace
}  // namespace lv
