// Another source chosen (the window's menu, the page) while the stream
// hangs in a read (a frozen sound server): the caller, the main thread,
// returns at once; stopping the hung capture and starting the new one
// happens on a thread of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

#include "analysis/capture.h"
#include "app/engine_start.h"
#include "app/state.h"
#include "capture_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace capture_test;

void release() {
    std::lock_guard<std::mutex> g(fake::control().m);
    fake::control().hang = false;
    fake::control().cv.notify_all();
}

TEST_F(Capture, ChangingTheSourceNeverWaitsForAHungStream) {
    setenv("PULSE_SERVER", "unix:/nonexistent/lv-no-server", 1);   // the new start finds no server
    ASSERT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), 0);
    {
        std::lock_guard<std::mutex> g(fake::control().m);
        fake::control().hang = true;
    }
    ASSERT_EQ(lv::startAudio(2, 0, recordBlock), lv::audioOk);
    {
        std::unique_lock<std::mutex> g(fake::control().m);
        ASSERT_TRUE(fake::control().cv.wait_for(g, 10s, [] { return fake::control().inRead; }));
    }

    const auto before = std::chrono::steady_clock::now();
    lv::changeCaptureSource("lvnosuch");
    const auto took = std::chrono::steady_clock::now() - before;
    // stopAudio waits up to 500 ms for a hung stream: never here.
    EXPECT_LT(took, 250ms);
    EXPECT_EQ(lv::captureSource.get(), "lvnosuch");
    release();
    // The worker stops the old capture and starts the new one (the
    // fixture's stop waits for it on the capture module's lock).
}

}  // namespace
