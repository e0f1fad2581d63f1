// Pieces of the headless engine: its options, the single-instance lock and
// the terminal preview line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/headless_instance.h"
#include "app/headless_options.h"
#include "app/headless_terminal.h"
#include "app/knob_math.h"
#include "app/terminal_out.h"

namespace {

// Each case must parse, and the fields it did not name keep their empty or false values; both the
// spaced form and the "=" form are accepted, and "-" is a valid input name.
TEST(HeadlessOptions, AcceptedForms) {
    struct Case {
        lv::Args args;
        bool hasInput;
        std::string input, source;
        bool quiet;
    };
    const Case cases[] = {
        {{}, false, "", "", false},
        {{"--headless"}, false, "", "", false},
        {{"--headless", "--input", "song.wav", "--quiet"}, true, "song.wav", "", true},
        {{"--input=-"}, true, "-", "", false},
        {{"--headless", "--source", "alsa_input.usb", "--quiet"}, false, "", "alsa_input.usb", true},
        {{"--source=lvsink.monitor"}, false, "", "lvsink.monitor", false},
    };
    for (const Case& c : cases) {
        lv::HeadlessOptions o;
        std::string error;
        ASSERT_TRUE(lv::parseHeadlessOptions(c.args, &o, &error)) << error;
        EXPECT_EQ(o.hasInput, c.hasInput);
        EXPECT_EQ(o.input, c.input);
        EXPECT_EQ(o.source, c.source);
        EXPECT_EQ(o.quiet, c.quiet);
    }
}

// The options that set what the window would set, and the per-user folder.
TEST(HeadlessOptions, SettingsAndFolderOptions) {
    struct Case {
        lv::Args args;
        std::string serial;
        int mode, brightness;
        bool loop, userDir;
    };
    // -1 in mode and brightness is what the parser leaves when the option is absent, as the first
    // case shows; the other cases test the edges 0 and 29 for the mode and 0 and 100 for the
    // brightness.
    const Case cases[] = {
        {{"--headless"}, "", -1, -1, false, false},
        {{"--serial", "ttyUSB0", "--mode", "0", "--brightness", "100"}, "ttyUSB0", 0, 100, false, false},
        {{"--serial=COM3", "--mode=29", "--brightness=0"}, "COM3", 29, 0, false, false},
        {{"--headless", "--input", "a.wav", "--loop", "--user-dir"}, "", -1, -1, true, true},
        {{"--user-dir", "--quiet"}, "", -1, -1, false, true},
    };
    for (const Case& c : cases) {
        lv::HeadlessOptions o;
        std::string error;
        ASSERT_TRUE(lv::parseHeadlessOptions(c.args, &o, &error)) << error;
        EXPECT_EQ(o.serial, c.serial);
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.brightness, c.brightness);
        EXPECT_EQ(o.loop, c.loop);
        EXPECT_EQ(o.userDir, c.userDir);
    }
}

TEST(HeadlessOptions, RejectedForms) {
    // Every entry must fail with a non-empty error: unknown or repeated options, a stray word, a
    // missing or empty value, a value on a flag, an input together with a source, the mode outside
    // 0..29, the brightness outside 0..100 or with a suffix, and --loop without a file input
    // (absent, or "-").
    const lv::Args cases[] = {
        {"--loud"}, {"--headless", "extra"}, {"--input"}, {"--input="}, {"--source"},
        {"--quiet=1"}, {"--input", "a.wav", "--source", "x"}, {"--headless", "--headless"},
        {"--mode", "30"}, {"--mode", "-1"}, {"--mode", "1x"}, {"--mode", ""}, {"--mode"},
        {"--brightness", "101"}, {"--brightness", "50%"}, {"--brightness", "-5"}, {"--serial"},
        {"--serial="}, {"--loop"}, {"--input", "-", "--loop"}, {"--user-dir=x"}, {"--loop=1"},
    };
    for (const lv::Args& args : cases) {
        lv::HeadlessOptions o;
        std::string error;
        EXPECT_FALSE(lv::parseHeadlessOptions(args, &o, &error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

// Nothing saved (a first start) and "monitor" are what the computer plays;
// "default" is the default source (a microphone).
TEST(HeadlessOptions, MonitorMeansTheDefaultOutputsMonitor) {
    // Only "monitor", the empty name and "default" are mapped; any other name goes to the server
    // unchanged.
    EXPECT_EQ(lv::serverSourceName("monitor"), "@DEFAULT_MONITOR@");
    EXPECT_EQ(lv::serverSourceName(""), "@DEFAULT_MONITOR@");
    EXPECT_EQ(lv::serverSourceName("default"), "@DEFAULT_SOURCE@");
    EXPECT_EQ(lv::serverSourceName("lvsink.monitor"), "lvsink.monitor");
}

// --brightness P turns the right knob to where the overall brightness is P
// percent of full (knob value 64 of 64, its right stop); the angle lies in
// the knob's sweep (170 through 360/0 to 100, never in the dead zone) and
// reads back from the settings as the same angle.
TEST(HeadlessOptions, BrightnessPercentGivesThatBrightness) {
    // Every percent is tried; the knob must read back the rounded share of 64, e.g. 50 % gives
    // lround(32.0) = 32 and 33 % gives lround(21.12) = 21.
    for (int percent = 0; percent <= 100; ++percent) {
        const float angle = lv::knobAngleForBrightness(percent);
        EXPECT_FALSE(angle > 100.0f && angle < 170.0f) << percent;
        EXPECT_TRUE(angle >= 0.0f && angle < 360.0f) << percent;
        EXPECT_EQ(lv::savedKnobAngle(angle), angle) << percent;
        const int value = lv::knobValue(angle, lv::rightKnobMin, lv::rightKnobMax);
        EXPECT_EQ(value, static_cast<int>(std::lround(percent * 0.64))) << percent;
    }
    // The ends of the sweep: 0 % is the knob's left stop at 170 degrees, 100 % lies at about 100
    // degrees.
    EXPECT_EQ(lv::knobAngleForBrightness(0), 170.0f);
    EXPECT_NEAR(lv::knobAngleForBrightness(100), 100.0f, 0.5f);
}

TEST(InstanceLock, HeldUntilTheHolderEnds) {
    // The process id in the name keeps parallel test runs from sharing a lock file.
    const std::string path = ::testing::TempDir() + "/lv-lock-" + std::to_string(getpid());
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The child takes the lock, reports through `ready` and then blocks on `release`, so the
    // parent tests the lock while another process still holds it.
    const pid_t child = fork();
    if (child == 0) {
        // The child drops its own write end so that its read below sees end-of-file once the
        // parent closes the last write end.
        close(release[1]);
        const char ok = lv::acquireInstanceLock(path) ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        char c;
        (void)!read(release[0], &c, 1);
        _exit(0);   // the lock goes with the process
    }
    close(release[0]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 1);
    // Refused while the child lives.
    EXPECT_FALSE(lv::acquireInstanceLock(path));
    close(release[1]);
    // Reaping the child first makes sure the lock has been freed before it is taken again.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(lv::acquireInstanceLock(path));
    unlink(path.c_str());
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Remembers whether the variable existed and its old text; a null value unsets it for the
    // scope.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    bool had_;
    std::string old_;
};

// mkdtemp fills in the X's in place, and the result is copied out before the local buffer goes.
std::string scratchFolder() {
    char tmpl[] = "/tmp/lv-lockdir-XXXXXX";
    return mkdtemp(tmpl);
}

TEST(InstanceLock, PathFollowsTheRuntimeFolder) {
    std::string dir = ::testing::TempDir();
    // A trailing slash is dropped so that the expected prefix has a single slash before
    // "Lumivexor-".
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.c_str());
    EXPECT_EQ(lv::instanceLockPath().rfind(dir + "/Lumivexor-", 0), 0u) << lv::instanceLockPath();
}

// With XDG_RUNTIME_DIR pointing nowhere, the lock goes into TMPDIR/lumivexor-UID, which must be a
// real folder with mode 0700.
TEST(InstanceLock, WithoutRuntimeFolderAPrivateFolderUnderTheTemporaryOne) {
    const std::string tmp = scratchFolder();
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/no/such/folder");
    ScopedEnv tmpdir("TMPDIR", tmp.c_str());
    const std::string own = tmp + "/lumivexor-" + std::to_string(getuid());
    const std::string path = lv::instanceLockPath();
    EXPECT_EQ(path.rfind(own + "/Lumivexor-", 0), 0u) << path;
    struct stat st {};
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(lv::acquireInstanceLock(path));

    // Something planted in the folder's place is never used, and the
    // program still starts.
    std::filesystem::remove_all(own);
    // A link in the folder's place makes the path empty, and an empty path still counts as a lock
    // taken.
    std::filesystem::create_directory_symlink(tmp, own);
    EXPECT_EQ(lv::instanceLockPath(), "");
    EXPECT_TRUE(lv::acquireInstanceLock(""));
    std::filesystem::remove(own);
    // chmod after mkdir because the umask can clear bits that mkdir was asked for.
    mkdir(own.c_str(), 0777);
    chmod(own.c_str(), 0777);
    EXPECT_EQ(lv::instanceLockPath(), "") << "a folder open to others";
    // Handing the folder to another owner needs root, so this case runs only then.
    if (geteuid() == 0) {
        chmod(own.c_str(), 0700);
        ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
        EXPECT_EQ(lv::instanceLockPath(), "") << "someone else's folder";
    }
    std::filesystem::remove_all(tmp);
}

TEST(InstanceLock, ALinkInTheLocksPlaceIsNotFollowed) {
    const std::string tmp = scratchFolder();
    const std::string victim = tmp + "/victim";
    std::ofstream(victim) << "keep";
    const std::string path = tmp + "/Lumivexor-x.lock";
    // The lock path is a link to a file that holds "keep"; taking the lock must neither follow the
    // link nor change that file.
    symlink(victim.c_str(), path.c_str());
    EXPECT_TRUE(lv::acquireInstanceLock(path)) << "starts all the same";
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    std::filesystem::remove_all(tmp);
}

TEST(TerminalText, ControlCharactersCannotReachTheTerminal) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Lumivexor USB", "Lumivexor USB"},
        {"Бегущий огонь", "Бегущий огонь"},
        {"\033]0;owned\007title", "?]0;owned?title"},
        {"a\rb\nc\td\x7F", "a?b?c?d?"},
        {"csi\xC2\x9B" "2J", "csi?2J"},       // C1 control as UTF-8
        {"raw\x9B" "2J", "raw?2J"},             // a lone 8-bit CSI
        {"cut\xD0", "cut?"},                    // half a letter
        {"\xF0\x9F\x92\xA1 ok", "\xF0\x9F\x92\xA1 ok"},
        {"\xED\xA0\x80", "???"},              // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(lv::terminalSafe(c.in), c.out) << c.in;
}

TEST(TerminalText, AReaderThatStopsNeverHoldsUpTheWriter) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    // Both pipe ends stay open and no one reads, so the 64 kB pipe fills; if terminalWrite
    // blocked, alarm(20) would kill the child with SIGALRM and WIFEXITED below would be false.
    if (child == 0) {
        alarm(20);
        const std::string line(1000, 'x');
        for (int i = 0; i < 2000; ++i) lv::terminalWrite(fds[1], line);   // 2 MB into a 64 kB pipe
        lv::terminalDrain(50);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer was held up";
    close(fds[0]);
    close(fds[1]);
}

TEST(PreviewLine, BarsInChannelColoursStageAndMode) {
    lv::PreviewState s;
    // Levels run 0..254: 254 is the full block, 1 the lowest bar, 127 the half block, and a level
    // below 0 is drawn as dark (a space); each channel has its own 24-bit colour.
    s.levels[0] = 254;    // red, full bar
    s.levels[1] = 1;      // orange, the lowest bar
    s.levels[4] = 127;    // blue, half
    s.levels[5] = -3;     // clamped to dark
    s.stage = 1;
    s.mode = 29;
    const std::string line = lv::previewLine(s);
    // The preview line carries no carriage return of its own.
    EXPECT_EQ(line.find("\r"), std::string::npos);
    EXPECT_EQ(line.rfind("\033[38;2;255;0;0m█\033[38;2;255;102;51m▁", 0), 0u) << line;
    EXPECT_NE(line.find("\033[38;2;0;0;255m▄\033[38;2;255;0;255m "), std::string::npos) << line;
    // Stage 1 is named "background", 2 "effects", 3 "no sound input"; remote adds "| remote" after
    // the mode.
    EXPECT_NE(line.find("background | mode 29"), std::string::npos) << line;
    s.stage = 2;
    s.remote = true;
    EXPECT_NE(lv::previewLine(s).find("effects | mode 29 | remote"), std::string::npos);
    s.stage = 3;
    EXPECT_NE(lv::previewLine(s).find("no sound input | mode 29"), std::string::npos);
    // The mode by its name, as the window shows it; a name from a language
    // file cannot steer the terminal.
    s.modeName = "Colour wheel";
    // A mode name replaces "mode N".
    EXPECT_NE(lv::previewLine(s).find("no sound input | Colour wheel | remote"), std::string::npos) << lv::previewLine(s);
    EXPECT_EQ(lv::previewLine(s).find("mode 29"), std::string::npos);
    // An escape sequence in the name must not reach the line.
    s.modeName = "Bad\033[2Jname";
    EXPECT_EQ(lv::previewLine(s).find("\033[2J"), std::string::npos);
}

}  // namespace
