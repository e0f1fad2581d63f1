// Starting capture without waiting for the source: the capture thread makes
// the first open and keeps trying, captureStreamOpen tells when a stream is
// open, and a stop stays bounded while an open hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "capture_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace capture_test;

void releaseOpens() {
    std::lock_guard<std::mutex> g(fake::control().m);
    fake::control().hangOpen = false;
    fake::control().cv.notify_all();
}

bool openInProgress() {
    std::unique_lock<std::mutex> g(fake::control().m);
    return fake::control().cv.wait_for(g, 10s, [] { return fake::control().inOpen; });
}

class BackgroundStart : public Capture {
protected:
    void SetUp() override {
        Capture::SetUp();
        ASSERT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), 0);
    }
    void TearDown() override {
        releaseOpens();
        Capture::TearDown();
    }

    // startAudioInBackground from another thread, so that a call that waits
    // for the source fails the test instead of hanging it.
    int startWithoutWaiting() {
        auto call = std::async(std::launch::async, [] { return lv::startAudioInBackground(2, 0, recordBlock); });
        if (call.wait_for(10s) != std::future_status::ready) {
            releaseOpens();
            ADD_FAILURE() << "the start waited for the source to open";
        }
        return call.get();
    }
};

TEST_F(BackgroundStart, ReturnsWhileTheSourceIsStillOpening) {
    fake::control().hangOpen = true;
    EXPECT_EQ(startWithoutWaiting(), lv::audioOk);
    EXPECT_EQ(lv::captureState.load(), 1);
    ASSERT_TRUE(openInProgress());
    EXPECT_EQ(lv::captureStreamOpen.load(), 0) << "no stream while the open is under way";

    releaseOpens();
    ASSERT_TRUE(waitFor([] { return lv::captureStreamOpen.load() == 1; }));
    ASSERT_TRUE(waitFor([] { return blockCount() >= 2; }));
    EXPECT_NE(received().threads[0], std::this_thread::get_id());
    EXPECT_EQ(lv::stopAudio(), lv::audioOk);
    EXPECT_EQ(lv::captureStreamOpen.load(), 0);
    EXPECT_EQ(fake::control().closes, fake::control().opens);
}

// A source that is not there yet (the sound server starts after us): the
// capture thread tries again after 2 s, as for a lost stream.
TEST_F(BackgroundStart, KeepsTryingUntilTheSourceOpens) {
    fake::control().failOpens = 1;
    EXPECT_EQ(startWithoutWaiting(), lv::audioOk);
    EXPECT_EQ(lv::captureState.load(), 1);
    ASSERT_TRUE(waitFor([] { return blockCount() >= 2; }));
    EXPECT_EQ(lv::captureStreamOpen.load(), 1);
    ASSERT_EQ(lv::stopAudio(), lv::audioOk);
    std::lock_guard<std::mutex> g(fake::control().m);
    EXPECT_EQ(fake::control().captureDevices, (std::vector<int>{-1, -1}));
    EXPECT_EQ(fake::control().opens, 1);
    EXPECT_EQ(fake::control().closes, 1);
}

TEST_F(BackgroundStart, ChecksArgumentsAndRunningLikeStartAudio) {
    EXPECT_EQ(lv::startAudioInBackground(0, 0, recordBlock), lv::audioOpenFailed);
    EXPECT_EQ(lv::startAudioInBackground(1, 0, recordBlock), lv::audioOpenFailed);
    EXPECT_EQ(lv::startAudioInBackground(2, 0, static_cast<lv::CaptureHandoff>(nullptr)), lv::audioOpenFailed);
    EXPECT_EQ(lv::captureState.load(), 0);
    EXPECT_TRUE(fake::control().captureDevices.empty()) << "nothing is opened for them";

    EXPECT_EQ(startWithoutWaiting(), lv::audioOk);
    EXPECT_EQ(lv::startAudioInBackground(2, 0, recordBlock), lv::audioAlreadyRunning);
    EXPECT_EQ(lv::startAudio(2, 0, recordBlock), lv::audioAlreadyRunning);
    EXPECT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), lv::audioAlreadyRunning);
}

// A stop while the first open hangs (a frozen sound server) is bounded; the
// abandoned thread closes what it opens later and never reports it open.
TEST_F(BackgroundStart, StopIsBoundedWhileTheOpenHangs) {
    fake::control().hangOpen = true;
    ASSERT_EQ(startWithoutWaiting(), lv::audioOk);
    ASSERT_TRUE(openInProgress());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(lv::stopAudio(), lv::audioOk);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_EQ(lv::captureState.load(), 0);

    releaseOpens();
    ASSERT_TRUE(waitFor([] {
        std::lock_guard<std::mutex> g(fake::control().m);
        return fake::control().opens == 1 && fake::control().closes == 1;
    }));
    EXPECT_EQ(lv::captureStreamOpen.load(), 0);
    EXPECT_EQ(blockCount(), 0u);
}

// The flag follows the stream: open after a start, 0 from the loss of the
// stream until it is re-opened, 0 after the stop.
TEST_F(BackgroundStart, StreamOpenFollowsALostStream) {
    fake::control().loseAfterReads = 3;
    ASSERT_EQ(lv::startAudio(2, 0, recordBlock), lv::audioOk);
    EXPECT_EQ(lv::captureStreamOpen.load(), 1);
    ASSERT_TRUE(waitFor([] { return lv::captureStreamOpen.load() == 0; }));
    EXPECT_EQ(lv::captureState.load(), 1) << "still running: re-opening";
    ASSERT_TRUE(waitFor([] { return lv::captureStreamOpen.load() == 1; }));
    ASSERT_EQ(lv::stopAudio(), lv::audioOk);
    EXPECT_EQ(lv::captureStreamOpen.load(), 0);
}

}  // namespace
