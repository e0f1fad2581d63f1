// A pseudo-terminal for the serial tests: its slave stands in for a serial
// port, its master side sees what the program wrote.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace lv::test {

struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;   // the slave's device, empty when none could be made
    Pty() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        path = name;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    // Bytes that reached the master side and wait there.
    std::size_t pendingBytes() const {
        int n = 0;
        ioctl(master, FIONREAD, &n);
        return static_cast<std::size_t>(n);
    }
    // Reads and counts what reached the master side since the last call.
    std::size_t takeBytes() const {
        char buf[4096];
        std::size_t total = 0;
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) total += static_cast<std::size_t>(n);
        return total;
    }
};

}  // namespace lv::test
