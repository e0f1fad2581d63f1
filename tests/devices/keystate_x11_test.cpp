// The X11 key state against a private Xvfb: keys xdotool holds down are
// down for keyDown, on either side for Shift, Ctrl and Alt.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "devices/keystate.h"

namespace lv {
namespace {

using namespace std::chrono_literals;

// Runs the shell's `command -v` with all output discarded. `system` returns 0 only when the shell
// found the program, so the fixture can skip rather than fail on machines without the tools.
bool installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Each test gets its own Xvfb server, started in SetUp with DISPLAY pointed at it, and stopped in
// TearDown.
class X11Keys : public ::testing::Test {
protected:
    void SetUp() override {
        if (!installed("Xvfb") || !installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server_ = fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            // Xvfb writes the display number it chose to the pipe.
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            // `_exit` keeps a child whose exec failed from going on to run the rest of the test
            // program and its exit handlers.
            _exit(127);
        }
        // The parent closes its copy of the write end. Without this, the read below would never
        // see end of file if Xvfb died without writing a number, and it would block.
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // An empty number means end of file came before any digit: either exec failed or Xvfb gave
        // up.
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
        // keyDown in this process reads the environment's DISPLAY, so it connects to the private
        // server.
        setenv("DISPLAY", display_.c_str(), 1);
    }
    void TearDown() override {
        if (server_ > 0) {
            // Runs only when fork made a child; a skipped SetUp leaves `server_` at -1. `waitpid`
            // reaps the server so it does not linger.
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    void xdotool(const std::string& args) const {
        ASSERT_EQ(std::system(("DISPLAY=" + display_ + " xdotool " + args).c_str()), 0) << args;
    }
    // The state is read over the wire: wait for the server to have it.
    static bool becomes(int vk, bool down) {
        // Tries 500 times at 10 ms, about 5 s in all, and returns as soon as keyDown matches.
        for (int i = 0; i < 500; ++i) {
            if (keyDown(vk) == down) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    pid_t server_ = -1;
    std::string display_;
};

TEST_F(X11Keys, HeldKeysAreDown) {
    ASSERT_TRUE(keyStateAvailable());
    EXPECT_FALSE(keyDown(80));
    xdotool("keydown p");
    EXPECT_TRUE(becomes(80, true));
    // 81 is q. While p (80) is held, other keys must still read as up.
    EXPECT_FALSE(keyDown(81));
    xdotool("keyup p");
    EXPECT_TRUE(becomes(80, false));

    struct Case {
        const char* key;
        int vk;
    };
    // Shift_R and Shift_L both map to 16, so keyDown(16) must see either side. Each key is
    // released before the next one is pressed.
    for (const Case& c : {Case{"Right", 39}, Case{"Prior", 33}, Case{"F10", 121}, Case{"bracketright", 221},
                          Case{"Shift_R", 16}, Case{"Control_L", 17}, Case{"Alt_L", 18}, Case{"Shift_L", 16}}) {
        xdotool(std::string("keydown ") + c.key);
        EXPECT_TRUE(becomes(c.vk, true)) << c.key;
        xdotool(std::string("keyup ") + c.key);
        EXPECT_TRUE(becomes(c.vk, false)) << c.key;
    }
}

}  // namespace
}  // namespace lv
