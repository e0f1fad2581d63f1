// Capture module: result codes, configurations and device numbers, the stop
// handshake, re-blocking, recovery after a lost stream, and a stop that
// cannot hang.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "capture_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace capture_test;

// Pass-through: the output is the input with every byte inverted.
int invertBlock(const void* input, void* output, int byteCount) {
    recordBlock(input, byteCount);
    auto* in = static_cast<const uint8_t*>(input);
    auto* out = static_cast<uint8_t*>(output);
    for (int i = 0; i < byteCount; ++i) out[i] = static_cast<uint8_t>(~in[i]);
    return 0;
}

// Playback clocked by capture: a constant output block.
int fillBlock(void* output, int byteCount) {
    std::fill_n(static_cast<uint8_t*>(output), byteCount, uint8_t{0x5A});
    Received& r = received();
    std::lock_guard<std::mutex> g(r.m);
    r.byteCounts.push_back(byteCount);
    return 0;
}

// Must stay the first test of this file: no format has been set yet when the
// whole program runs in one process.
TEST_F(Capture, StartBeforeAnyFormatIsNoFormat) {
    EXPECT_EQ(lv::startAudio(2, 0, recordBlock), lv::audioNoFormat);
    EXPECT_EQ(lv::startAudioInBackground(2, 0, recordBlock), lv::audioNoFormat);
    EXPECT_EQ(lv::audioBlockBytes(), 0);
    EXPECT_EQ(lv::stopAudio(), lv::audioNotRunning);
}

TEST_F(Capture, FormatParametersAreCheckedInOrder) {
    struct Case {
        int buffers, exponent, rate, bits, channels, result;
    };
    const Case cases[] = {
        {2, 7, 44100, 16, 2, 2},   {2, 17, 44100, 16, 2, 2}, {1, 10, 44100, 16, 2, 2},
        {9, 10, 44100, 16, 2, 2},  {2, 10, 44100, 12, 2, 2}, {2, 10, 44100, 16, 3, 2},
        {2, 10, 44000, 16, 2, 2},  {2, 8, 8000, 8, 1, 0},    {8, 16, 96000, 32, 2, 0},
        {2, 10, 44100, 16, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lv::setupAudioFormat(c.buffers, c.exponent, c.rate, c.bits, c.channels), c.result)
            << c.buffers << " " << c.exponent << " " << c.rate << " " << c.bits << " " << c.channels;
    EXPECT_EQ(lv::audioBlockBytes(), 4096);
    // An invalid call leaves the last good format in place.
    EXPECT_EQ(lv::setupAudioFormat(2, 10, 1, 16, 2), 2);
    EXPECT_EQ(lv::audioBlockBytes(), 4096);
}

TEST_F(Capture, RunningComesBeforeEveryOtherCheck) {
    ASSERT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), 0);
    ASSERT_EQ(lv::startAudio(2, 0, recordBlock), 0);
    EXPECT_EQ(lv::captureState.load(), 1);
    EXPECT_EQ(lv::setupAudioFormat(2, 17, 1, 5, 9), lv::audioAlreadyRunning);
    EXPECT_EQ(lv::startAudio(0, 0, recordBlock), lv::audioAlreadyRunning);
    EXPECT_EQ(lv::stopAudio(), 0);
    EXPECT_EQ(lv::captureState.load(), 0);
    EXPECT_EQ(lv::stopAudio(), lv::audioNotRunning);
    EXPECT_EQ(fake::control().closes, fake::control().opens);
}

TEST_F(Capture, ArgumentsThatFitNoConfigurationOpenNothing) {
    ASSERT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), 0);
    EXPECT_EQ(lv::startAudio(0, 0, recordBlock), lv::audioOpenFailed);
    EXPECT_EQ(lv::startAudio(2, 2, recordBlock), lv::audioOpenFailed);   // pass-through wants its routine
    EXPECT_EQ(lv::startAudio(2, 0, invertBlock), lv::audioOpenFailed);
    EXPECT_EQ(lv::startAudio(1, 0, recordBlock), lv::audioOpenFailed);   // device -2 does not exist
    EXPECT_EQ(lv::startAudio(-4, 0, recordBlock), lv::audioOpenFailed);
    EXPECT_EQ(lv::startAudio(2, 0, static_cast<lv::CaptureHandoff>(nullptr)), lv::audioOpenFailed);
    EXPECT_EQ(fake::control().opens, 0);
    fake::control().failOpens = 1;
    EXPECT_EQ(lv::startAudio(2, 0, recordBlock), lv::audioOpenFailed);
    EXPECT_EQ(lv::captureState.load(), 0);
}

TEST_F(Capture, DeviceNumbersAndConfigurations) {
    ASSERT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), 0);
    // Capture only: 2 is the default device, 3 the first, 5 the third.
    for (int input : {2, 3, 5}) {
        ASSERT_EQ(lv::startAudio(input, 0, recordBlock), 0);
        ASSERT_EQ(lv::stopAudio(), 0);
    }
    EXPECT_EQ(fake::control().captureDevices, (std::vector<int>{-1, 0, 2}));
    EXPECT_TRUE(fake::control().playbackDevices.empty());

    // Pass-through: capture on input - 3, playback on output - 3; the
    // routine's output block goes to playback.
    clearReceived();
    ASSERT_EQ(lv::startAudio(4, 3, invertBlock), 0);
    ASSERT_TRUE(waitFor([] { return blockCount() >= 2; }));
    ASSERT_EQ(lv::stopAudio(), 0);
    {
        fake::Control& c = fake::control();
        std::lock_guard<std::mutex> g(c.m);
        EXPECT_EQ(c.captureDevices.back(), 1);
        EXPECT_EQ(c.playbackDevices, (std::vector<int>{0}));
        ASSERT_GE(c.written.size(), 1u);
        std::lock_guard<std::mutex> g2(received().m);
        for (size_t i = 0; i < c.written.size(); ++i) {
            ASSERT_EQ(c.written[i].size(), 4096u);
            EXPECT_EQ(c.written[i][7], static_cast<uint8_t>(~received().blocks[i][7]));
        }
    }

    // Playback clocked by capture: capture from the default device.
    fake::reset();
    ASSERT_EQ(lv::startAudio(0, 6, fillBlock), 0);
    ASSERT_TRUE(waitFor([] {
        std::lock_guard<std::mutex> g(fake::control().m);
        return !fake::control().written.empty();
    }));
    ASSERT_EQ(lv::stopAudio(), 0);
    std::lock_guard<std::mutex> g(fake::control().m);
    EXPECT_EQ(fake::control().captureDevices, (std::vector<int>{-1}));
    EXPECT_EQ(fake::control().playbackDevices, (std::vector<int>{3}));
    EXPECT_EQ(fake::control().written[0], std::vector<uint8_t>(4096, 0x5A));
    EXPECT_EQ(fake::control().closes, fake::control().opens);
}

// Whatever sizes the back end reads in, the hand-off sees whole blocks of
// the stream, in order, one at a time on one capture thread.
TEST_F(Capture, OddReadSizesBecomeWholeBlocks) {
    fake::control().readSizes = {1, 3, 4099, 333, 1000, 7, 2048};
    ASSERT_EQ(lv::setupAudioFormat(3, 10, 44100, 16, 2), 0);
    ASSERT_EQ(lv::startAudio(2, 0, recordBlock), 0);
    ASSERT_TRUE(waitFor([] { return blockCount() >= 12; }));
    ASSERT_EQ(lv::stopAudio(), 0);
    const size_t afterStop = blockCount();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(blockCount(), afterStop) << "a block arrived after stopAudio returned";

    Received& r = received();
    std::lock_guard<std::mutex> g(r.m);
    uint8_t expected = 0;
    for (size_t b = 0; b < r.blocks.size(); ++b) {
        ASSERT_EQ(r.byteCounts[b], 4096);
        for (uint8_t v : r.blocks[b]) ASSERT_EQ(v, expected++) << "block " << b;
        EXPECT_EQ(r.threads[b], r.threads[0]);
    }
    EXPECT_NE(r.threads[0], std::this_thread::get_id());
}

// Other formats give other block sizes: 2^8 frames of 8-bit mono.
TEST_F(Capture, BlockSizeFollowsTheFormat) {
    fake::control().readSizes = {100};
    ASSERT_EQ(lv::setupAudioFormat(2, 8, 8000, 8, 1), 0);
    EXPECT_EQ(lv::audioBlockBytes(), 256);
    ASSERT_EQ(lv::startAudio(2, 0, recordBlock), 0);
    ASSERT_TRUE(waitFor([] { return blockCount() >= 3; }));
    ASSERT_EQ(lv::stopAudio(), 0);
    std::lock_guard<std::mutex> g(received().m);
    EXPECT_EQ(received().blocks[2].front(), 0);   // 512 % 256: blocks start on the stream
    for (int n : received().byteCounts) EXPECT_EQ(n, 256);
}

// A lost stream is re-opened on the capture thread after 2 s; the partial
// block of the lost stream is dropped and blocks flow again.
TEST_F(Capture, LostStreamIsReopened) {
    fake::control().readSizes = {1000};
    fake::control().loseAfterReads = 6;   // 6000 bytes: one block and a part
    fake::control().failOpens = 0;
    ASSERT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), 0);
    ASSERT_EQ(lv::startAudio(2, 0, recordBlock), 0);
    ASSERT_TRUE(waitFor([] { return blockCount() >= 3; }));
    EXPECT_EQ(lv::captureState.load(), 1);
    ASSERT_EQ(lv::stopAudio(), 0);
    fake::Control& c = fake::control();
    std::lock_guard<std::mutex> g(c.m);
    EXPECT_EQ(c.opens, 2);
    EXPECT_EQ(c.closes, 2);
    std::lock_guard<std::mutex> g2(received().m);
    // Reads of 1000 bytes: block 0 is bytes 0..4095, the lost stream had
    // served 5096 bytes, so block 1 starts with byte 5096.
    EXPECT_EQ(received().blocks[1][0], static_cast<uint8_t>(5096 % 256));
}

// Re-opening keeps trying while the device stays away, and a stop during
// the wait ends the thread at once.
TEST_F(Capture, StopDuringTheRetryWait) {
    fake::control().loseAfterReads = 0;
    fake::control().failOpens = 0;
    ASSERT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), 0);
    ASSERT_EQ(lv::startAudio(2, 0, recordBlock), 0);
    ASSERT_TRUE(waitFor([] {
        std::lock_guard<std::mutex> g(fake::control().m);
        return fake::control().closes == 1;
    }));
    EXPECT_EQ(lv::stopAudio(), 0);
    EXPECT_EQ(lv::captureState.load(), 0);
    EXPECT_EQ(blockCount(), 0u);
}

// A read that never returns (device gone, server frozen) cannot hold up
// stopAudio; the abandoned thread later closes its stream without touching
// the next run.
TEST_F(Capture, StopIsBoundedWhenTheDeviceHangs) {
    ASSERT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), 0);
    fake::control().hang = true;
    ASSERT_EQ(lv::startAudio(2, 0, recordBlock), 0);
    {
        std::unique_lock<std::mutex> g(fake::control().m);
        ASSERT_TRUE(fake::control().cv.wait_for(g, 10s, [] { return fake::control().inRead; }));
    }
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(lv::stopAudio(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_EQ(lv::captureState.load(), 0);

    // A new run while the old thread is still stuck.
    {
        std::lock_guard<std::mutex> g(fake::control().m);
        fake::control().hang = false;   // releases both threads' reads
        fake::control().cv.notify_all();
    }
    ASSERT_EQ(lv::startAudio(2, 0, recordBlock), 0);
    ASSERT_TRUE(waitFor([] { return blockCount() >= 2; }));
    EXPECT_EQ(lv::captureState.load(), 1);
    ASSERT_EQ(lv::stopAudio(), 0);
    ASSERT_TRUE(waitFor([] {
        std::lock_guard<std::mutex> g(fake::control().m);
        return fake::control().closes == fake::control().opens;
    }));
    EXPECT_EQ(lv::captureState.load(), 0);
}

}  // namespace
