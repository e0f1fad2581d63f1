/*
 * Sorts an open terminal descriptor into a TerminalVerdict so the port code can refuse terminals
 * that are not serial lines. terminalFacts gathers what the kernel tells about the descriptor: its
 * device numbers, whether the serial driver answers, whether sysfs shows a device behind it,
 * whether the console runs on it and whether some process has it as controlling terminal.
 * judgeTerminal turns those facts into a verdict without touching the system, and terminalRefusal
 * words any verdict but serialLine as a reason.
 */
#include "devices/serial_terminal.h"

#include <dirent.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace lv {

namespace {

// Device numbers of the kernel's tty drivers.
constexpr unsigned ttyMajor = 4;          // tty0..tty63 text screens, ttyS serial ports above
constexpr unsigned firstUartMinor = 64;
constexpr unsigned ttyAuxMajor = 5;       // /dev/tty, /dev/console, /dev/ptmx
constexpr unsigned firstPtySlaveMajor = 136, lastPtySlaveMajor = 143;
constexpr unsigned firstPtyMasterMajor = 128, lastPtyMasterMajor = 135;
constexpr unsigned bsdPtyMasterMajor = 2;
constexpr unsigned rfcommMajor = 216;

// An unreadable file gives an empty line, so callers simply find nothing to parse.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether the kernel's console runs on device dev (ttyS0 on many servers).
bool onConsole(dev_t dev) {
    // The file lists console names separated by whitespace, and each name's dev file holds
    // "major:minor" to compare with dev.
    std::istringstream names(firstLine("/sys/class/tty/console/active"));
    for (std::string name; names >> name;) {
        unsigned major = 0, minor = 0;
        if (std::sscanf(firstLine("/sys/class/tty/" + name + "/dev").c_str(), "%u:%u", &major, &minor) == 2 &&
            makedev(major, minor) == dev)
            return true;
    }
    return false;
}

// Whether device dev is some process's controlling terminal (field 7 of
// /proc/PID/stat, after the command name in parentheses).
bool someonesTerminal(dev_t dev) {
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (const dirent* e = readdir(proc)) {
        // Only entries that start with a digit 1..9 are process directories.
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        const std::string stat = firstLine(std::string("/proc/") + e->d_name + "/stat");
        // The command name may itself contain spaces or ')', so parsing starts after the last ')'
        // with state, parent, group, session and tty.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0, group = 0, session = 0;
        long long tty = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d %d %d %lld", &state, &parent, &group, &session, &tty) != 5)
            continue;
        const auto nr = static_cast<unsigned long long>(tty);
        // The tty field packs major in bits 8..15 and minor in bits 0..7 plus 20..31: tty 0x8801
        // gives major 136, minor 1, a pseudo-terminal slave.
        const dev_t ctty = makedev((nr >> 8) & 0xFFF, (nr & 0xFF) | ((nr >> 12) & 0xFFF00));
        // A tty of 0 means the process has no controlling terminal.
        if (tty != 0 && ctty == dev) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

}  // namespace

// The checks run in a fixed order, so a ttyS port with a login on it is judged a session rather
// than a serial line.
TerminalVerdict judgeTerminal(const TerminalFacts& f) {
    if (f.major == ttyAuxMajor && f.minor == 0) return TerminalVerdict::ownTerminal;
    if ((f.major == ttyAuxMajor && f.minor == 1) || f.systemConsole) return TerminalVerdict::console;
    if (f.major == ttyMajor && f.minor < firstUartMinor) return TerminalVerdict::virtualConsole;
    if (f.session) return TerminalVerdict::session;
    if (f.major == ttyAuxMajor || f.major == bsdPtyMasterMajor ||
        (f.major >= firstPtyMasterMajor && f.major <= lastPtyMasterMajor))
        return TerminalVerdict::notSerial;
    const bool pty = f.major >= firstPtySlaveMajor && f.major <= lastPtySlaveMajor;
    // Pseudo-terminal slaves, rfcomm links, and any terminal the serial driver answers for or
    // sysfs shows a device behind count as serial lines.
    if (pty || f.major == rfcommMajor || f.serialDriver || f.hasDevice) return TerminalVerdict::serialLine;
    return TerminalVerdict::notSerial;
}

TerminalFacts terminalFacts(int fd) {
    TerminalFacts f;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return f;
    f.major = major(st.st_rdev);
    f.minor = minor(st.st_rdev);
    serial_struct info{};
    f.serialDriver = ioctl(fd, TIOCGSERIAL, &info) == 0;
    f.hasDevice =
        access(("/sys/dev/char/" + std::to_string(f.major) + ":" + std::to_string(f.minor) + "/device").c_str(), F_OK) ==
        0;
    f.systemConsole = onConsole(st.st_rdev);
    // The look through every process only for a terminal that would be
    // taken otherwise.
    if (judgeTerminal(f) == TerminalVerdict::serialLine) f.session = someonesTerminal(st.st_rdev);
    return f;
}

std::string terminalRefusal(TerminalVerdict verdict) {
    switch (verdict) {
    case TerminalVerdict::serialLine: return {};
    case TerminalVerdict::ownTerminal: return "it is the terminal the program runs in, not a serial port";
    case TerminalVerdict::console: return "it is the system console, not a serial port for the lights";
    case TerminalVerdict::virtualConsole: return "it is a text screen of this computer (a virtual console), not a serial port";
    case TerminalVerdict::session: return "a terminal session (a shell or a login) runs on it";
    case TerminalVerdict::notSerial: return "it is a terminal but not a serial port";
    }
    // A value outside the enum gives the same empty text as serialLine.
    return {};
}

}  // namespace lv
