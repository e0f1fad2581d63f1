// The file back end on inputs that must not take the program down or hold
// up its start: files whose header claims an absurd sample rate, silence
// that goes on for hours after the end, and paths that are no regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "analysis/audio_backend.h"
#include "analysis/source_window.h"

namespace {

using namespace std::chrono_literals;

const lv::AudioFormat systemFormat{44100, 16, 2, 1024};

std::string tempPath(const char* name) {
    return ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A 16-bit stereo PCM WAV written field by field, so that its header can
// say any rate at all.
void writeWavWithRate(const std::string& path, uint32_t rate, const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);                 // PCM
    put16(b, 2);                 // channels
    put32(b, rate);
    put32(b, rate * 4u);         // bytes per second (wraps; readers ignore it)
    put16(b, 4);                 // bytes per frame
    put16(b, 16);                // bits
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
    std::fclose(f);
}

// The position arithmetic of the rate conversion, at positions that the
// silence after the end of a file reaches after hours (or, for a header
// with an absurd rate, after a second).
TEST(FileSourceWindow, PositionStaysBoundedAfterTheEnd) {
    struct Case {
        double position;
        int64_t available;
        bool ended;
        int64_t drop;
        double rest;
    };
    const Case cases[] = {
        {0.0, 0, false, 0, 0.0},
        {1024.5, 2048, false, 1024, 0.5},
        // Before the end a position past the window skips file frames.
        {1500.25, 1026, false, 1026, 474.25},
        {2147483648.5, 4096, false, 4096, 2147479552.5},
        // After the end: the last frame still blends into the silence ...
        {9.5, 10, true, 9, 0.5},
        {5.5, 10, true, 5, 0.5},
        // ... and beyond the window the position rests at its end.
        {10.0, 10, true, 10, 0.0},
        {12.75, 10, true, 10, 0.0},
        {3.0e9, 10, true, 10, 0.0},
        {2147483648.0, 0, true, 0, 0.0},
        {1.0e18, 0, true, 0, 0.0},
    };
    for (const Case& c : cases) {
        const lv::SourceAdvance a = lv::advanceSource(c.position, c.available, c.ended);
        EXPECT_EQ(a.drop, c.drop) << c.position << " " << c.available << " " << c.ended;
        EXPECT_EQ(a.position, c.rest) << c.position << " " << c.available << " " << c.ended;
    }
}

// A header that says 2 147 483 647 Hz: each output frame moves about 48 700
// file frames on, so the silence after the end passes 2^31 frames within
// the first second. The input stays silent and the reads go on.
TEST(FileBackend, AbsurdRateStaysSilentAfterTheEnd) {
    const std::string path = tempPath("absurd_rate.wav");
    std::vector<int16_t> samples(2 * 3000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(1000 + i % 7);
    writeWavWithRate(path, 2147483647u, samples);
    const lv::AudioBackend& b = lv::fileAudioBackend();
    void* s = b.openCapture(systemFormat, -1, path);
    ASSERT_NE(s, nullptr) << "libsndfile takes the header as it is";

    // 1.5 s of output, paced in real time.
    std::vector<int16_t> block(2 * 1024);
    int64_t frames = 0;
    size_t loud = 0;
    while (frames < 66150) {
        const int n = b.read(s, block.data(), 4096);
        ASSERT_GT(n, 0) << "after " << frames << " frames";
        ASSERT_EQ(n % 4, 0);
        for (int i = 0; i < n / 2; ++i) loud += block[i] != 0;
        frames += n / 4;
    }
    b.close(s);
    EXPECT_EQ(loud, 2u) << "the first frame is the file's first, then nothing but silence";
    std::remove(path.c_str());
}

// A file at four times our rate: every fourth file frame, exactly, across
// many chunks of the file.
TEST(FileBackend, HigherRateTakesEveryFourthFrame) {
    const std::string path = tempPath("rate176400.wav");
    std::vector<int16_t> samples;
    for (int i = 0; i < 20000; ++i) {
        samples.push_back(static_cast<int16_t>(i - 10000));
        samples.push_back(static_cast<int16_t>(10000 - i));
    }
    writeWavWithRate(path, 176400, samples);
    const lv::AudioBackend& b = lv::fileAudioBackend();
    void* s = b.openCapture(systemFormat, -1, path);
    ASSERT_NE(s, nullptr);
    std::vector<int16_t> got;
    std::vector<int16_t> block(2 * 1024);
    while (got.size() < 2 * 6000) {
        const int n = b.read(s, block.data(), 1000 * 4);   // reads that straddle the file's chunks
        ASSERT_GT(n, 0);
        got.insert(got.end(), block.begin(), block.begin() + n / 2);
    }
    b.close(s);
    for (size_t k = 0; k < 5000; ++k) {
        ASSERT_EQ(got[2 * k], samples[8 * k]) << k;
        ASSERT_EQ(got[2 * k + 1], samples[8 * k + 1]) << k;
    }
    for (size_t k = 5000; k < 6000; ++k) ASSERT_EQ(got[2 * k], 0) << k;
    std::remove(path.c_str());
}

// Paths that are no regular file are refused at once; a FIFO without a
// writer must not hold up the thread that opens it.
TEST(FileBackend, RefusesWhatIsNoRegularFileWithoutBlocking) {
    const std::string fifo = tempPath("input.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = tempPath("input.dir");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const lv::AudioBackend& b = lv::fileAudioBackend();
    for (const std::string& path : {fifo, dir, std::string("/dev/null")}) {
        auto opened = std::async(std::launch::async, [&] { return b.openCapture(systemFormat, -1, path); });
        if (opened.wait_for(10s) != std::future_status::ready) {
            // Release the blocked open so that the test can end.
            const int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (w >= 0) close(w);
            void* s = opened.get();
            if (s) b.close(s);
            ADD_FAILURE() << "opening " << path << " blocked";
            continue;
        }
        void* s = opened.get();
        EXPECT_EQ(s, nullptr) << path;
        if (s) b.close(s);
    }
    unlink(fifo.c_str());
    rmdir(dir.c_str());
}

}  // namespace
