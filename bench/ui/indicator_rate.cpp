// How often the window repaints the level display when level sets arrive
// faster than the screen shows frames: the analysis and the effect player
// publish up to ~200 sets a second; the display and the tray icon are
// repainted at most once per frame of the screen.
//   bench_indicator_rate [SECONDS] [SETS_PER_SECOND]
// Runs on Qt's offscreen platform: a thread calls the level hook at the
// given rate for SECONDS (default 5 s at 1000 sets/s), and the repaints
// that reached the display are counted.
#include <QApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/hooks.h"
#include "ui/window_hooks.h"

namespace {
std::atomic<long long> painted{0};
void countPaint(const int32_t*) { painted.fetch_add(1); }
}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const double rate = argc > 2 ? std::atof(argv[2]) : 1000.0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lv::WindowHookTargets targets;
    targets.paintLevels = countPaint;
    lv::installWindowHooks(targets);

    std::atomic<long long> sent{0};
    std::thread producer([&] {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        const auto step = duration<double>(1.0 / rate);
        int32_t levels[19] = {};
        for (long long n = 0; steady_clock::now() - start < duration<double>(seconds); ++n) {
            for (int k = 0; k < 18; ++k) levels[k] = static_cast<int32_t>((n * 7 + k * 13) % 255);
            lv::indicate(levels);
            sent.fetch_add(1);
            std::this_thread::sleep_until(start + duration_cast<steady_clock::duration>(step * (n + 1)));
        }
    });
    QTimer::singleShot(static_cast<int>(seconds * 1000) + 200, &app, &QApplication::quit);
    app.exec();
    producer.join();
    std::printf("level sets sent     %lld (%.0f/s)\n", sent.load(), sent.load() / seconds);
    std::printf("display repaints    %lld (%.1f/s)\n", painted.load(), painted.load() / seconds);
    std::printf("screen frame        %d ms (at most %.1f repaints/s)\n", lv::levelFrameMs(),
                1000.0 / lv::levelFrameMs());
    return 0;
}
