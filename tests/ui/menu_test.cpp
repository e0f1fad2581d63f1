// The pop-up menu: its entries and ids from the language, skin and effect
// files, the start-up check marks, the language command and the menu and
// mode commands on a whole panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMenu>
#include <filesystem>
#include <fstream>

#include "app/app_folder.h"
#include "app/keyvalue.h"
#include "app/parameters.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "effects/effect_file.h"
#include "effects/effect_state.h"
#include "ui/image_button.h"
#include "ui/knob.h"
#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/notice.h"
#include "ui/panel_buttons.h"
#include "ui/popup_menu.h"
#include "ui/registry.h"
#include "ui/skin.h"
#include "ui/slider.h"
#include "ui/tooltips.h"
#include "ui/window_commands.h"

namespace lv {
namespace {

namespace fs = std::filesystem;

// Each language file written below begins with the UTF-8 byte-order mark.
const std::string bom = "\xEF\xBB\xBF";

// Reads the whole file as raw bytes, with no newline translation.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program folder with two languages whose names share five characters,
// and a working folder with an effect file, as the program finds them.
class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        resetEffectState();
        useBuiltInUiTexts();
        resetPanelButtons();
        // The folder name carries the process id so that separate runs do not share it, and it is
        // removed first in case an earlier run left it behind.
        dir = fs::temp_directory_path() / ("lv-menu-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Files/Language");
        // English.lng holds only some keys; every other entry falls back to the built-in text.
        // Englisch.lng shares its first five characters with English.lng.
        write("Files/Language/English.lng",
              bom + "mark_0=Restore\nmark_7=Language\nmark_18=Quit\nmark_40=channel\nmodemark_3=Colour <\n"
                    "skinmark_1=Steel\nmark_41=Connection\n");
        write("Files/Language/Englisch.lng", bom + "mark_0=Wiederherstellen\n");
        // The three effect names in this file become menu entries 210, 211 and 212.
        write("effect.sdu", "English\nFirst\nEnglish\nSecond\nEnglish\nRandom\nFirst\n1,0,0\n");
        setAppFolder(dir.string());
        oldCwd = fs::current_path();
        // The working folder moves into the temporary one, so relative names such as effect.sdu
        // and settings.ini resolve there.
        fs::current_path(dir);
        effectFileName.set("effect.sdu");
        // The settings as a start finds them here (none yet): what an
        // earlier case saved in its own folder of the same name is not
        // taken for a file some other program changed meanwhile.
        readSettings("settings.ini");
        // With skinCount at 2.5 the menu gets two skin entries, 301 and 302, besides the built-in
        // 300.
        skinCount = 2.5;
        setGadgetHandler(handleGadgetEvent);
        installMenuHandlers();
    }
    void TearDown() override {
        // Handlers are cleared before the window is deleted, and the old working folder is
        // restored before the temporary one is removed.
        setGadgetHandler(nullptr);
        setMenuHandler(nullptr);
        skinHandlers = SkinHandlers{};
        stopNotice();
        delete host;
        forgetGadgets();
        fs::current_path(oldCwd);
        setAppFolder("");
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }

    // The whole panel, as the window builds it.
    void buildPanel() {
        // Builds the panel in the same order as the window, so every gadget id the commands reach
        // exists.
        host = createMainWindow(100, 100, tallHeight);
        createNoticeGadgets(host);
        createRoundButtons(host);
        createPanelKnobs(host);
        createImageButtons(host);
        createPanelSliders(host);
    }
    // Returns -1 when no entry has the given text.
    int idOf(const QString& text) {
        for (int id : menuItemIds())
            if (menuItemText(id) == text) return id;
        return -1;
    }

    fs::path dir, oldCwd;
    QWidget* host = nullptr;
};

// The ids run 1 and 2, skins 300..302, languages 6 and 7, effects 210..212, then thirty further
// entries that include the mode entries (firstModeItem + mode, so 133 is mode 3), and five closing
// entries: 45 in all. languageItemEnd and effectItemEnd are each one past the last id of their
// group.
TEST_F(Menu, EntriesAndIdsFromTheFiles) {
    languageName.set("English");
    loadLanguage("English.lng");
    const std::vector<int> ids = menuItemIds();
    const std::vector<int> head = {1, 2, 300, 301, 302, 6, 7, 210, 211, 212};
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 10), head);
    EXPECT_EQ(std::vector<int>(ids.end() - 5, ids.end()), (std::vector<int>{600, 601, 498, 499, 500}));
    EXPECT_EQ(ids.size(), 10u + 30u + 5u);
    EXPECT_EQ(languageItemEnd, 8);
    EXPECT_EQ(effectItemEnd.load(), 213);

    EXPECT_EQ(menuItemText(1), "Restore");
    EXPECT_EQ(menuItemText(2), "Свернуть");        // not in the file: built in
    EXPECT_EQ(menuItemText(300), "Встроенная");   // the built-in panel; not in the file
    EXPECT_EQ(menuItemText(301), "Steel");
    EXPECT_EQ(menuItemText(302), "2");
    EXPECT_EQ(menuItemText(6), "Englisch");        // sorted
    EXPECT_EQ(menuItemText(7), "English");
    EXPECT_EQ(menuItemText(212), "Random");
    EXPECT_EQ(menuItemText(133), "Colour <");
    EXPECT_EQ(menuItemText(140), "Стерео-Уровень2 ><");
    EXPECT_EQ(uiTexts[1], "Quit");
    EXPECT_EQ(connectionTitle.get(), "Connection");

    skinCount = 0;
    loadLanguage("English.lng");
    EXPECT_TRUE(menuItemText(301).isEmpty());
    EXPECT_FALSE(menuItemText(300).isEmpty()) << "the built-in panel can always be chosen";
}

// One language, one effect and one mode get ticked, three checks in all. The language ticked is
// the first in sorted order whose first five characters match languageName, so Englisch wins over
// English.
TEST_F(Menu, StartUpMarksTheFirstLanguageOfTheSameFiveCharacters) {
    languageName.set("English");
    effectName.set("Second");
    currentMode.store(4);
    loadLanguage("English.lng");
    markMenuChecks();
    EXPECT_TRUE(menuItemChecked(6));    // "Englisch" comes first and shares "Engli"
    EXPECT_FALSE(menuItemChecked(7));
    EXPECT_TRUE(menuItemChecked(211));
    EXPECT_EQ(effectItemSelected.load(), 211);
    EXPECT_EQ(effectItemCurrent.load(), 211);
    EXPECT_TRUE(menuItemChecked(134));
    int checked = 0;
    for (int id : menuItemIds()) checked += menuItemChecked(id);
    EXPECT_EQ(checked, 3);
}

// With the folder gone a reload empties the language entries but leaves languageItemEnd at 8, and
// entry 1 falls back to the built-in text.
TEST_F(Menu, NoLanguageFolderLeavesTheListEmptyAndTheEndAsItWas) {
    loadLanguage("English.lng");
    ASSERT_EQ(languageItemEnd, 8);
    fs::remove_all(dir / "Files/Language");
    loadLanguage("English.lng");
    EXPECT_TRUE(menuItemText(6).isEmpty());
    EXPECT_EQ(languageItemEnd, 8);
    EXPECT_EQ(menuItemText(1), "Развернуть");
}

// Toggle 17 and tipsCommand turn tooltips on, so the switch can be seen to translate them too.
// chooseLanguage must keep the language, effect, mode and skin ticks and write the new language to
// settings.ini.
TEST_F(Menu, ChoosingALanguageTranslatesKeepsTheMarksAndSaves) {
    buildPanel();
    languageName.set("Русский");
    currentMode.store(3);
    effectName.set("Second");
    coverNumber.store(1);
    loadLanguage("Русский.lng");
    markMenuChecks();
    applySkin(1, 301);
    setToggleState(17, 1);
    tipsCommand();
    ASSERT_EQ(gadget(34)->toolTip(), "9 канал");

    chooseLanguage(7);
    EXPECT_EQ(languageName.get(), "English");
    EXPECT_EQ(deviceRefresh.load(), 1);
    EXPECT_EQ(menuItemText(1), "Restore");
    EXPECT_TRUE(menuItemChecked(7));
    EXPECT_FALSE(menuItemChecked(6));
    EXPECT_TRUE(menuItemChecked(133));
    EXPECT_TRUE(menuItemChecked(211));
    EXPECT_TRUE(menuItemChecked(301));
    EXPECT_EQ(gadget(6)->toolTip(), "Quit");
    EXPECT_EQ(gadget(34)->toolTip(), "9 channel");
    // settings.ini is decoded to text and then split into key=value pairs before the key is looked
    // up.
    const auto saved = parseKeyValues(decodeKeyValueText(readAll(dir / "settings.ini")));
    EXPECT_EQ(findKey(saved, "Language").value_or(""), "English");
}

TEST_F(Menu, StepModeWrapsTicksAndRenumbersTheChannelTooltips) {
    buildPanel();
    loadLanguage("Русский.lng");
    setToggleState(17, 1);
    tipsCommand();
    struct Case {
        int from, direction, to;
    } cases[] = {{29, +1, 0}, {0, -1, 29}, {2, +1, 3}};
    for (const Case& c : cases) {
        currentMode.store(static_cast<uint8_t>(c.from));
        stepMode(c.direction);
        EXPECT_EQ(currentMode.load(), c.to);
        EXPECT_TRUE(menuItemChecked(firstModeItem + c.to));
        EXPECT_FALSE(menuItemChecked(firstModeItem + c.from));
    }
    // The last case leaves mode 3, so the tooltips and the notice text come from mode 3.
    EXPECT_EQ(gadget(34)->toolTip(), "9 канал");   // mode 3 counts the first group backwards
    EXPECT_EQ(gadget(42)->toolTip(), "1 канал");
    EXPECT_EQ(gadget(43)->toolTip(), "10 канал");
    EXPECT_EQ(noticeParams.text, "Цветовой режим <");
}

TEST_F(Menu, TheModeEntryChoosesTheModeAndItsSliders) {
    buildPanel();
    loadLanguage("Русский.lng");
    modeSliderPositions[7] = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";
    // Choosing mode 7 from the menu loads that mode's saved comma list into the channel sliders,
    // so the fifth value, 5, lands at channel index 4.
    handleMenuEvent(firstModeItem + 7);
    EXPECT_EQ(currentMode.load(), 7);
    EXPECT_TRUE(menuItemChecked(137));
    EXPECT_EQ(channelSliderPos[4], 5);
    EXPECT_EQ(noticeParams.text, "Стерео >=<");
}

TEST_F(Menu, TheLastEffectEntryNamesTheEffectButLoadsNone) {
    buildPanel();
    languageName.set("English");
    loadLanguage("English.lng");
    handleMenuEvent(210);
    EXPECT_EQ(effectName.get(), "First");
    EXPECT_EQ(loadedEffectName.get(), "First");
    EXPECT_TRUE(menuItemChecked(210));

    // Entry 212 is the last effect entry: it names the effect and moves the tick, but leaves the
    // previously loaded effect in place.
    handleMenuEvent(212);
    EXPECT_EQ(effectName.get(), "Random");
    EXPECT_EQ(loadedEffectName.get(), "First");   // nothing loaded
    EXPECT_EQ(effectItemSelected.load(), 212);
    EXPECT_EQ(effectItemCurrent.load(), 212);
    EXPECT_TRUE(menuItemChecked(212));
    EXPECT_FALSE(menuItemChecked(210));
}

TEST_F(Menu, TheSkinEntryTicksAppliesAndSaves) {
    buildPanel();
    loadLanguage("Русский.lng");
    // Entry 302 chooses cover 2, and settings.ini then holds Cover=2. Id 450 matches no entry and
    // changes nothing.
    handleMenuEvent(302);
    EXPECT_EQ(coverNumber.load(), 2);
    EXPECT_TRUE(menuItemChecked(302));
    EXPECT_FALSE(menuItemChecked(301));
    const auto saved = parseKeyValues(decodeKeyValueText(readAll(dir / "settings.ini")));
    EXPECT_EQ(findKey(saved, "Cover").value_or(""), "2");
    handleMenuEvent(450);   // no such entry: nothing
    EXPECT_EQ(coverNumber.load(), 2);

    // Back on cover 0, panel image 80 must agree with image 81 at a pixel sampled from it.
    handleMenuEvent(300);   // back to the built-in panel
    EXPECT_EQ(coverNumber.load(), 0);
    EXPECT_TRUE(menuItemChecked(300));
    EXPECT_FALSE(menuItemChecked(302));
    EXPECT_EQ(image(80).pixel(5, 200), image(81).pixel(5, 200));
}

TEST_F(Menu, TheWindowRightClickAndTheTrayDisableOneOfTheFirstTwo) {
    loadLanguage("Русский.lng");
    // Opened with menuRestore the menu disables entry 1, and opened with menuToTray it disables
    // entry 2.
    showPopupMenu({50, 50}, menuRestore);
    EXPECT_FALSE(menuItemEnabled(1));
    EXPECT_TRUE(menuItemEnabled(2));
    popupMenu()->hide();
    showPopupMenu({50, 50}, menuToTray);
    EXPECT_TRUE(menuItemEnabled(1));
    EXPECT_FALSE(menuItemEnabled(2));
    popupMenu()->hide();
}

TEST_F(Menu, ChoosingAnEntryReachesTheHandlerOnTheNextPass) {
    // The lambda has no captures, so it records ids through a static local.
    static std::vector<int> chosen;
    chosen.clear();
    setMenuHandler([](int id) { chosen.push_back(id); });
    loadLanguage("Русский.lng");
    for (QAction* a : popupMenu()->actions())
        if (a->text() == "О программе") a->trigger();
    // Triggering an action does not reach the handler at once; the id arrives only when
    // processEvents runs the next pass.
    EXPECT_TRUE(chosen.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<int>{499});
}

}  // namespace
}  // namespace lv
