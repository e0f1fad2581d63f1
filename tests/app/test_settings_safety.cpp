// The user's settings are never lost or damaged, and no settings file can
// block, crash or flood the program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <functional>

#include "app/hooks.h"
#include "app/knob_math.h"
#include "app/settings.h"
#include "tests/app/settings_fixture.h"

namespace lv {
namespace {

std::vector<std::string> errorsSeen;

void recordError(const std::string&, const std::string& text) { errorsSeen.push_back(text); }

class SettingsSafety : public SettingsFile {
protected:
    void SetUp() override {
        SettingsFile::SetUp();
        errorsSeen.clear();
        hooks = {};
        hooks.errorBox = recordError;
    }
    void TearDown() override {
        hooks = {};
        SettingsFile::TearDown();
    }
    mode_t modeOf(const std::string& p) const {
        struct stat st {};
        stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
};

std::string contentOf(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs body in a child process; true when it ends normally within seconds.
bool finishesWithin(int seconds, const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(static_cast<unsigned>(seconds));
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SettingsSafety, SpecialFilesAreUnreadableAndNeverSavedOver) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;   // what the message says, in words
    };
    const Case cases[] = {
        {"directory", [](const std::string& p) { fs::create_directory(p); }, "(a folder, not a file)"},
        {"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "(not a regular file)"},
        {"device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        c.make(path);
        ASSERT_TRUE(finishesWithin(10, [&] { readSettings(path); })) << "reading blocked or crashed";
        errorsSeen.clear();
        resetState();
        EXPECT_FALSE(readSettings(path));
        EXPECT_EQ(currentMode, 1);
        ASSERT_EQ(errorsSeen.size(), 1u);
        EXPECT_NE(errorsSeen[0].find(c.reason), std::string::npos) << errorsSeen[0];
        currentMode = 7;
        EXPECT_FALSE(saveSettings(path));
        EXPECT_EQ(errorsSeen.size(), 1u) << "said once, at the read";
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path)));
    }
}

TEST_F(SettingsSafety, AnotherUsersFileIsNotReplacedByDefaults) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    write("\xEF\xBB\xBF\r\nMode = 7\r\n");
    chmod(path.c_str(), 0);
    EXPECT_FALSE(readSettings(path));
    EXPECT_FALSE(saveSettings(path));
    chmod(path.c_str(), 0600);
    EXPECT_NE(read().find("Mode = 7"), std::string::npos);
}

TEST_F(SettingsSafety, AHugeFileIsReadOnlyAsFarAsTheBound) {
    std::string text = "Mode = 7\n";
    const std::string filler(63, 'x');
    while (text.size() < (3u << 20)) text += filler + "\n";
    text += "WindowX = 5\n";
    write(text);
    EXPECT_TRUE(readSettings(path));
    EXPECT_EQ(currentMode, 7);
    EXPECT_EQ(windowX, 354) << "keys beyond the first MiB are not read";
}

TEST_F(SettingsSafety, SavesThroughLinksAndKeepsTheMode) {
    fs::create_directory(dir / "real");
    const std::string target = (dir / "real" / "mine.ini").string();
    {
        std::ofstream(target, std::ios::binary) << "\xEF\xBB\xBF\r\nMode = 7\r\n";
    }
    chmod(target.c_str(), 0600);
    fs::create_symlink("real/mine.ini", path);
    ASSERT_TRUE(readSettings(path));
    currentMode = 9;
    ASSERT_TRUE(saveSettings(path));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_NE(read().find("Mode = 9"), std::string::npos);
    EXPECT_EQ(modeOf(target), 0600u);

    // A link to nothing: its target is not created (a link planted there
    // would have the settings make any file the user may write); the link
    // stays, and that is said.
    fs::remove(path);
    fs::create_symlink("real/new.ini", path);
    errorsSeen.clear();
    EXPECT_FALSE(readSettings(path));
    EXPECT_FALSE(saveSettings(path));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_FALSE(fs::exists(dir / "real" / "new.ini"));
    ASSERT_EQ(errorsSeen.size(), 1u);
    EXPECT_NE(errorsSeen[0].find("which does not exist (the link is kept"), std::string::npos) << errorsSeen[0];
}

// Links are followed only as the kernel's protected-link rule would: the
// link and the file it leads to belong to the user running the program.
// Anything else is neither read nor written, and the file behind it keeps
// its content and its owner.
TEST_F(SettingsSafety, LinksOfOtherUsersAreNeitherReadNorWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "making files of another user needs root";
    const uid_t other = 4242;
    const gid_t otherGroup = 4343;
    fs::create_directory(dir / "real");
    const std::string mine = (dir / "real" / "mine.ini").string();
    const std::string theirs = (dir / "real" / "shadow").string();
    struct Case {
        const char* what;
        std::string target;   // what the link leads to
        uid_t linkOwner;
        const char* says;
    };
    const Case cases[] = {
        {"a link another user made", mine, other, "a link that another user made"},
        {"our link to another user's file", theirs, 0, "a file of another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(mine, std::ios::binary) << "Mode = 7\r\n";
        std::ofstream(theirs, std::ios::binary) << "root:secret\n";
        ASSERT_EQ(chown(theirs.c_str(), 0, otherGroup), 0);
        ASSERT_EQ(chown(theirs.c_str(), other, otherGroup), 0);
        chmod(theirs.c_str(), 0640);
        fs::remove(path);
        fs::create_symlink(c.target, path);
        ASSERT_EQ(lchown(path.c_str(), c.linkOwner, c.linkOwner == 0 ? 0 : otherGroup), 0);
        errorsSeen.clear();
        resetState();
        currentMode = 9;
        EXPECT_FALSE(readSettings(path));
        EXPECT_EQ(currentMode, 1) << "nothing read through it";
        currentMode = 9;
        EXPECT_FALSE(saveSettings(path));
        ASSERT_EQ(errorsSeen.size(), 1u);
        EXPECT_NE(errorsSeen[0].find(c.says), std::string::npos) << errorsSeen[0];
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(contentOf(mine), "Mode = 7\r\n");
        EXPECT_EQ(contentOf(theirs), "root:secret\n");
        struct stat st {};
        ASSERT_EQ(stat(theirs.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, other);
        EXPECT_EQ(modeOf(theirs), 0640u);
    }
}

// Root saving a user's settings (sudo in the user's folder) leaves the file
// the user's: owner, group and permissions as they were.
TEST_F(SettingsSafety, RootKeepsTheOwnerOfAUsersFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    write("\xEF\xBB\xBF\r\nMode = 7\r\n");
    ASSERT_EQ(chown(path.c_str(), 4242, 4343), 0);
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(readSettings(path));
    currentMode = 9;
    ASSERT_TRUE(saveSettings(path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_NE(read().find("Mode = 9"), std::string::npos);
}

// A save replaces only the version of the file that was read (or last
// saved): a change another program made since is kept, and said once.
TEST_F(SettingsSafety, AChangeMadeSinceTheReadIsNeverSavedOver) {
    write("\xEF\xBB\xBF\r\nMode = 7\r\n");
    ASSERT_TRUE(readSettings(path));
    currentMode = 9;
    ASSERT_TRUE(saveSettings(path));   // our own save: the version we know now
    const std::string edited = "\xEF\xBB\xBF\r\nMode = 21\r\n";
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "WindowX = 5\r\n";   // the same file, written in place
    }
    const std::string inPlace = read();
    currentMode = 3;
    EXPECT_FALSE(saveSettings(path));
    EXPECT_FALSE(saveSettings(path));
    EXPECT_EQ(read(), inPlace);
    ASSERT_EQ(errorsSeen.size(), 1u) << "said once";
    EXPECT_NE(errorsSeen[0].find("was changed by another program"), std::string::npos) << errorsSeen[0];
    // A new file put in its place (as editors save) is kept as well.
    fs::remove(path);
    write(edited);
    EXPECT_FALSE(saveSettings(path));
    EXPECT_EQ(read(), edited);
    // Once read again, it is saved as usual.
    ASSERT_TRUE(readSettings(path));
    EXPECT_EQ(currentMode, 21);
    EXPECT_TRUE(saveSettings(path));
}

TEST_F(SettingsSafety, LeftoversOfInterruptedSavesAreRemoved) {
    for (const char* name : {"settings.ini.lvsave-AbC123", "settings.ini.lvsave-zzzzzz"})
        std::ofstream(dir / name) << "";
    std::ofstream(dir / "settings.ini.backup") << "mine";
    ASSERT_TRUE(saveSettings(path));
    EXPECT_FALSE(fs::exists(dir / "settings.ini.lvsave-AbC123"));
    EXPECT_FALSE(fs::exists(dir / "settings.ini.lvsave-zzzzzz"));
    EXPECT_TRUE(fs::exists(dir / "settings.ini.backup"));
    EXPECT_EQ(filesInDir(), 2u);
}

TEST_F(SettingsSafety, FailedSavesAreReported) {
    // No such folder.
    EXPECT_FALSE(saveSettings((dir / "gone" / "settings.ini").string()));
    ASSERT_EQ(errorsSeen.size(), 1u);
    EXPECT_NE(errorsSeen[0].find("cannot save"), std::string::npos);

    // A file-size limit: the write fails, the old file stays, no leftovers.
    write("\xEF\xBB\xBF\r\nMode = 7\r\n");
    const bool saved = saveUnderFileSizeLimit();
    EXPECT_FALSE(saved);
    EXPECT_EQ(errorsSeen.size(), 2u);
    EXPECT_NE(read().find("Mode = 7"), std::string::npos);
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SettingsSafety, KnobAnglesAsTheKnobsTakeThem) {
    struct Case {
        const char* saved;
        float angle;
    };
    const Case cases[] = {
        {"180", 180.0f}, {"99.5", 99.5f}, {"100", 100.0f}, {"170", 170.0f},
        {"120", 170.0f}, {"150", 170.0f},                     // the dead zone
        {"470", 170.0f}, {"-200", 170.0f}, {"-10", 350.0f},  // whole turns
        {"1e39", 180.0f}, {"-1e300", 180.0f}, {"5e8", 180.0f},
        // No number, or one too large for a double: the default.
        {"nan", 180.0f}, {"inf", 180.0f}, {"-inf", 180.0f}, {"1e400", 180.0f}, {"9e99999", 180.0f},
        {"-1e400", 180.0f}, {"loud", 180.0f}, {"", 180.0f},
        {"1e-400", 0.0f},   // too small: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        resetState();
        write(std::string("KnobR = ") + c.saved + "\nKnobL = " + c.saved + "\n");
        readSettings(path);
        EXPECT_EQ(knobAngleRight, c.angle);
        EXPECT_EQ(knobAngleLeft, c.angle);
        EXPECT_GE(masterBrightness, 0.0f);
        EXPECT_LE(masterBrightness, 1.0f);
        ASSERT_TRUE(saveSettings(path));
        resetState();
        readSettings(path);
        EXPECT_EQ(knobAngleRight, c.angle) << "survives a save";
    }
}

TEST(SavedKnobAngle, NeverLeavesTheUsableRange) {
    for (double a : {-1e7, -720.5, -360.0, -0.25, 0.0, 359.9999999, 360.0, 719.0, 1e6, double(NAN), double(INFINITY)}) {
        const float k = savedKnobAngle(a);
        EXPECT_TRUE(k >= 0.0f && k < 360.0f) << a;
        EXPECT_FALSE(k > 100.0f && k < 170.0f) << a;
    }
}

}  // namespace
}  // namespace lv
