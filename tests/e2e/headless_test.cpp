// Pieces of the headless engine: its options, the single-instance lock and
// the terminal preview line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "app/headless_instance.h"
#include "app/headless_options.h"
#include "app/headless_terminal.h"

namespace {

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

TEST(HeadlessOptions, RejectedForms) {
    const lv::Args cases[] = {
        {"--loud"}, {"--headless", "extra"}, {"--input"}, {"--input="}, {"--source"},
        {"--quiet=1"}, {"--input", "a.wav", "--source", "x"}, {"--headless", "--headless"},
    };
    for (const lv::Args& args : cases) {
        lv::HeadlessOptions o;
        std::string error;
        EXPECT_FALSE(lv::parseHeadlessOptions(args, &o, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(InstanceLock, HeldUntilTheHolderEnds) {
    const std::string path = ::testing::TempDir() + "/lv-lock-" + std::to_string(getpid());
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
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
    EXPECT_FALSE(lv::acquireInstanceLock(path));
    close(release[1]);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(lv::acquireInstanceLock(path));
    unlink(path.c_str());
}

TEST(InstanceLock, PathFollowsTheRuntimeFolder) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", ::testing::TempDir().c_str(), 1);
    std::string dir = ::testing::TempDir();
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    EXPECT_EQ(lv::instanceLockPath().rfind(dir + "/Lumivexor-", 0), 0u) << lv::instanceLockPath();
    setenv("XDG_RUNTIME_DIR", "/no/such/folder", 1);
    EXPECT_EQ(lv::instanceLockPath().rfind("/tmp/Lumivexor-", 0), 0u);
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

TEST(PreviewLine, BarsInChannelColoursStageAndMode) {
    lv::PreviewState s;
    s.levels[0] = 254;    // red, full bar
    s.levels[1] = 1;      // orange, the lowest bar
    s.levels[4] = 127;    // blue, half
    s.levels[5] = -3;     // clamped to dark
    s.stage = 1;
    s.mode = 29;
    const std::string line = lv::previewLine(s);
    EXPECT_EQ(line.find("\r"), std::string::npos);
    EXPECT_EQ(line.rfind("\033[38;2;255;0;0m█\033[38;2;255;102;51m▁", 0), 0u) << line;
    EXPECT_NE(line.find("\033[38;2;0;0;255m▄\033[38;2;255;0;255m "), std::string::npos) << line;
    EXPECT_NE(line.find("background | mode 29"), std::string::npos) << line;
    s.stage = 2;
    s.remote = true;
    EXPECT_NE(lv::previewLine(s).find("effects | mode 29 | remote"), std::string::npos);
    s.stage = 3;
    EXPECT_NE(lv::previewLine(s).find("no sound input | mode 29"), std::string::npos);
}

}  // namespace
