// The serial port's messages, the per-user folder and the choice of the
// window, as functions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/display_probe.h"
#include "app/headless_notices.h"
#include "app/user_dir.h"

namespace {

namespace fs = std::filesystem;

// One row of the serial table: the report handed to serialReportText, whether the port had been
// lost before, and the pieces the text must contain. An empty list means the text must be exactly
// empty, not merely free of the listed pieces.
struct SerialCase {
    const char* what;
    lv::SerialReport report;
    bool wasLost;
    std::vector<std::string> says;   // parts of the text; none: nothing is said
};

// Every message says what happened to which port, and what to do.
TEST(SerialMessages, SayWhatHappenedAndWhatToDo) {
    using E = lv::SerialEvent;
    // The last row differs from "absent" only in wasLost, so a failed reopen after a loss must say
    // nothing, while the first failure on an absent port explains itself. The "no port name" row
    // has an empty path, so the message quotes the name as given.
    const SerialCase cases[] = {
        {"opened", {E::opened, "ttyUSB0", "/dev/ttyUSB0", 0}, false,
         {"serial port ttyUSB0 (/dev/ttyUSB0) opened: sending frames"}},
        {"path as name", {E::opened, "/dev/rfcomm0", "/dev/rfcomm0", 0}, false,
         {"serial port /dev/rfcomm0 opened"}},
        {"back", {E::opened, "COM1", "/dev/ttyS0", 0}, true, {"serial port COM1 (/dev/ttyS0) is back"}},
        {"lost", {E::lost, "ttyACM0", "/dev/ttyACM0", 0}, false, {"went away", "trying again every 2 s"}},
        {"permission", {E::failed, "ttyUSB0", "/dev/ttyUSB0", EACCES}, false,
         {"cannot open serial port ttyUSB0", "permission denied", "dialout", "usermod -aG dialout",
          "log out and in again"}},
        {"absent", {E::failed, "ttyUSB1", "/dev/ttyUSB1", ENOENT}, false,
         {"there is no such device", "--serial PORT", "Trying again every 2 s"}},
        {"busy", {E::failed, "ttyUSB0", "/dev/ttyUSB0", EBUSY}, false, {"another program is using it"}},
        {"no terminal", {E::failed, "null", "/dev/null", ENOTTY}, false, {"it is not a serial port"}},
        {"no port name", {E::failed, "../etc/passwd", "", EINVAL}, false,
         {"'../etc/passwd' is no serial port name", "COM1..COM64"}},
        {"retry after a loss", {E::failed, "ttyUSB0", "/dev/ttyUSB0", ENOENT}, true, {}},
    };
    // Each row first checks for silence when no pieces are listed. Otherwise it checks each piece
    // as a substring, so wording around the pieces may change freely.
    for (const SerialCase& c : cases) {
        const std::string text = lv::serialReportText(c.report, c.wasLost);
        if (c.says.empty()) {
            EXPECT_EQ(text, "") << c.what;
        }
        // The failure message carries the row's name and the whole text, so a wrong row can be
        // found without a debugger.
        for (const std::string& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << c.what << ": " << text;
    }
}

// Each test gets its own temporary root with a fake shipped Files tree: five subfolders plus
// effect.sdu. The tests pass that tree as the shipped source and build the per-user folder
// elsewhere under the same root, which TearDown deletes.
class UserFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lv-userdir-XXXXXX";
        // mkdtemp rewrites the X's in place, so pattern then holds the real path; ASSERT in SetUp
        // stops the test before anything uses an unset root.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        shipped = root + "/shipped/Files";
        // Language is shipped too, so the first test can show that it is the one part that is not
        // linked.
        for (const char* part : {"Cover", "Pointers", "Video", "Help", "Language"})
            fs::create_directories(shipped + "/" + part);
        std::ofstream(shipped + "/effect.sdu") << "shipped effects\n";
    }
    void TearDown() override { fs::remove_all(root); }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string root, shipped;
};

// The folder sits three levels below paths that do not exist yet. Shipped is passed with a
// trailing slash, yet the link targets checked below are written without one.
TEST_F(UserFolder, MadeWithItsParentsAndFilledOnFirstUse) {
    const std::string folder = root + "/config/deeper/lumivexor";
    std::string error;
    ASSERT_TRUE(lv::prepareUserFolder(folder, shipped + "/", &error)) << error;
    EXPECT_EQ(read(folder + "/effect.sdu"), "shipped effects\n");
    EXPECT_FALSE(fs::is_symlink(folder + "/effect.sdu")) << "a copy the user may edit";
    for (const char* part : {"Cover", "Pointers", "Video", "Help"}) {
        EXPECT_TRUE(fs::is_symlink(folder + "/Files/" + part)) << part;
        EXPECT_EQ(fs::read_symlink(folder + "/Files/" + part), shipped + "/" + part) << part;
    }
    // Language must be absent even though the shipped tree has it.
    EXPECT_FALSE(fs::exists(folder + "/Files/Language")) << "read beside the program";
    EXPECT_FALSE(fs::exists(folder + "/settings.ini")) << "the program's first save makes it";
}

// Existing entries in every form stay as they are: the user's own effect.sdu, a real folder where
// a link would go, a broken link, and a plain file named like a linked folder. Only the missing
// Help link is added.
TEST_F(UserFolder, NothingThereIsEverReplaced) {
    const std::string folder = root + "/lumivexor";
    fs::create_directories(folder + "/Files/Video");
    std::ofstream(folder + "/effect.sdu") << "mine\n";
    fs::create_symlink(root + "/gone", folder + "/Files/Cover");   // broken, still the user's
    std::ofstream(folder + "/Files/Pointers") << "a file\n";
    std::string error;
    ASSERT_TRUE(lv::prepareUserFolder(folder, shipped, &error)) << error;
    EXPECT_EQ(read(folder + "/effect.sdu"), "mine\n");
    EXPECT_FALSE(fs::is_symlink(folder + "/Files/Video"));
    EXPECT_EQ(fs::read_symlink(folder + "/Files/Cover"), root + "/gone");
    EXPECT_EQ(read(folder + "/Files/Pointers"), "a file\n");
    EXPECT_TRUE(fs::is_symlink(folder + "/Files/Help")) << "what is missing is still added";

    // Files itself a file of the user's: left alone, the folder still usable.
    const std::string other = root + "/other";
    fs::create_directories(other);
    std::ofstream(other + "/Files") << "x";
    ASSERT_TRUE(lv::prepareUserFolder(other, shipped, &error)) << error;
    EXPECT_EQ(read(other + "/Files"), "x");
}

// Three failures: the parent is a regular file, so the error must name that path; a relative
// folder; and an empty one, whose error must mention HOME. The relative case reuses error and does
// not check its text.
TEST_F(UserFolder, AFolderThatCannotBeMadeIsAnErrorWithTheReason) {
    std::ofstream(root + "/plain") << "x";
    std::string error;
    EXPECT_FALSE(lv::prepareUserFolder(root + "/plain/lumivexor", shipped, &error));
    EXPECT_NE(error.find(root + "/plain"), std::string::npos) << error;
    EXPECT_FALSE(lv::prepareUserFolder("relative/lumivexor", shipped, &error));
    EXPECT_FALSE(lv::prepareUserFolder("", shipped, &error));
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;
}

// Nothing is made through a link that another user planted, whether it
// stands for the folder itself, a part of its path or its Files folder;
// the user is told why.
TEST_F(UserFolder, NothingIsMadeThroughAnotherUsersLink) {
    // Giving a file to another uid needs root, so the test only runs as root.
    if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
    const uid_t other = 4242;
    const std::string elsewhere = root + "/elsewhere";
    struct Case {
        const char* what;
        std::string link;     // planted, leading to elsewhere
        std::string folder;   // the per-user folder asked for
        bool usable;          // the folder itself can still be used
    };
    const Case cases[] = {
        {"the folder", root + "/a/lumivexor", root + "/a/lumivexor", false},
        {"a part of its path", root + "/b/config", root + "/b/config/lumivexor", false},
        {"its Files folder", root + "/c/lumivexor/Files", root + "/c/lumivexor", true},
    };
    // Each round recreates elsewhere, empty and owned by the other uid, and plants the link.
    // lchown changes the link itself, where chown would follow it to elsewhere. The call must name
    // the link and leave both elsewhere and the link untouched. Only when the link is Files inside
    // the folder does the folder still count as usable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        ASSERT_EQ(chown(elsewhere.c_str(), other, other), 0);
        fs::create_directories(fs::path(c.link).parent_path());
        fs::create_symlink(elsewhere, c.link);
        ASSERT_EQ(lchown(c.link.c_str(), other, other), 0);
        std::string error;
        EXPECT_EQ(lv::prepareUserFolder(c.folder, shipped, &error), c.usable) << error;
        EXPECT_NE(error.find(c.link + " is a link that another user made"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing made in the other user's folder";
        EXPECT_TRUE(fs::is_symlink(c.link));
    }
    // The user's own link to a folder of the user's is gone through as ever.
    fs::create_directories(root + "/mine");
    fs::create_directories(root + "/d");
    fs::create_symlink(root + "/mine", root + "/d/lumivexor");
    std::string error;
    EXPECT_TRUE(lv::prepareUserFolder(root + "/d/lumivexor", shipped, &error)) << error;
    EXPECT_TRUE(fs::is_regular_file(root + "/mine/effect.sdu"));
}

// userFolderPath reads both variables at each call. An XDG_CONFIG_HOME that is absolute wins, with
// its trailing slash dropped. One that is unset, empty or relative falls back to HOME/.config, and
// HOME's trailing slash is dropped too.
TEST(UserFolderPath, FollowsXdgConfigHomeWhenAbsoluteOtherwiseHome) {
    struct Case {
        const char* config;   // null: unset
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/x/conf", "/h", "/x/conf/lumivexor"},
        {"/x/conf/", "/h", "/x/conf/lumivexor"},
        {nullptr, "/h", "/h/.config/lumivexor"},
        {"", "/h/", "/h/.config/lumivexor"},
        {"relative", "/h", "/h/.config/lumivexor"},
    };
    // setenv may invalidate the pointer getenv returned, so the values are copied now. The raw
    // pointers are used afterwards only as a flag for whether the variable was set.
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string keepConfig = savedConfig ? savedConfig : "";
    const std::string keepHome = savedHome ? savedHome : "";
    for (const Case& c : cases) {
        if (c.config)
            setenv("XDG_CONFIG_HOME", c.config, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(lv::userFolderPath(), c.expected) << (c.config ? c.config : "(unset)");
    }
    // The old values go back, and a variable that was unset is unset again, so later tests see the
    // original environment.
    savedConfig ? setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
}

}  // namespace

namespace {

// The probes of the choice below: which displays answer.
bool xAnswersOnly0(const std::string& display) { return display == ":0"; }
// The fake probes answer for X display ":0" only, and for the one full Wayland socket path. So a
// bare WAYLAND_DISPLAY counts only when it is joined to the runtime folder, while an absolute one
// is taken as it is.
bool waylandAnswersOnly0(const std::string& socket) { return socket == "/run/user/1/wayland-0"; }

// The window is chosen only where its display answers, or where Qt has a
// platform of its own; otherwise the reason names what does not answer.
TEST(WindowChoice, OnlyADisplayThatAnswersOrAPlatformOfQtsOwn) {
    struct Case {
        lv::DisplayEnvironment env;   // platform, DISPLAY, WAYLAND_DISPLAY, runtime folder
        bool window;
        const char* reason;
    };
    // Rows with a platform name force it: "xcb" fails on ':1' although Wayland answers, and
    // "wayland" fails although ':0' answers. "wayland;xcb" succeeds if either answers.
    // "offscreen", with or without options after the colon, needs no display at all.
    const Case cases[] = {
        {{"", ":0", "", ""}, true, ""},
        {{"", ":1", "", ""}, false, "the display ':1' (DISPLAY) does not answer"},
        {{"", ":1", "wayland-0", "/run/user/1"}, true, ""},
        {{"", "", "wayland-1", "/run/user/1"}, false, "the Wayland display 'wayland-1' (WAYLAND_DISPLAY) does not answer"},
        {{"", "", "/run/user/1/wayland-0", ""}, true, ""},
        {{"", "", "wayland-0", ""}, false, "(WAYLAND_DISPLAY) does not answer"},
        {{"xcb", ":1", "wayland-0", "/run/user/1"}, false, "the display ':1' (DISPLAY) does not answer"},
        {{"wayland", ":0", "wayland-1", "/run/user/1"}, false, "'wayland-1' (WAYLAND_DISPLAY) does not answer"},
        {{"wayland;xcb", ":0", "wayland-1", "/run/user/1"}, true, ""},
        {{"offscreen", ":1", "", ""}, true, ""},
        {{"offscreen:fontengine=freetype", "", "", ""}, true, ""},
        {{"", "", "", ""}, false, "no display is set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.qtPlatform + " | " + c.env.x11 + " | " + c.env.wayland);
        std::string reason;
        EXPECT_EQ(lv::windowCanOpen(c.env, xAnswersOnly0, waylandAnswersOnly0, &reason), c.window);
        // An expected reason of "" is found at position 0 in any text, so the reason is only
        // checked on rows where no window may open.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

}  // namespace
