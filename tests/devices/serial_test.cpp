// Serial frames read back from a pseudo-terminal: the program opens the
// slave by its path through the same openDataPort a user's port takes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <set>
#include <vector>

#include "app/state.h"
#include "devices/serial.h"
#include "qt_app.h"

namespace lv {
namespace {

QCoreApplication& app() { return test::qtApp(); }

class SerialPty : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        resetState();
        char path[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, path, nullptr, nullptr), 0);
        slavePath_ = path;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override {
        closeDataPort();
        QCoreApplication::processEvents();
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    // Runs the event loop a little and returns what reached the other end.
    std::vector<uint8_t> drain() {
        std::vector<uint8_t> got;
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents();
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, round == 0 ? 20 : 5) <= 0) {
                if (round > 2) break;
                continue;
            }
            uint8_t buf[4096];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

TEST_F(SerialPty, FramesCarryClampedLevelsAndTail) {
    ASSERT_TRUE(openDataPort(slavePath_));
    EXPECT_EQ(serialOpen.load(), 1);
    serialEnabled = 1;

    serialTick();
    EXPECT_EQ(drain(), (std::vector<uint8_t>{0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    serialLevels[3] = 200;
    serialLevels[0] = 255;
    serialLevels[1] = 300;
    serialLevels[2] = -5;
    serialLevels[17] = 10;  // a newline byte passes the line untranslated
    frameTail = 170;
    serialTick();
    serialTick();
    const std::vector<uint8_t> frame{0xFF, 254, 254, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0xAA};
    std::vector<uint8_t> two = frame;
    two.insert(two.end(), frame.begin(), frame.end());
    EXPECT_EQ(drain(), two);

    frameTail = 0;
    serialTick();
    const auto back = drain();
    ASSERT_EQ(back.size(), 20u);
    EXPECT_EQ(back[19], 0);
}

TEST_F(SerialPty, NothingWhileDisabledOrClosed) {
    ASSERT_TRUE(openDataPort(slavePath_));
    serialEnabled = 0;
    serialTick();
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(serialOpen.load(), 1);  // the port stays open

    serialEnabled = 1;
    closeDataPort();
    EXPECT_EQ(serialOpen.load(), 0);
    serialTick();
    EXPECT_TRUE(drain().empty());

    // Re-opening resumes output.
    ASSERT_TRUE(openDataPort(slavePath_));
    serialTick();
    EXPECT_EQ(drain().size(), 20u);
}

TEST_F(SerialPty, UnopenablePortsStaySilent) {
    serialEnabled = 1;
    for (const char* name : {"/nonexistent/tty0", "../x", "", "COM0", "/dev/null"}) {
        EXPECT_FALSE(openDataPort(name)) << name;
        EXPECT_EQ(serialOpen.load(), 0) << name;
        serialTick();
    }
    EXPECT_TRUE(drain().empty());
}

// An open that would wait (here a pipe nobody reads; a Bluetooth link that
// connects slowly) fails at once instead of holding up the main thread.
TEST_F(SerialPty, OpenNeverWaits) {
    char dir[] = "/tmp/lv-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/line";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(openDataPort(fifo));
    EXPECT_EQ(serialOpen.load(), 0);
    unlink(fifo.c_str());
    rmdir(dir);
}

TEST_F(SerialPty, StalledLineDropsFramesAndNeverBlocks) {
    ASSERT_TRUE(openDataPort(slavePath_));
    serialEnabled = 1;
    // Nobody reads the other end: the terminal's buffer fills, then frames
    // must be dropped instead of piling up.
    for (int i = 0; i < 3000; ++i) {
        serialTick();
        if (i % 50 == 0) QCoreApplication::processEvents();
        ASSERT_LE(serialPendingBytes(), serialBacklogLimit + 20);
    }
    EXPECT_EQ(serialOpen.load(), 1);
    // Once the line moves again, whole frames arrive starting with a marker.
    std::vector<uint8_t> got;
    for (int i = 0; i < 200; ++i) {
        const auto part = drain();
        got.insert(got.end(), part.begin(), part.end());
        if (part.empty()) break;
    }
    EXPECT_LT(got.size(), 3000u * 20u);  // frames were dropped
    EXPECT_EQ(got.size() % 20, 0u);      // but only whole ones
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], 0xFF);
    serialTick();
    const auto fresh = drain();
    ASSERT_GE(fresh.size(), 20u);
    EXPECT_EQ(fresh[fresh.size() - 20], 0xFF);
}

TEST_F(SerialPty, VanishedDeviceClosesThePort) {
    ASSERT_TRUE(openDataPort(slavePath_));
    serialEnabled = 1;
    // The far end goes away (as a pulled adapter hangs up its terminal).
    close(master_);
    master_ = -1;
    for (int i = 0; i < 50 && serialOpen.load() == 1; ++i) {
        serialTick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(serialOpen.load(), 0);
    serialTick();  // harmless afterwards
    QCoreApplication::processEvents();
}

// Lock files of serial lines, as other programs leave them.
std::set<std::string> lockFiles() {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/run/lock", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("LCK..", 0) == 0) names.insert(name);
    }
    return names;
}

// The engine's exit path ends the process without running destructors: no
// lock may outlive it, and the line is free again at once.
TEST_F(SerialPty, NoLockOutlivesTheProcess) {
    const auto before = lockFiles();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) std::_Exit(openDataPort(slavePath_) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // the child had the port
    EXPECT_EQ(lockFiles(), before);
    ASSERT_TRUE(openDataPort(slavePath_));
    closeDataPort();
    EXPECT_EQ(lockFiles(), before);
}

// While open the port is ours alone; closing gives it back.
TEST_F(SerialPty, PortHeldUntilClosed) {
    ASSERT_TRUE(openDataPort(slavePath_));
    auto lockedByOthers = [this] {
        const int fd = open(slavePath_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return true;
        const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return locked;
    };
    EXPECT_TRUE(lockedByOthers());
    closeDataPort();
    EXPECT_FALSE(lockedByOthers());
}

}  // namespace
}  // namespace lv
