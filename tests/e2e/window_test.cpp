// The window program on a real X server (Xvfb): started through
// `lumivexor`, placed and sized from the settings, one copy at a time,
// driven by the mouse, closed through its close event with the settings
// saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e_support.h"
#include "tests/support/pty.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";
const std::string xClose = LV_BINARY_DIR "/tests/e2e/lv-x-close";


class WindowOnX : public ::testing::Test {
protected:
    void SetUp() override {
        work = scratch.path();
        display = e2e::startXvfb(work, &xvfb);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        std::ofstream(work + "/effect.sdu") << e2e::readFile(LV_SOURCE_DIR "/Files/effect.sdu");
        fs::create_directory_symlink(LV_SOURCE_DIR "/Files", work + "/Files");
    }
    std::vector<std::string> env() const {
        // No sound server: capture keeps trying, the window works all the same.
        return {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + work, "PULSE_SERVER=unix:" + work + "/no-server"};
    }
    std::string x(const std::string& command) const { return e2e::commandOutput("DISPLAY=" + display + " " + command + " 2>/dev/null"); }
    // The window's id once it is up (after the splash), empty if it never is.
    std::string windowId() const {
        const auto limit = e2e::Clock::now() + 20s;
        while (e2e::Clock::now() < limit) {
            std::string id = x("xdotool search --onlyvisible --name '^Lumivexor$'");
            if (!id.empty()) return id.substr(0, id.find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    // "X=.. Y=.. WIDTH=.. HEIGHT=.." of the window.
    std::string geometry(const std::string& id) const { return x("xdotool getwindowgeometry --shell " + id); }

    e2e::ScratchDir scratch;
    std::string work;
    std::string display;
    e2e::Child xvfb;
};

TEST_F(WindowOnX, StartsWhereTheSettingsSayClicksAndClosesSaving) {
    e2e::Child app({lumivexor}, env(), work, work + "/window.log");
    const std::string id = windowId();
    ASSERT_FALSE(id.empty()) << display << " " << e2e::readFile(work + "/window.log") << x("xdotool search --name Lumivexor");
    const std::string g = geometry(id);
    EXPECT_NE(g.find("X=354\n"), std::string::npos) << g;
    EXPECT_NE(g.find("Y=237\n"), std::string::npos) << g;
    EXPECT_NE(g.find("WIDTH=443\n"), std::string::npos) << g;
    EXPECT_NE(g.find("HEIGHT=195\n"), std::string::npos) << g;

    // A second copy ends at once and leaves the first alone.
    e2e::Child second({lumivexor}, env(), work, work + "/second.log");
    EXPECT_EQ(second.wait(10s), 0);
    EXPECT_TRUE(app.running());

    // Button 8 (118, 138, 58 x 52) opens the extension panel.
    x("xdotool mousemove --window " + id + " 147 164 click 1");
    const auto limit = e2e::Clock::now() + 5s;
    while (geometry(id).find("HEIGHT=420\n") == std::string::npos && e2e::Clock::now() < limit)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(geometry(id).find("HEIGHT=420\n"), std::string::npos) << geometry(id);

    const std::string shot = work + "/shot.png";
    x("import -window root " + shot);
    EXPECT_GT(fs::file_size(shot), 10000u);

    ASSERT_EQ(std::system(("DISPLAY=" + display + " " + xClose + " Lumivexor").c_str()), 0);
    EXPECT_EQ(app.wait(15s), 0) << e2e::readFile(work + "/window.log");
    const std::string settings = e2e::readFile(work + "/settings.ini");
    EXPECT_NE(settings.find("\r\nWindowX = 354\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\r\nWindowHeight = 420\r\n"), std::string::npos) << settings;
}

TEST_F(WindowOnX, PowerButtonExitsWithCodeZero) {
    std::ofstream(work + "/settings.ini", std::ios::binary) << "\xEF\xBB\xBF\r\nMode = 7\r\nWindowX = 100\r\n";
    e2e::Child app({lumivexor}, env(), work, work + "/window.log");
    const std::string id = windowId();
    ASSERT_FALSE(id.empty()) << display << " " << e2e::readFile(work + "/window.log") << x("xdotool search --name Lumivexor");
    x("xdotool mousemove --window " + id + " 382 47 click 1");   // button 6 (353, 20, 58 x 55)
    EXPECT_EQ(app.wait(15s), 0) << e2e::readFile(work + "/window.log");
    const std::string settings = e2e::readFile(work + "/settings.ini");
    EXPECT_NE(settings.find("\r\nMode = 7\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\r\nWindowX = 100\r\n"), std::string::npos) << settings;
}

// The pixels of a part of the window, as text to compare.
std::string pixels(const std::string& display, const std::string& id, const std::string& crop) {
    return e2e::commandOutput("DISPLAY=" + display + " import -window " + id + " -crop " + crop + " rgb:- 2>/dev/null | md5sum");
}

TEST_F(WindowOnX, TheMenuSwitchesTheLanguageAndTheModeButtonSteps) {
    // The effects come only after a long pause (Pos_x_23): while they play,
    // ">" steps the effect, not the mode, and with no music playing the
    // silent input is a pause from half a second on.
    std::ofstream(work + "/settings.ini", std::ios::binary)
        << "\xEF\xBB\xBF\r\nLanguage = Русский\r\nMode = 1\r\nPos_x_23 = 63\r\n";
    e2e::Child app({lumivexor}, env(), work, work + "/window.log");
    const std::string id = windowId();
    ASSERT_FALSE(id.empty()) << e2e::readFile(work + "/window.log");
    const std::string pauseLabel = "70x18+30+8";   // the label above button 5
    const std::string before = pixels(display, id, pauseLabel);

    // Right click on the panel: the menu. Its first entry is greyed, so the
    // keys go: "Свернуть", the skins, the languages, into that list, and its
    // first language (the list is sorted: "English").
    // The menu is one more window on the screen: wait for it to be up
    // before sending it keys.
    const auto visibleWindows = [&] {
        const std::string ids = x("xdotool search --onlyvisible --name '.*'");
        return std::count(ids.begin(), ids.end(), '\n');
    };
    const auto windowsBefore = visibleWindows();
    x("xdotool mousemove --window " + id + " 220 20 click 3");
    const auto menuLimit = e2e::Clock::now() + 10s;
    while (visibleWindows() <= windowsBefore && e2e::Clock::now() < menuLimit) std::this_thread::sleep_for(50ms);
    ASSERT_GT(visibleWindows(), windowsBefore) << "no menu";
    for (const char* key : {"Down", "Down", "Down", "Right"}) {
        x(std::string("xdotool key ") + key);
        std::this_thread::sleep_for(150ms);
    }
    x("import -window root " + work + "/menu.png");
    x("xdotool key Return");

    std::string settings;
    const auto limit = e2e::Clock::now() + 10s;
    while (settings.find("Language = English") == std::string::npos && e2e::Clock::now() < limit) {
        std::this_thread::sleep_for(100ms);
        settings = e2e::readFile(work + "/settings.ini");
    }
    EXPECT_NE(settings.find("\r\nLanguage = English\r\n"), std::string::npos) << settings;
    // Repainted in the window's own time: until it shows, within a bound.
    const auto paintLimit = e2e::Clock::now() + 10s;
    while (pixels(display, id, pauseLabel) == before && e2e::Clock::now() < paintLimit)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(pixels(display, id, pauseLabel), before) << "the panel labels stayed as they were";

    // ">" (button 96) steps the mode from 1 to 2; the exit saves it.
    x("xdotool mousemove --window " + id + " 238 163 click 1");
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(std::system(("DISPLAY=" + display + " " + xClose + " Lumivexor").c_str()), 0);
    EXPECT_EQ(app.wait(15s), 0) << e2e::readFile(work + "/window.log");
    settings = e2e::readFile(work + "/settings.ini");
    EXPECT_NE(settings.find("\r\nMode = 2\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\r\nLanguage = English\r\n"), std::string::npos) << settings;
}

// P toggles the connection dialog: one press opens it, a key held on does
// not make it flicker, the next press closes it, whether the main window or
// the dialog is in front. Frames keep going to the open port meanwhile.
TEST_F(WindowOnX, PTogglesTheConnectionDialogWhileFramesFlow) {
    lv::test::Pty line;
    ASSERT_FALSE(line.path.empty());
    std::ofstream(work + "/settings.ini", std::ios::binary)
        << "\xEF\xBB\xBF\r\nLanguage = English\r\nRSenabled = 1\r\nConnect = " << line.path << "\r\n";
    e2e::Child app({lumivexor}, env(), work, work + "/window.log");
    const std::string id = windowId();
    ASSERT_FALSE(id.empty()) << e2e::readFile(work + "/window.log");
    const auto dialogShown = [&] { return !x("xdotool search --onlyvisible --name '^Connection$'").empty(); };
    // Until `want` or 10 s (a bound, not a speed requirement).
    const auto waitDialog = [&](bool want) {
        const auto limit = e2e::Clock::now() + 10s;
        while (dialogShown() != want && e2e::Clock::now() < limit) std::this_thread::sleep_for(50ms);
        return dialogShown() == want;
    };
    const auto framesArrive = [&] {
        line.takeBytes();
        const auto limit = e2e::Clock::now() + 10s;
        while (e2e::Clock::now() < limit) {
            std::this_thread::sleep_for(100ms);
            if (line.takeBytes() >= 20) return true;
        }
        return false;
    };
    ASSERT_TRUE(framesArrive()) << e2e::readFile(work + "/window.log");

    x("xdotool windowfocus --sync " + id);
    x("xdotool keydown p");
    ASSERT_TRUE(waitDialog(true));
    std::this_thread::sleep_for(1500ms);   // held on over several key ticks
    EXPECT_TRUE(dialogShown()) << "a held P closed the dialog again";
    x("xdotool keyup p");
    EXPECT_TRUE(framesArrive());

    // The dialog in front: P closes it, and it stays closed.
    const std::string dialog = x("xdotool search --onlyvisible --name '^Connection$'");
    x("xdotool windowfocus --sync " + dialog.substr(0, dialog.find('\n')));
    x("xdotool key p");
    ASSERT_TRUE(waitDialog(false));
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(dialogShown()) << "P closed the dialog and opened it again";

    // The main window in front: P opens, P closes.
    x("xdotool windowfocus --sync " + id);
    x("xdotool key p");
    ASSERT_TRUE(waitDialog(true));
    x("xdotool windowfocus --sync " + id);
    x("xdotool key p");
    EXPECT_TRUE(waitDialog(false));
    EXPECT_TRUE(framesArrive());

    ASSERT_EQ(std::system(("DISPLAY=" + display + " " + xClose + " Lumivexor").c_str()), 0);
    EXPECT_EQ(app.wait(15s), 0) << e2e::readFile(work + "/window.log");
}

}  // namespace
