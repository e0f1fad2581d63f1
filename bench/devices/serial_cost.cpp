// Serial write path figures: the frame clock sending frames to a
// pseudo-terminal that another thread reads, as a device would.
//  - CPU time of the process but the reading thread (the frame clock's
//    wake-ups, frames and writes; the idle main loop) per second of running;
//  - frames received per second and whether all arrived whole.
// Usage: bench_serial_cost [seconds]
#include <poll.h>
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/state.h"
#include "devices/serial.h"

using namespace std::chrono;
using namespace lv;

namespace {

double cpuSeconds(clockid_t which) {
    timespec ts{};
    clock_gettime(which, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    int qargc = 1;
    char name[] = "bench_serial_cost";
    char* qargv[] = {name, nullptr};
    QCoreApplication app(qargc, qargv);
    resetState();

    int master = -1, slave = -1;
    char path[256] = {};
    if (openpty(&master, &slave, path, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    close(slave);

    // The device: reads everything, checks frame starts.
    std::atomic<bool> stop{false};
    std::atomic<long> bytes{0};
    std::atomic<long> torn{0};
    std::atomic<double> deviceCpu{0};
    std::thread device([&] {
        uint8_t buf[4096];
        long at = 0;
        while (!stop.load()) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = read(master, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i, ++at) {
                if (at % 20 == 0 && buf[i] != 0xFF) ++torn;
            }
            if (n > 0) bytes += n;
        }
        deviceCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    });

    serialEnabled = 1;
    for (int i = 0; i < channelCount; ++i) serialLevels[i] = i * 10;
    startSerialService(&app);
    useDataPort(path);

    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto wall0 = steady_clock::now();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double wall = duration<double>(steady_clock::now() - wall0).count();
    stopSerialService();
    stop = true;
    device.join();
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0 - deviceCpu.load();
    close(master);

    std::printf("serial frames to a pty for %.1f s\n", wall);
    std::printf("frames received: %.1f per second (24 ms period: 41.7), frames not starting with 0xFF: %ld\n",
                static_cast<double>(bytes.load()) / 20.0 / wall, torn.load());
    std::printf("frame clock and main loop CPU: %.3f%% of one core\n", cpu / wall * 100.0);
    return 0;
}
