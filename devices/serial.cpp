// The data port as a plain terminal descriptor.
//
// Opened non-blocking, so neither an open that waits for a carrier (a
// Bluetooth link) nor a full line can hold up the frame clock. The port is
// held with an advisory lock (flock) and the terminal's exclusive mode; both
// go with the descriptor, so no lock outlives the process however it ends.
#include "devices/serial.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "app/state.h"
#include "devices/encode.h"
#include "devices/serial_report.h"
#include "devices/serial_terminal.h"

namespace lv {

namespace {

// The thread that owns the port only (the frame clock's, or the caller's
// while no clock runs).
int dataFd = -1;
termios lineBefore{};   // the port's line settings before we set ours
// The tail of a frame the line took only in part: it goes out first at the
// next tick, before the next frame, so the device never sees a torn frame.
std::array<uint8_t, serialFrameBytes> heldFrame{};
int heldFrom = 0;
int heldBytes = 0;

// Tells whoever listens what happened to the port (after it happened).
void tell(SerialEvent event, const std::string& name, const std::string& path, int error,
          const std::string& refusal = {}) {
    const SerialReport report{event, name, path, error, refusal};
    if (serialReportRoute)
        serialReportRoute(report);
    else if (serialReportHook)
        serialReportHook(report);
}

// The port last asked for, tried again while the line is away. Written by
// the port's thread, read by the interface (the connection dialog).
std::mutex wantedLock;
std::string wantedName;
std::atomic<bool> wanted{false};

void setWanted(bool on, const std::string& name) {
    std::lock_guard<std::mutex> g(wantedLock);
    wanted = on;
    if (on) wantedName = name;
}

bool safePart(const std::string& part) {
    if (part.empty() || part == "." || part == "..") return false;
    for (unsigned char c : part) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Every '/'-separated part of s from `from` on is a safe name.
bool safeParts(const std::string& s, std::size_t from) {
    while (from <= s.size()) {
        std::size_t end = s.find('/', from);
        if (end == std::string::npos) end = s.size();
        if (!safePart(s.substr(from, end - from))) return false;
        from = end + 1;
    }
    return true;
}

// 9600 8N1, raw, no flow control, modem lines ignored. False for anything
// that is not a terminal.
bool setLine(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Closes the descriptor without waiting: queued output is discarded first,
// since the kernel would otherwise drain it on close.
void dropPort() {
    if (dataFd >= 0) {
        tcflush(dataFd, TCOFLUSH);
        tcsetattr(dataFd, TCSANOW, &lineBefore);   // the port as we found it
        ioctl(dataFd, TIOCNXCL);
        close(dataFd);
        dataFd = -1;
    }
    heldBytes = 0;
    serialOpen = 0;
}

// The device went away (hang-up, unplugged adapter, lost link): the port
// closes but stays wanted, so it is opened again when it comes back.
void lineGone() {
    dropPort();
    const std::string name = serialWantedName();
    tell(SerialEvent::lost, name, serialDevicePath(name), 0);
}

// Writes bytes without blocking; the count taken (0 when the line is full),
// or -1 when the line is gone.
int put(const uint8_t* data, int length) {
    const ssize_t n = write(dataFd, data, static_cast<size_t>(length));
    if (n >= 0) return static_cast<int>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ENOBUFS) return 0;
    return -1;
}

// Sends what is left of a partly taken frame; true when nothing is left.
bool sendHeld() {
    const int n = put(heldFrame.data() + heldFrom, heldBytes);
    if (n < 0) {
        lineGone();
        return false;
    }
    heldFrom += n;
    heldBytes -= n;
    return heldBytes == 0;
}

}  // namespace

std::string serialDevicePath(const std::string& name) {
    if (name.empty()) return {};
    if (name.size() > 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
        (name[2] == 'M' || name[2] == 'm')) {
        bool digits = name.size() <= 3 + 6;
        for (std::size_t i = 3; i < name.size() && digits; ++i) digits = name[i] >= '0' && name[i] <= '9';
        if (digits) {
            const long n = std::stol(name.substr(3));
            if (n < 1) return {};
            return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    if (name[0] == '/') return safeParts(name, 1) ? name : std::string{};
    return safeParts(name, 0) ? "/dev/" + name : std::string{};
}

bool openDataPort(const std::string& name) {
    const std::string asked = name;  // name may be wantedName itself
    dropPort();
    setWanted(false, {});
    const std::string path = serialDevicePath(asked);
    int error = EINVAL;
    std::string refusal;   // a terminal that is no serial port
    struct stat node {};
    if (!path.empty() && stat(path.c_str(), &node) == 0 && S_ISCHR(node.st_mode))
        refusal = terminalRefusal(judgeDeviceNumber(major(node.st_rdev), minor(node.st_rdev)));   // never opened
    if (!path.empty()) setWanted(true, asked);
    if (!path.empty() && refusal.empty()) {
        const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        error = fd >= 0 ? 0 : errno;
        if (fd >= 0) {
            // Another program (or another of us) holding the line makes the
            // open fail, as a busy port does. Only a serial line is driven.
            const bool mine = flock(fd, LOCK_EX | LOCK_NB) == 0;
            const bool terminal = mine && tcgetattr(fd, &lineBefore) == 0;
            if (terminal) refusal = terminalRefusal(judgeTerminal(terminalFacts(fd)));
            if (terminal && refusal.empty() && setLine(fd)) {
                ioctl(fd, TIOCEXCL);
                dataFd = fd;
                serialOpen = 1;
            } else {
                error = mine ? ENOTTY : EBUSY;
                close(fd);
            }
        }
    }
    tell(serialOpen.load() == 1 ? SerialEvent::opened : SerialEvent::failed, asked, path, error, refusal);
    return serialOpen.load() == 1;
}

void closeDataPort() {
    setWanted(false, {});
    dropPort();
}

void serialTick() {
    if (serialEnabled.load() != 1 || serialOpen.load() != 1 || dataFd < 0) return;
    // A line that cannot keep up loses whole frames, never the main thread.
    if (heldBytes > 0 && !sendHeld()) return;
    int32_t levels[channelCount];
    for (int i = 0; i < channelCount; ++i) levels[i] = serialLevels[i].load(std::memory_order_relaxed);
    heldFrame = serialFrame(levels, frameTail.load());
    const int n = put(heldFrame.data(), serialFrameBytes);
    if (n < 0) return lineGone();
    // Nothing taken: the frame is dropped. Part of it taken: the rest follows.
    if (n > 0 && n < serialFrameBytes) {
        heldFrom = n;
        heldBytes = serialFrameBytes - n;
    }
}

long long serialPendingBytes() { return heldBytes; }

void (*serialReportHook)(const SerialReport& report) = nullptr;
void (*serialReportRoute)(const SerialReport& report) = nullptr;

bool serialPortWanted() { return wanted.load(); }

std::string serialWantedName() {
    std::lock_guard<std::mutex> g(wantedLock);
    return wantedName;
}

}  // namespace lv
