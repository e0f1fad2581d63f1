// The whole device link at once: the 24 ms serial timer writing frames to a
// pseudo-terminal on the event loop while the output thread feeds simulated
// devices from a producer thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

#include "devices/detection.h"
#include "devices/hid_sim.h"
#include "devices/output.h"
#include "devices/serial.h"
#include "qt_app.h"
#include "sim_fixture.h"

namespace lv {
namespace {

using namespace std::chrono_literals;

// Makes sure the Qt application exists before the event loop and timers below are used.
QCoreApplication& app() { return test::qtApp(); }

// The last group report a device got carries this set's channel 13..18.
bool lastGroupIs(int id, int first, bool onOff) {
    // An on/off device counts when its last report is two bytes with the second at 128 or above;
    // any other device when its last report is nine bytes with byte 2 equal to 2 and byte 3 equal
    // to first.
    const auto reports = simWrittenReports(id);
    if (reports.empty()) return false;
    const auto& b = reports.back().bytes;
    if (onOff) return b.size() == 2 && b[1] >= 128;
    return b.size() == 9 && b[2] == 2 && b[3] == first;
}

using DeviceLink = test::SimBus;

TEST_F(DeviceLink, SerialTimerAndOutputThreadTogether) {
    app();
    for (int s = 0; s < usbSlots; ++s) usbEnabled[s] = 1;
    int master = -1, slave = -1;
    char path[256] = {};
    ASSERT_EQ(openpty(&master, &slave, path, nullptr, nullptr), 0);
    // A non-blocking master lets the reader timer's read loop end once the terminal is drained
    // instead of holding up the event loop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    const int bar = simPlugLightDevice("LED Bar");
    const int strip = simPlugLightDevice("LED Strip");
    const int onOff = simPlugLightDevice("Lumivexor");
    // The three devices are detected before the output thread starts feeding them.
    detectionTick();
    ASSERT_TRUE(openDataPort(path));
    serialEnabled = 1;

    std::atomic<bool> stop{false};
    std::thread output(outputThread, &stop);

    constexpr int sets = 40;
    std::atomic<int> delivered{0};
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int n = 0; n < sets; ++n) {
            std::array<int32_t, 18> l{};
            // Levels stay below 250, so no level byte can be 0xFF. For set 3, l[12] is (15 + 12) %
            // 250 = 27, which bar and strip must both show.
            for (int i = 0; i < 18; ++i) l[i] = (n * 5 + i) % 250;
            {
                std::lock_guard<std::mutex> g(levelsLock);
                for (int i = 0; i < 18; ++i) pendingLevels[i] = l[i];
            }
            signalLevelsReady();
            // Every set reaches every device before the next one comes.
            const auto limit = std::chrono::steady_clock::now() + 10s;
            while (!(lastGroupIs(bar, l[12], false) && lastGroupIs(strip, l[12], false) &&
                     lastGroupIs(onOff, 0, true))) {
                // After 10 s the producer gives up and sets done, so the loop still ends, and
                // delivered stays below sets.
                if (std::chrono::steady_clock::now() > limit) {
                    done = true;
                    return;
                }
                std::this_thread::sleep_for(1ms);
            }
            // Only the on/off device's reports are cleared: its check does not depend on the set,
            // so a stale report would pass it. Bar and strip need byte 3 to equal this set's
            // l[12], which is 5 more each set.
            simClearWritten(onOff);
            ++delivered;
            std::this_thread::sleep_for(5ms);
        }
        done = true;
    });

    std::vector<uint8_t> wire;
    QEventLoop loop;
    QTimer frames;
    // serialTick runs here on the event loop thread, while outputThread runs on its own thread.
    QObject::connect(&frames, &QTimer::timeout, [] { serialTick(); });
    frames.start(24);
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        uint8_t buf[4096];
        ssize_t n;
        while ((n = read(master, buf, sizeof buf)) > 0) wire.insert(wire.end(), buf, buf + n);
        if (done.load()) loop.quit();
    });
    reader.start(10);
    const auto start = std::chrono::steady_clock::now();
    loop.exec();
    const double elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    frames.stop();
    reader.stop();

    // Joining the producer before setting stop lets the output thread keep working until every set
    // is through.
    producer.join();
    stop = true;
    output.join();
    closeDataPort();
    close(master);
    close(slave);

    EXPECT_EQ(delivered.load(), sets);
    // Whole frames, each a marker, 18 levels below 0xFF and the tail.
    ASSERT_FALSE(wire.empty());
    ASSERT_EQ(wire.size() % 20, 0u);
    const std::size_t count = wire.size() / 20;
    for (std::size_t f = 0; f < count; ++f) {
        EXPECT_EQ(wire[20 * f], 0xFF);
        for (int k = 1; k < 19; ++k) EXPECT_NE(wire[20 * f + k], 0xFF);
        EXPECT_EQ(wire[20 * f + 19], 0);
    }
    // Roughly one frame per 24 ms, never more.
    EXPECT_LE(static_cast<double>(count), elapsedMs / 24.0 * 1.1 + 2);
}

}  // namespace
}  // namespace lv
