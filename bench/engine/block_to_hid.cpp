// Delay from a sound block being complete to its HID reports being written,
// through the live analysis and output threads and simulated light devices.
//
// Blocks alternate between broadband noise and digital silence (with the
// fastest fall), so every block changes the levels and so the reports. For
// each block: t0 = the block handed to storeSampleBlock; "first" = the first
// report, to any device, that differs from the one before it for the same
// device and group; "complete" = the group-2 report to the last device that
// ends that same pass. Prints median, p99 and maximum of both.
//
//   bench_block_to_hid [blocks] [devices]     (defaults 600 and 2)
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "analysis/analysis_thread.h"
#include "analysis/fourier.h"
#include "analysis/sample_handoff.h"
#include "app/parameters.h"
#include "app/state.h"
#include "devices/detection.h"
#include "devices/hid_sim.h"
#include "devices/output.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Write {
    Clock::time_point at;
    int device;
    std::array<uint8_t, 9> bytes;
};

std::mutex writesLock;
std::vector<Write> writes;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void summary(const char* name, std::vector<double> v) {
    if (v.empty()) {
        std::printf("%-9s no samples\n", name);
        return;
    }
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))]; };
    std::printf("%-9s median %.3f ms  p99 %.3f ms  max %.3f ms  (%zu blocks)\n", name, at(0.5), at(0.99),
                v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const int devices = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 6) : 2;

    lv::resetState();
    lv::knobAngleRight = 100.0f;                      // full brightness
    lv::paramSliderPos[21 - lv::firstParamSlider] = 63;  // fastest fall
    lv::recomputeAllParameters();
    lv::useSimulatedHid();
    std::vector<int> ids;
    for (int d = 0; d < devices; ++d) {
        ids.push_back(lv::simPlugLightDevice("LED-18"));
        lv::usbEnabled[d] = 1;
    }
    lv::detectionTick();   // opens the slots
    writes.reserve(400000);
    lv::simSetWriteHook([](int id, const uint8_t* data, int length) {
        Write w{Clock::now(), id, {}};
        std::copy_n(data, std::min(length, 9), w.bytes.begin());
        std::lock_guard<std::mutex> g(writesLock);
        writes.push_back(w);
    });

    // One block of noise (fixed seed) and one of silence, s16le stereo.
    std::vector<int16_t> noise(2 * lv::blockFrames), silence(2 * lv::blockFrames, 0);
    std::mt19937 random(7);
    std::normal_distribution<double> gauss(0.0, 6000.0);
    for (auto& s : noise) s = static_cast<int16_t>(std::clamp(gauss(random), -32768.0, 32767.0));

    lv::prepareFourier(10);
    std::atomic<bool> stop{false};
    std::thread analysis(lv::analysisThread, &stop);
    std::thread output(lv::outputThread, &stop);

    std::vector<Clock::time_point> handed;
    const auto period = std::chrono::microseconds(23220);
    auto next = Clock::now() + std::chrono::milliseconds(100);
    for (int i = 0; i < blocks; ++i) {
        while (lv::sampleReady.load() != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_until(next);
        next += period;
        const auto t0 = Clock::now();
        lv::storeSampleBlock(i % 2 ? silence.data() : noise.data(), lv::blockBytes);
        if (lv::sampleReady.load() == 1) handed.push_back(t0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    analysis.join();
    output.join();
    lv::simSetWriteHook({});

    // Walk the writes once, remembering each device's last report per group.
    std::vector<double> first, complete;
    std::vector<std::array<std::array<uint8_t, 9>, 3>> last(ids.back() + 1);
    size_t w = 0;
    for (size_t b = 0; b < handed.size(); ++b) {
        const auto t0 = handed[b];
        const auto limit = b + 1 < handed.size() ? handed[b + 1] : Clock::time_point::max();
        for (; w < writes.size() && writes[w].at < t0; ++w)
            last[writes[w].device][writes[w].bytes[2] % 3] = writes[w].bytes;
        size_t changed = writes.size();
        for (size_t k = w; k < writes.size() && writes[k].at < limit; ++k) {
            auto& previous = last[writes[k].device][writes[k].bytes[2] % 3];
            const bool differs = previous != writes[k].bytes;
            previous = writes[k].bytes;
            if (differs) {
                changed = k;
                break;
            }
        }
        if (changed == writes.size()) continue;
        first.push_back(ms(writes[changed].at - t0));
        for (size_t k = changed; k < writes.size() && writes[k].at < limit; ++k)
            if (writes[k].device == ids.back() && writes[k].bytes[2] == 2) {
                complete.push_back(ms(writes[k].at - t0));
                break;
            }
        w = changed + 1;
    }
    std::printf("block complete -> HID reports, %d simulated level devices\n", devices);
    summary("first", first);
    summary("complete", complete);
    return 0;
}
