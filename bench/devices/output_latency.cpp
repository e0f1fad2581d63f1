// Output path figures through the simulated HID bus:
//  - latency from a level set being published (signalLevelsReady) to its last
//    HID report being written, six devices, median and p99;
//  - CPU time of the output thread per second of running, idle and while
//    sets are published at about 200 per second.
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/state.h"
#include "devices/detection.h"
#include "devices/hid_sim.h"
#include "devices/output.h"

using namespace std::chrono;
using namespace lv;

namespace {

double threadCpuSeconds(std::thread& t) {
    clockid_t id;
    if (pthread_getcpuclockid(t.native_handle(), &id) != 0) return 0;
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void publish(int n) {
    std::lock_guard<std::mutex> g(levelsLock);
    for (int i = 0; i < channelCount; ++i) pendingLevels[i] = (n * 7 + i * 13) % 250;
    pendingLevels[channelCount - 1] = n % 250;  // tags the set in its last report
}

}  // namespace

int main(int argc, char** argv) {
    const int sets = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    resetState();
    useSimulatedHid();
    for (int s = 0; s < usbSlots; ++s) usbEnabled[s] = 1;
    usbDipLeds[3] = 1;
    int last = 0;
    for (const char* name : {"LED Bar", "Lumivexor", "LED Bar", "Lumivexor", "Lumivexor", "LED Bar"}) {
        last = simPlugLightDevice(name);
    }
    detectionTick();

    std::atomic<bool> stop{false};
    std::thread output(outputThread, &stop);

    // Idle: the thread only polls.
    std::this_thread::sleep_for(200ms);
    double cpu0 = threadCpuSeconds(output);
    auto wall0 = steady_clock::now();
    std::this_thread::sleep_for(1s);
    const double idleShare = (threadCpuSeconds(output) - cpu0) / duration<double>(steady_clock::now() - wall0).count();

    // Loaded: a set every 5 ms.
    std::vector<steady_clock::time_point> published(static_cast<std::size_t>(sets));
    cpu0 = threadCpuSeconds(output);
    const double proc0 = processCpuSeconds();
    wall0 = steady_clock::now();
    auto next = wall0;
    for (int n = 0; n < sets; ++n) {
        std::this_thread::sleep_until(next);
        next += 5ms;
        publish(n);
        published[static_cast<std::size_t>(n)] = steady_clock::now();
        signalLevelsReady();
    }
    std::this_thread::sleep_for(50ms);
    const double wall = duration<double>(steady_clock::now() - wall0).count();
    const double busyShare = (threadCpuSeconds(output) - cpu0) / wall;
    const double procShare = (processCpuSeconds() - proc0) / wall;
    stop = true;
    output.join();

    // Match the last device's group-2 reports to the sets, in order.
    std::vector<double> latencyUs;
    int n = 0;
    for (const auto& r : simWrittenReports(last)) {
        if (r.bytes.size() != 9 || r.bytes[2] != 2) continue;
        while (n < sets && n % 250 != r.bytes[8]) ++n;
        if (n >= sets) break;
        latencyUs.push_back(duration<double, std::micro>(r.at - published[static_cast<std::size_t>(n)]).count());
        ++n;
    }
    std::sort(latencyUs.begin(), latencyUs.end());
    auto pct = [&](double p) {
        return latencyUs.empty() ? 0.0 : latencyUs[std::min(latencyUs.size() - 1, static_cast<std::size_t>(p * latencyUs.size()))];
    };
    std::printf("sets published: %d at 200/s, six devices (three level, three on/off)\n", sets);
    std::printf("sets fully written: %zu\n", latencyUs.size());
    std::printf("publish -> last report: median %.0f us, p99 %.0f us, max %.0f us\n", pct(0.5), pct(0.99),
                latencyUs.empty() ? 0.0 : latencyUs.back());
    std::printf("output thread CPU: idle %.3f%%, at 200 sets/s %.3f%% of one core\n", idleShare * 100, busyShare * 100);
    std::printf("process CPU at 200 sets/s (output + producer + bus): %.3f%%\n", procShare * 100);
    return 0;
}
