// The data port as a plain terminal descriptor.
//
// Opened non-blocking, so neither an open that waits for a carrier (a
// Bluetooth link) nor a full line can hold up the main thread. The port is
// held with an advisory lock (flock) and the terminal's exclusive mode; both
// go with the descriptor, so no lock outlives the process however it ends.
#include "devices/serial.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "app/state.h"
#include "devices/encode.h"
#include "devices/serial_report.h"
#include "devices/serial_terminal.h"

namespace lv {

namespace {

// Main thread only.
int dataFd = -1;
termios lineBefore{};   // the port's line settings before we set ours
// The tail of a frame the line took only in part: it goes out as soon as
// the line takes it (the notifier watches only while there is one), always
// before the next frame, so the device never sees a torn frame.
std::array<uint8_t, serialFrameBytes> heldFrame{};
int heldFrom = 0;
int heldBytes = 0;
QSocketNotifier* heldNotifier = nullptr;

// Tells whoever listens what happened to the port (after it happened).
void tell(SerialEvent event, const std::string& name, const std::string& path, int error,
          const std::string& refusal = {}) {
    if (serialReportHook) serialReportHook(SerialReport{event, name, path, error, refusal});
}

// The port last asked for, tried again while the line is away.
std::string wantedName;
bool wanted = false;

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
    if (heldNotifier) {
        // This may run inside the notifier's own signal.
        heldNotifier->setEnabled(false);
        heldNotifier->deleteLater();
        heldNotifier = nullptr;
    }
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
    serialPortChanged();
    tell(SerialEvent::lost, wantedName, serialDevicePath(wantedName), 0);
}

// Writes bytes without blocking; the count taken (0 when the line is full),
// or -1 when the line is gone.
int put(const uint8_t* data, int length) {
    const ssize_t n = write(dataFd, data, static_cast<size_t>(length));
    if (n >= 0) return static_cast<int>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ENOBUFS) return 0;
    return -1;
}

bool sendHeld();

// Watches the line for room only while part of a frame waits.
void watchHeld() {
    if (heldBytes > 0 && !heldNotifier) {
        heldNotifier = new QSocketNotifier(dataFd, QSocketNotifier::Write);
        QObject::connect(heldNotifier, &QSocketNotifier::activated, [] { sendHeld(); });
    }
    if (heldNotifier) heldNotifier->setEnabled(heldBytes > 0);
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
    watchHeld();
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
    wanted = false;
    const std::string path = serialDevicePath(asked);
    int error = EINVAL;
    std::string refusal;
    if (!path.empty()) {
        wanted = true;
        wantedName = asked;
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
    serialPortChanged();
    tell(serialOpen.load() == 1 ? SerialEvent::opened : SerialEvent::failed, asked, path, error, refusal);
    return serialOpen.load() == 1;
}

void closeDataPort() {
    wanted = false;
    dropPort();
    serialPortChanged();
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
        watchHeld();
    }
}

long long serialPendingBytes() { return heldBytes; }

void (*serialReportHook)(const SerialReport& report) = nullptr;

bool serialPortWanted() { return wanted; }

const std::string& serialWantedName() { return wantedName; }

}  // namespace lv
