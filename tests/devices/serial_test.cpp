// Serial frames read back from a pseudo-terminal: the program opens the
// slave by its path through the same openDataPort a user's port takes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <set>
#include <vector>

#include "app/state.h"
#include "devices/serial.h"
#include "devices/serial_report.h"
#include "devices/serial_terminal.h"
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
    // Once the line moves again, whole frames arrive starting with a marker
    // (the rest of a frame the line took in part goes first at the next tick).
    std::vector<uint8_t> got;
    for (int i = 0; i < 200; ++i) {
        const auto part = drain();
        got.insert(got.end(), part.begin(), part.end());
        if (part.empty()) break;
    }
    const long long rest = serialPendingBytes();
    if (rest > 0) {
        serialTick();
        const auto part = drain();
        got.insert(got.end(), part.begin(), part.begin() + std::min<std::ptrdiff_t>(rest, part.size()));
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

std::vector<SerialReport> reports;

// Closing the port gives it back with the line settings it had.
TEST_F(SerialPty, ClosingGivesTheLineSettingsBack) {
    termios before{};
    ASSERT_EQ(tcgetattr(slave_, &before), 0);
    before.c_lflag |= ICANON | ECHO;
    cfsetispeed(&before, B38400);
    cfsetospeed(&before, B38400);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &before), 0);
    ASSERT_TRUE(openDataPort(slavePath_));
    termios open{};
    ASSERT_EQ(tcgetattr(slave_, &open), 0);
    EXPECT_EQ(cfgetospeed(&open), B9600);
    EXPECT_EQ(open.c_lflag & ICANON, 0u);
    closeDataPort();
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(cfgetospeed(&after), B38400);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

// Which terminals are driven: serial lines only.
TEST(TerminalKinds, OnlySerialLinesAreDriven) {
    using V = TerminalVerdict;
    struct Case {
        const char* what;
        TerminalFacts facts;   // major, minor, serial driver, device, console, session
        V verdict;
    };
    const Case cases[] = {
        {"/dev/ttyS1 with a UART", {4, 65, true, true, false, false}, V::serialLine},
        {"/dev/ttyUSB0", {188, 0, true, true, false, false}, V::serialLine},
        {"/dev/ttyACM0", {166, 0, false, true, false, false}, V::serialLine},
        {"/dev/rfcomm0", {216, 0, false, false, false, false}, V::serialLine},
        {"a pseudo-terminal", {136, 7, false, false, false, false}, V::serialLine},
        {"/dev/tty", {5, 0, false, false, false, false}, V::ownTerminal},
        {"/dev/console", {5, 1, false, false, false, false}, V::console},
        {"/dev/ttyS0, the kernel's console", {4, 64, true, true, true, false}, V::console},
        {"/dev/tty0", {4, 0, false, false, false, false}, V::virtualConsole},
        {"/dev/tty3", {4, 3, false, false, false, false}, V::virtualConsole},
        {"a login on /dev/ttyS1", {4, 65, true, true, false, true}, V::session},
        {"a shell's pseudo-terminal", {136, 2, false, false, false, true}, V::session},
        {"/dev/ptmx", {5, 2, false, false, false, false}, V::notSerial},
        {"a pseudo-terminal's master", {128, 0, false, false, false, false}, V::notSerial},
        {"a terminal of no known kind", {229, 0, false, false, false, false}, V::notSerial},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeTerminal(c.facts), c.verdict) << c.what;
        EXPECT_EQ(terminalRefusal(c.verdict).empty(), c.verdict == V::serialLine) << c.what;
    }
}

// The program's own terminal, the console and the text screens are known
// by their device numbers and refused without being opened, whether or not
// the program has a terminal at all.
TEST_F(SerialPty, TheOwnTerminalTheConsoleAndTextScreensAreNeverOpened) {
    for (const char* name : {"tty", "console", "tty0", "tty1"}) {
        SCOPED_TRACE(name);
        struct stat st {};
        if (stat(("/dev/" + std::string(name)).c_str(), &st) != 0) continue;   // not on this machine
        reports.clear();
        serialReportHook = [](const SerialReport& r) { reports.push_back(r); };
        EXPECT_FALSE(openDataPort(name));
        serialReportHook = nullptr;
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FALSE(reports[0].refusal.empty());
        EXPECT_EQ(serialOpen.load(), 0);
    }
    EXPECT_EQ(judgeDeviceNumber(5, 0), TerminalVerdict::ownTerminal);
    EXPECT_EQ(judgeDeviceNumber(5, 1), TerminalVerdict::console);
    EXPECT_EQ(judgeDeviceNumber(4, 7), TerminalVerdict::virtualConsole);
    EXPECT_EQ(judgeDeviceNumber(4, 64), TerminalVerdict::serialLine) << "ttyS0: it takes more to tell";
}

// The program's own terminal (--serial tty) and a terminal a shell runs on
// are refused, with the reason, and their line settings are left alone.
TEST_F(SerialPty, TerminalsOfASessionAreRefused) {
    termios before{};
    ASSERT_EQ(tcgetattr(slave_, &before), 0);
    // A process whose controlling terminal is the pty: it tries "tty",
    // which is that pty.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setsid();
        const int tty = open(slavePath_.c_str(), O_RDWR);
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) std::_Exit(3);
        const char opened = openDataPort("tty") ? 'y' : 'n';
        if (write(ready[1], &opened, 1) != 1) std::_Exit(4);
        for (;;) pause();   // a shell on the pty, until it is ended
    }
    struct Ended {   // however the test ends
        pid_t pid;
        ~Ended() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } ended{child};
    close(ready[1]);
    char opened = 0;
    ASSERT_EQ(read(ready[0], &opened, 1), 1) << "the child could not take the pty as its terminal";
    close(ready[0]);
    EXPECT_EQ(opened, 'n') << "tty, the program's own terminal, was taken";
    // The pty is now the terminal of the child's session.
    reports.clear();
    serialReportHook = [](const SerialReport& r) { reports.push_back(r); };
    EXPECT_FALSE(openDataPort(slavePath_));
    serialReportHook = nullptr;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, SerialEvent::failed);
    EXPECT_EQ(reports[0].refusal, terminalRefusal(TerminalVerdict::session));
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the child's open of tty changed the line";
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_TRUE(drain().empty());
}

}  // namespace
}  // namespace lv
