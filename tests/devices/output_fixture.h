// Shared pieces of the output-thread tests: publishing sets the way the
// producers do, bounded waits, and a fixture that runs the output thread and
// the remote poller over the simulated bus.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "devices/detection.h"
#include "devices/hid.h"
#include "devices/hid_sim.h"
#include "devices/output.h"
#include "sim_fixture.h"

namespace lv::test {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

inline void publish(const std::array<int32_t, 18>& levels) {
    {
        std::lock_guard<std::mutex> g(levelsLock);
        for (int i = 0; i < 18; ++i) pendingLevels[i] = levels[i];
    }
    signalLevelsReady();
}

inline std::array<int32_t, 18> ramp(int base) {
    std::array<int32_t, 18> l{};
    for (int i = 0; i < 18; ++i) l[i] = (base + i) % 255;
    return l;
}

// Waits for a condition with a generous limit (never a speed assertion).
template <typename F>
bool eventually(F f, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!f()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

inline std::vector<Bytes> bytesOf(int id) {
    std::vector<Bytes> out;
    for (auto& r : simWrittenReports(id)) out.push_back(r.bytes);
    return out;
}

class OutputThread : public SimBus {
protected:
    void SetUp() override {
        SimBus::SetUp();
        for (int s = 0; s < usbSlots; ++s) usbEnabled[s] = 1;
    }
    void TearDown() override {
        simResetBus();  // lets go of writes hanging in stalled devices
        stopAll();
        SimBus::TearDown();
    }
    void startOutput() { output_ = std::thread(outputThread, &stop_); }
    void startPoller() { poller_ = std::thread(remotePoller, &stop_); }
    void stopAll() {
        stop_ = true;
        if (output_.joinable()) output_.join();
        if (poller_.joinable()) poller_.join();
    }
    std::atomic<bool> stop_{false};
    std::thread output_;
    std::thread poller_;
};

}  // namespace lv::test
