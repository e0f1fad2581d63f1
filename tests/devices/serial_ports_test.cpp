// The port probe: which names it tries, how they map to device files, and
// which ports it lists, against pseudo-terminals linked into a scratch
// device folder under the names real ports carry.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/state.h"
#include "tests/support/pty.h"
#include "devices/serial.h"
#include "devices/serial_ports.h"
#include "qt_app.h"

namespace lv {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// ---- pure pieces -------------------------------------------------------------

TEST(SerialPortNames, SystemNamesAreKnownKindsWithANumber) {
    // A name counts as a port only when it is ttyUSB, ttyACM or rfcomm at its start, followed by
    // digits alone, in exact case. ttyS and plain tty names are refused here; ttyS devices are
    // reached through COM names.
    const struct {
        const char* entry;
        bool port;
    } cases[] = {
        {"ttyUSB0", true},  {"ttyUSB12", true}, {"ttyACM3", true},  {"rfcomm0", true},
        {"ttyUSB", false},  {"ttyUSBx", false}, {"ttyUSB0a", false}, {"ttyS0", false},
        {"tty1", false},    {"rfcomm", false},  {"xttyUSB0", false}, {"ttyusb0", false},
        {"", false},        {"ptmx", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSystemPortName(c.entry), c.port) << c.entry;
}

TEST(SerialPortNames, CandidatesAreComNamesThenSystemPortsInOrder) {
    // The list holds a duplicate ttyUSB2 and names that are not ports. The result is comPortCount
    // COM names, then the five system ports, duplicates dropped. They are ordered by kind, then by
    // number, so ttyUSB2 comes before ttyUSB10.
    const Names entries{"ttyUSB10", "null", "ttyS0", "ttyUSB2", "rfcomm0", "ttyACM1", "ttyUSB2", "tty5", "ttyACM0"};
    const Names names = serialPortCandidates(entries);
    ASSERT_EQ(names.size(), comPortCount + 5u);
    for (int n = 1; n <= comPortCount; ++n) EXPECT_EQ(names[n - 1], "COM" + std::to_string(n));
    EXPECT_EQ(Names(names.begin() + comPortCount, names.end()),
              (Names{"rfcomm0", "ttyACM0", "ttyACM1", "ttyUSB2", "ttyUSB10"}));
    // The second argument caps the COM names at two. With no entries, no system names are added.
    EXPECT_EQ(serialPortCandidates({}, 2), (Names{"COM1", "COM2"}));
}

TEST(SerialPortNames, ProbePathsFollowTheDataPortMappingIntoTheFolder) {
    // COMn maps to ttyS(n-1) in the folder, in either case (com64 gives ttyS63), and a trailing
    // slash on the folder is not doubled. An absolute path is kept as given. COM0, the empty name
    // and a name with .. all give an empty path.
    const struct {
        const char* name;
        const char* folder;
        const char* path;
    } cases[] = {
        {"COM1", "/dev", "/dev/ttyS0"},
        {"COM3", "/tmp/scratch", "/tmp/scratch/ttyS2"},
        {"com64", "/tmp/scratch/", "/tmp/scratch/ttyS63"},
        {"ttyUSB0", "/tmp/scratch", "/tmp/scratch/ttyUSB0"},
        {"/tmp/other/port", "/tmp/scratch", "/tmp/other/port"},
        {"COM0", "/tmp/scratch", ""},
        {"", "/tmp/scratch", ""},
        {"../etc/passwd", "/tmp/scratch", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(serialProbePath(c.name, c.folder), c.path) << c.name;
    // In the system's own folder the probe opens exactly what the data port opens.
    for (const char* name : {"COM1", "COM17", "ttyACM2", "rfcomm1"})
        EXPECT_EQ(serialProbePath(name, "/dev"), serialDevicePath(name)) << name;
    // A COM name needs a number from 1 up; a missing number, letters after COM or a ttyS name
    // fail.
    EXPECT_TRUE(isComPortName("COM1"));
    EXPECT_TRUE(isComPortName("com12"));
    EXPECT_FALSE(isComPortName("COM0"));
    EXPECT_FALSE(isComPortName("COM"));
    EXPECT_FALSE(isComPortName("COMX"));
    EXPECT_FALSE(isComPortName("ttyS0"));
}

// ---- the probe against pseudo-terminals --------------------------------------

using test::Pty;

// Every test gets a fresh mkdtemp folder standing in for the device folder, with app state reset
// and the Qt application object in place. TearDown closes the data port before removing the
// folder.
class SerialProbe : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        resetState();
        char tmpl[] = "/tmp/lv-ports-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
    }
    void TearDown() override {
        closeDataPort();
        fs::remove_all(folder_);
    }
    // Links the pty into the scratch folder under entry; the pty lives as
    // long as the fixture.
    Pty& linked(const std::string& entry) {
        // unique_ptr keeps each Pty at a fixed address, so references returned earlier stay valid
        // as the vector grows.
        ptys_.push_back(std::make_unique<Pty>());
        fs::create_symlink(ptys_.back()->path, folder_ + "/" + entry);
        return *ptys_.back();
    }
    Names found(const std::string& extra = {}) { return findSerialPorts(folder_, extra); }

    std::string folder_;
    std::vector<std::unique_ptr<Pty>> ptys_;
};

TEST_F(SerialProbe, ListsOpenablePortsUnderComAndSystemNames) {
    // ttyS2 and ttyS63 come back under their COM names, and COM names are listed ahead of the
    // system ports.
    linked("ttyS2");     // COM3
    linked("ttyS63");    // COM64
    linked("ttyUSB0");
    linked("rfcomm1");
    linked("ttyACM4");
    EXPECT_EQ(found(), (Names{"COM3", "COM64", "rfcomm1", "ttyACM4", "ttyUSB0"}));
}

TEST_F(SerialProbe, LeavesOutPortsThatDoNotOpen) {
    linked("ttyUSB0");
    // A dangling link, a plain file, a directory and a pty whose master is closed all fail to open
    // as ports, so only ttyUSB0 is listed.
    fs::create_symlink(folder_ + "/gone", folder_ + "/ttyUSB1");  // link to nothing
    fs::create_symlink(folder_ + "/gone", folder_ + "/ttyS0");
    std::ofstream(folder_ + "/ttyACM0") << "a plain file is no port\n";
    fs::create_directory(folder_ + "/rfcomm0");
    {
        Pty& closed = linked("ttyUSB7");
        close(closed.master);  // the other end went away: the open fails
        closed.master = -1;
    }
    EXPECT_EQ(found(), (Names{"ttyUSB0"}));
}

TEST_F(SerialProbe, LeavesOutPortsHeldByAnotherProgram) {
    linked("ttyUSB0");
    const Pty& locked = linked("ttyUSB1");
    // Three ports are held in three ways: an flock, the TIOCEXCL exclusive mode, and the data
    // port's own open. The probe must skip all three.
    ASSERT_EQ(flock(locked.slave, LOCK_EX | LOCK_NB), 0);
    const Pty& exclusive = linked("ttyUSB2");
    ASSERT_EQ(ioctl(exclusive.slave, TIOCEXCL), 0);
    const Pty& ours = linked("ttyUSB3");
    ASSERT_TRUE(openDataPort(ours.path));  // held as the data port holds its line

    EXPECT_EQ(found(), (Names{"ttyUSB0"}));
    // They are still held as before.
    const int again = open(locked.path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A shared lock attempt still fails, so the probe did not drop the other holder's exclusive
    // lock.
    EXPECT_NE(flock(again, LOCK_SH | LOCK_NB), 0);
    close(again);
    int exclusiveNow = 0;
    ASSERT_EQ(ioctl(exclusive.slave, TIOCGEXCL, &exclusiveNow), 0);
    EXPECT_NE(exclusiveNow, 0);
    // The data port is still counted open after the probe ran.
    EXPECT_EQ(serialOpen.load(), 1);
}

TEST_F(SerialProbe, NeverWritesChangesOrKeepsAPort) {
    Pty& pty = linked("ttyUSB0");
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    // Counts entries in /proc/self/fd to catch descriptors the probe leaves open. The iterator's
    // own descriptor is present in both counts.
    const auto openFiles = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
    const auto filesBefore = openFiles();

    for (int round = 0; round < 3; ++round) EXPECT_EQ(found(), (Names{"ttyUSB0"}));

    // The pty master has nothing pending, so the probe wrote nothing. Comparing termios shows the
    // line settings are unchanged.
    EXPECT_EQ(pty.pendingBytes(), 0u);
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(openFiles(), filesBefore);
    // No lock is left behind: the port can be taken at once.
    EXPECT_TRUE(openDataPort(pty.path));
}

TEST_F(SerialProbe, TriesTheChosenPortByItsOwnNameToo) {
    linked("ttyUSB0");
    // This pty is not linked into the folder, so it is reachable only through the extra path and
    // is listed after the folder's ports. A name already listed, a missing path and COM0 add
    // nothing.
    const Pty elsewhere;  // a port known only by its path
    EXPECT_EQ(found(elsewhere.path), (Names{"ttyUSB0", elsewhere.path}));
    EXPECT_EQ(found("ttyUSB0"), (Names{"ttyUSB0"}));  // listed once
    EXPECT_EQ(found(folder_ + "/missing"), (Names{"ttyUSB0"}));
    EXPECT_EQ(found("COM0"), (Names{"ttyUSB0"}));
}

TEST_F(SerialProbe, AnUnreadableFolderListsNothing) {
    // A missing folder gives no entries. The candidates are then only COM names, none of which
    // opens, so nothing is found.
    EXPECT_TRUE(deviceFolderEntries(folder_ + "/none").empty());
    EXPECT_EQ(serialPortCandidates(deviceFolderEntries(folder_ + "/none")).size(), comPortCount + 0u);
    EXPECT_TRUE(findSerialPorts(folder_ + "/none").empty());
}

}  // namespace
}  // namespace lv
