#include "devices/serial_ports.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "devices/serial.h"
#include "devices/serial_terminal.h"

namespace lv {

namespace {

// The kinds of port the system names itself, in listing order.
constexpr std::array<std::string_view, 3> systemPortKinds{"rfcomm", "ttyACM", "ttyUSB"};

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The kind's index and the number part of a system port name.
std::pair<std::size_t, std::string_view> splitSystemName(std::string_view name) {
    for (std::size_t k = 0; k < systemPortKinds.size(); ++k) {
        const std::string_view kind = systemPortKinds[k];
        if (name.substr(0, kind.size()) == kind && allDigits(name.substr(kind.size())))
            return {k, name.substr(kind.size())};
    }
    return {systemPortKinds.size(), name};
}

// Numbers of any length compare by value: shorter (without leading zeros)
// is smaller.
bool numberLess(std::string_view a, std::string_view b) {
    while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

bool systemNameLess(const std::string& a, const std::string& b) {
    const auto [kindA, numberA] = splitSystemName(a);
    const auto [kindB, numberB] = splitSystemName(b);
    if (kindA != kindB) return kindA < kindB;
    if (numberLess(numberA, numberB)) return true;
    if (numberLess(numberB, numberA)) return false;
    return a < b;  // "ttyUSB01" and "ttyUSB1" are both kept, in a fixed order
}

// Whether the terminal has no UART behind it: the serial driver answers but
// reports an unknown port type. Other terminals (a pseudo-terminal, a USB
// adapter) either do not answer or answer for themselves.
bool emptyUartNode(int fd) {
    serial_struct info{};
    return ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
}

// Whether another program holds the terminal: exclusive mode (a root probe
// is let in despite it) or an advisory lock, as our own data port is held.
bool heldByAnother(int fd) {
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) return true;
    // A shared lock conflicts only with a holder's exclusive one; it goes
    // with the descriptor a moment later.
    return flock(fd, LOCK_SH | LOCK_NB) != 0;
}

// COM names and ttyS nodes reached by another name ("/dev/ttyS1") are
// UART nodes.
bool uartNodeName(const std::string& name, const std::string& path) {
    if (isComPortName(name)) return true;
    const std::string_view base = std::string_view(path).substr(path.rfind('/') + 1);
    return base.substr(0, 4) == "ttyS" && allDigits(base.substr(4));
}

}  // namespace

bool isSystemPortName(const std::string& entry) { return splitSystemName(entry).first < systemPortKinds.size(); }

bool isComPortName(const std::string& name) {
    if (name.size() < 4) return false;
    const auto upper = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
    return upper(name[0]) == 'C' && upper(name[1]) == 'O' && upper(name[2]) == 'M' &&
           allDigits(std::string_view(name).substr(3)) && !serialDevicePath(name).empty();
}

std::vector<std::string> serialPortCandidates(const std::vector<std::string>& entries, int comCount) {
    std::vector<std::string> names;
    for (int n = 1; n <= comCount; ++n) names.push_back("COM" + std::to_string(n));
    std::vector<std::string> own;
    for (const std::string& e : entries) {
        if (isSystemPortName(e)) own.push_back(e);
    }
    std::sort(own.begin(), own.end(), systemNameLess);
    own.erase(std::unique(own.begin(), own.end()), own.end());
    names.insert(names.end(), own.begin(), own.end());
    return names;
}

std::string serialProbePath(const std::string& name, const std::string& deviceFolder) {
    const std::string path = serialDevicePath(name);
    if (path.empty() || name[0] == '/') return path;
    const std::string dev = "/dev/";
    if (path.compare(0, dev.size(), dev) != 0) return path;
    std::string folder = deviceFolder.empty() ? "/dev" : deviceFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + (folder == "/" ? "" : "/") + path.substr(dev.size());
}

std::vector<std::string> deviceFolderEntries(const std::string& deviceFolder) {
    std::vector<std::string> entries;
    DIR* dir = opendir(deviceFolder.c_str());
    if (!dir) return entries;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") entries.push_back(name);
    }
    closedir(dir);
    return entries;
}

bool serialPortOpens(const std::string& path, bool uartNode) {
    if (path.empty()) return false;
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool usable = isatty(fd) == 1 && !heldByAnother(fd) && !(uartNode && emptyUartNode(fd)) &&
                        judgeTerminal(terminalFacts(fd)) == TerminalVerdict::serialLine;
    close(fd);
    return usable;
}

std::vector<std::string> probeSerialPorts(const std::vector<std::string>& names, const std::string& deviceFolder) {
    std::vector<std::string> found;
    for (const std::string& name : names) {
        const std::string path = serialProbePath(name, deviceFolder);
        if (serialPortOpens(path, uartNodeName(name, path))) found.push_back(name);
    }
    return found;
}

std::vector<std::string> findSerialPorts(const std::string& deviceFolder, const std::string& extraName,
                                         const std::string& ownOpenName) {
    std::vector<std::string> names = serialPortCandidates(deviceFolderEntries(deviceFolder));
    for (const std::string& extra : {extraName, ownOpenName})
        if (!extra.empty() && !serialDevicePath(extra).empty() &&
            std::find(names.begin(), names.end(), extra) == names.end())
            names.push_back(extra);
    const std::string ownPath = ownOpenName.empty() ? std::string() : serialProbePath(ownOpenName, deviceFolder);
    std::vector<std::string> found;
    bool ownListed = false;
    for (const std::string& name : names) {
        const bool own = !ownPath.empty() && (name == ownOpenName || serialProbePath(name, deviceFolder) == ownPath);
        if (own) {
            // Listed once, under the name it was opened by.
            if (!ownListed) found.push_back(ownOpenName);
            ownListed = true;
            continue;
        }
        if (!probeSerialPorts({name}, deviceFolder).empty()) found.push_back(name);
    }
    return found;
}

}  // namespace lv
