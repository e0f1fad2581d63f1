// The control page's commands in the window: they go through the window's
// own commands, and the panel shows what they changed (offscreen).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "app/app_folder.h"
#include "app/extra_texts.h"
#include "app/knob_math.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "app/web_address.h"
#include "effects/effect_state.h"
#include "ui/image_button.h"
#include "ui/knob.h"
#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/notice.h"
#include "ui/panel_buttons.h"
#include "ui/picture_gadget.h"
#include "ui/popup_menu.h"
#include "ui/registry.h"
#include "ui/slider.h"
#include "ui/web_menu.h"
#include "ui/window_commands.h"
#include "web/web.h"
#include "web/web_engine.h"

namespace lv {
namespace {

namespace fs = std::filesystem;

class WebInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        resetEffectState();
        useBuiltInUiTexts();
        resetPanelButtons();
        dir = fs::temp_directory_path() / ("lv-web-menu-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Files/Language");
        std::ofstream(dir / "Files/Language/English.lng") << "\xEF\xBB\xBFmodemark_12=Mono level 1 >\n";
        std::ofstream(dir / "effect.sdu") << "English\nFirst\nEnglish\nSecond\n";
        setAppFolder(dir.string());
        oldCwd = fs::current_path();
        fs::current_path(dir);
        effectFileName.set("effect.sdu");
        setGadgetHandler(handleGadgetEvent);
        installMenuHandlers();
        languageName.set("English");
        loadLanguage("English.lng");
        host = createMainWindow(100, 100, tallHeight);
        createNoticeGadgets(host);
        createRoundButtons(host);
        createPanelKnobs(host);
        createImageButtons(host);
        createPanelSliders(host);
        installWebPage();   // "Web" is not set: the links only, no server
    }
    void TearDown() override {
        web::links() = web::WebLinks{};
        setGadgetHandler(nullptr);
        setMenuHandler(nullptr);
        stopNotice();
        delete host;
        forgetGadgets();
        fs::current_path(oldCwd);
        setAppFolder("");
        fs::remove_all(dir);
    }
    static void apply(const char* message) {
        const auto c = web::parseCommand(message);
        ASSERT_TRUE(c) << message;
        web::applyCommand(*c);
        QApplication::processEvents();   // the menu's queued handler
    }
    fs::path dir, oldCwd;
    QWidget* host = nullptr;
};

TEST_F(WebInWindow, CommandsMoveThePanelAndTheMenu) {
    EXPECT_TRUE(web::webPageAddress().empty());

    // The knobs: the angle the page asks for, the dot moved there.
    QWidget* dot = gadget(knobDotGadget(11));
    ASSERT_NE(dot, nullptr);
    const QPoint before = dot->pos();
    apply("c=brightness&v=16");
    EXPECT_EQ(knobValue(11), 16);
    EXPECT_EQ(lv::knobValue(knobAngleRight, rightKnobMin, rightKnobMax), 16);
    EXPECT_NE(dot->pos(), before);
    EXPECT_FLOAT_EQ(masterBrightness.load(), 16.0f / 64.0f);
    apply("c=speed&v=20");
    EXPECT_EQ(knobValue(10), 20);

    // A parameter slider and a channel slider: stored and drawn there.
    apply("c=slider&g=24&v=10");
    EXPECT_EQ(paramSliderPos[4], 10);
    EXPECT_EQ(effectRepeats.load(), 11);
    EXPECT_EQ(canvasSlider(24)->shownPosition(), 10);
    apply("c=channel&g=0&v=5");
    EXPECT_EQ(canvasSlider(34)->shownPosition(), 5);
    EXPECT_EQ(modeSliderPositions[currentMode.load()].rfind("5,", 0), 0u) << modeSliderPositions[currentMode.load()];

    // The mode through the menu's command: ticked there, its sliders loaded.
    apply("c=mode&v=12");
    EXPECT_EQ(currentMode.load(), 12);
    EXPECT_TRUE(menuItemChecked(firstModeItem + 12));
    EXPECT_FALSE(menuItemChecked(firstModeItem + 1));

    // All channels off lights the pause button, and back.
    PictureGadget* pause = pictureGadget(5);
    ASSERT_NE(pause, nullptr);
    apply("c=alloff&v=1");
    EXPECT_EQ(allChannelsOff.load(), 1);
    EXPECT_FALSE(pause->picture().isNull());
    apply("c=alloff&v=1");   // already off: stays off
    EXPECT_EQ(allChannelsOff.load(), 1);
    apply("c=alloff&v=0");
    EXPECT_EQ(allChannelsOff.load(), 0);
    EXPECT_TRUE(pause->picture().isNull());
}

}  // namespace
}  // namespace lv

namespace lv {
namespace {

// "Web page…" turns the page on and says where; its box turns it off again,
// for good (the setting is cleared, the address kept aside), and the entry
// turns it on once more where it was; with nothing kept, at the first port.
TEST_F(WebInWindow, TheMenuTurnsThePageOnAndOff) {
    const std::string port = std::to_string(20000 + getpid() % 20000);
    webAddress.set(port);
    const auto findBox = [](const char* name) -> QMessageBox* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->objectName() == name)
                return box;
        return nullptr;
    };
    openWebPage();
    ASSERT_FALSE(web::webPageAddress().empty());
    QMessageBox* box = findBox("webPageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QString::fromStdString(web::webPageAddress())));
    auto* off = box->findChild<QPushButton*>("webPageOff");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->text().toStdString(), extraText(ExtraText::webPageOff));
    off->click();
    QApplication::processEvents();
    EXPECT_TRUE(web::webPageAddress().empty());
    EXPECT_TRUE(webAddress.get().empty());
    std::ifstream saved("settings.ini");
    const std::string settings((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(settings.find("Web = " + port), std::string::npos) << settings;
    EXPECT_NE(settings.find("WebOff = " + port), std::string::npos) << settings;

    openWebPage();   // on again, where it was
    EXPECT_FALSE(web::webPageAddress().empty());
    EXPECT_EQ(webAddress.get(), port);
    EXPECT_TRUE(webAddressOff.get().empty());
    web::stopWebServer();
    webAddress.set("");
    openWebPage();   // nothing kept: the first port of its own
    EXPECT_EQ(webAddress.get(), "8080");
    web::stopWebServer();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w)) w->close();
    QApplication::processEvents();
}

// Every entry of the menu's first level has its picture from the same set.
TEST_F(WebInWindow, EveryMenuEntryHasItsIcon) {
    for (QAction* a : popupMenu()->actions()) {
        if (a->isSeparator()) continue;
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    }
}

}  // namespace
}  // namespace lv
