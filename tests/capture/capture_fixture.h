// What the capture tests share: a hand-off routine that records what it is
// given, bounded waits, and a fixture that drives the scripted back end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/capture.h"
#include "fake_backend.h"

namespace capture_test {

// What the hand-off routines saw.
struct Received {
    // Guards all three vectors, which the capture thread appends to while the test thread reads
    // them.
    std::mutex m;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::thread::id> threads;
    std::vector<int> byteCounts;
};
// One record per process, shared by every test; Capture::SetUp empties it through clearReceived.
inline Received& received() {
    static Received r;
    return r;
}

// Copies the bytes so the record outlives the call, and returns 0 every time.
inline int recordBlock(const void* input, int byteCount) {
    Received& r = received();
    std::lock_guard<std::mutex> g(r.m);
    auto* p = static_cast<const uint8_t*>(input);
    r.blocks.emplace_back(p, p + byteCount);
    r.threads.push_back(std::this_thread::get_id());
    r.byteCounts.push_back(byteCount);
    return 0;
}

// Counts byteCounts rather than blocks, so fillBlock's calls, which store no bytes, are counted
// too.
inline size_t blockCount() {
    std::lock_guard<std::mutex> g(received().m);
    return received().byteCounts.size();
}

// Polls every 2 ms and gives up once the limit has passed, so done is always checked at least
// once.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline void clearReceived() {
    Received& r = received();
    std::lock_guard<std::mutex> g(r.m);
    r.blocks.clear();
    r.threads.clear();
    r.byteCounts.clear();
}

class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        clearReceived();
        lv::useAudioBackend(fake::backend());
    }
    // Stops capture even after a failed test; the result is ignored because nothing may be
    // running.
    void TearDown() override { lv::stopAudio(); }
};

}  // namespace capture_test
