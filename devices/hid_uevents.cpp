// Kernel object events over a NETLINK_KOBJECT_UEVENT socket (no library).
//
// The kernel sends its event before udev has made the device node and set
// its permissions, so detection looks again on a few following ticks. In a
// container the socket may open and yet see no events; detection also looks
// now and then without one.
#include "devices/hid_uevents.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

namespace lv {

namespace {

int openSocket() {
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) return -1;
    sockaddr_nl a{};
    a.nl_family = AF_NETLINK;
    a.nl_groups = 1;  // the kernel's own events, not udev's
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::mutex drainLock;  // one reader at a time

}  // namespace

bool ueventTouchesHidraw(const char* message, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        const char* field = message + i;
        const std::size_t n = strnlen(field, length - i);
        if (std::string_view(field, n) == "SUBSYSTEM=hidraw") return true;
        i += n + 1;
    }
    return false;
}

int hidrawChanges() {
    static const int fd = openSocket();
    if (fd < 0) return -1;
    std::lock_guard<std::mutex> g(drainLock);
    bool changed = false;
    char buf[8192];
    for (;;) {
        sockaddr_nl from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == ENOBUFS) {  // the queue overflowed: events were lost
                changed = true;
                continue;
            }
            if (errno == EINTR) continue;
            break;
        }
        if (from.nl_pid != 0) continue;  // only the kernel speaks on this group
        if (ueventTouchesHidraw(buf, static_cast<std::size_t>(n))) changed = true;
    }
    return changed ? 1 : 0;
}

}  // namespace lv
