// The file back end: other sample rates converted to ours, looping, and
// inputs that must not take the program down or hold up its start (files
// whose header claims an absurd sample rate, silence that goes on for hours
// after the end, paths that are no regular file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "analysis/audio_backend.h"
#include "analysis/audio_file.h"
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

// A header that says 2 147 483 647 Hz: no converter takes that down to
// our rate, so the file is refused, with a reason a user can act on.
TEST(FileBackend, AbsurdRateIsRefusedWithAReason) {
    const std::string path = tempPath("absurd_rate.wav");
    std::vector<int16_t> samples(2 * 3000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(1000 + i % 7);
    writeWavWithRate(path, 2147483647u, samples);
    EXPECT_EQ(lv::fileAudioBackend().openCapture(systemFormat, -1, path), nullptr);
    std::string error;
    EXPECT_FALSE(lv::checkAudioFile(path, 44100, &error));
    EXPECT_NE(error.find("2147483647 Hz"), std::string::npos) << error;
    std::remove(path.c_str());
}

// `seconds` of a sine at `hz` and `amplitude` (of full scale), both channels.
std::vector<int16_t> sine(int rate, double hz, double seconds, double amplitude) {
    std::vector<int16_t> samples;
    const int frames = static_cast<int>(rate * seconds);
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * hz * i / rate)));
        samples.push_back(v);
        samples.push_back(v);
    }
    return samples;
}

// Reads `frames` output frames (left channel) through the file back end.
std::vector<int16_t> play(const std::string& path, int frames) {
    const lv::AudioBackend& b = lv::fileAudioBackend();
    void* s = b.openCapture(systemFormat, -1, path);
    if (!s) return {};
    std::vector<int16_t> left;
    std::vector<int16_t> block(2 * 1024);
    while (static_cast<int>(left.size()) < frames) {
        const int n = b.read(s, block.data(), 1000 * 4);   // reads that straddle the file's chunks
        if (n <= 0) break;
        for (int i = 0; i < n / 4; ++i) left.push_back(block[2 * i]);
    }
    b.close(s);
    left.resize(static_cast<size_t>(frames));
    return left;
}

int loudFrames(const std::vector<int16_t>& v, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to && i < v.size(); ++i) n += std::abs(v[i]) > 300;
    return n;
}

int signChanges(const std::vector<int16_t>& v, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (v[i - 1] < 0) != (v[i] < 0);
    return n;
}

// A file at another rate plays at its own speed and pitch: half a second of
// 441 Hz lasts half a second (22050 frames at our rate) and changes sign
// 882 times a second.
TEST(FileBackend, OtherRatesPlayAtTheirOwnSpeedAndPitch) {
    for (int rate : {22050, 32000, 48000, 88200, 176400}) {
        const std::string path = tempPath(("rate" + std::to_string(rate) + ".wav").c_str());
        writeWavWithRate(path, static_cast<uint32_t>(rate), sine(rate, 441.0, 0.5, 0.5));
        const std::vector<int16_t> got = play(path, 30000);
        ASSERT_EQ(got.size(), 30000u) << rate;
        size_t last = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i]) > 300) last = i;
        EXPECT_NEAR(static_cast<double>(last), 22050.0, 100.0) << rate;
        EXPECT_EQ(loudFrames(got, 23000, got.size()), 0) << rate << ": silence after the end";
        EXPECT_NEAR(signChanges(got, 1000, 21050), 400, 3) << rate;   // 20000 frames of 441 Hz
        std::remove(path.c_str());
    }
}

// A tone above our band (30 kHz in a file at 88200 Hz) is filtered out on
// the way down, not folded back into the band as a loud 14.1 kHz tone.
TEST(FileBackend, HighsAboveOurBandAreFilteredNotFolded) {
    const std::string path = tempPath("rate88200_30k.wav");
    writeWavWithRate(path, 88200, sine(88200, 30000.0, 0.5, 0.5));
    const std::vector<int16_t> got = play(path, 20000);
    ASSERT_EQ(got.size(), 20000u);
    double sum = 0;
    for (size_t i = 2000; i < 18000; ++i) sum += double(got[i]) * got[i];
    const double rms = std::sqrt(sum / 16000);
    EXPECT_LT(rms, 0.01 * 0.5 * 32767 / std::sqrt(2.0));
    std::remove(path.c_str());
}

// With looping on, a file starts again at its end, at our rate or another;
// off (the default), it goes silent.
TEST(FileBackend, LoopStartsTheFileAgainAtItsEnd) {
    for (int rate : {44100, 22050}) {
        const std::string path = tempPath(("loop" + std::to_string(rate) + ".wav").c_str());
        writeWavWithRate(path, static_cast<uint32_t>(rate), sine(rate, 441.0, 0.2, 0.5));
        lv::setFileInputLoop(true);
        const std::vector<int16_t> looped = play(path, 30000);
        lv::setFileInputLoop(false);
        EXPECT_GT(loudFrames(looped, 26000, 30000), 3000) << rate;
        const std::vector<int16_t> once = play(path, 30000);
        EXPECT_EQ(loudFrames(once, 26000, 30000), 0) << rate;
        std::remove(path.c_str());
    }
}

// Read system calls this process has made so far (the kernel's count).
long long readCalls() {
    FILE* f = std::fopen("/proc/self/io", "r");
    if (!f) return -1;
    char key[32];
    long long value = 0;
    long long calls = -1;
    while (std::fscanf(f, "%31s %lld", key, &value) == 2)
        if (std::string(key) == "syscr:") calls = value;
    std::fclose(f);
    return calls;
}

// A looping file of a few frames plays from memory: the file is not sought
// and read again for every frame of every block, and what comes out is the
// file over and over.
TEST(FileBackend, AShortLoopingFilePlaysFromMemory) {
    if (readCalls() < 0) GTEST_SKIP() << "no read counts in /proc/self/io";
    for (const std::vector<int16_t>& frames : {std::vector<int16_t>{1000, -1000},
                                               std::vector<int16_t>{1000, -1000, 3000, -3000, 5000, -5000}}) {
        const std::string path = tempPath("short.wav");
        writeWavWithRate(path, 44100, frames);
        lv::setFileInputLoop(true);
        const lv::AudioBackend& b = lv::fileAudioBackend();
        void* s = b.openCapture(systemFormat, -1, path);
        lv::setFileInputLoop(false);
        ASSERT_NE(s, nullptr);
        std::vector<int16_t> block(2 * 1024);
        const long long before = readCalls();
        for (int n = 0; n < 4; ++n) {
            ASSERT_EQ(b.read(s, block.data(), 1024 * 4), 1024 * 4);
            for (size_t i = 0; i < block.size(); ++i)
                ASSERT_NEAR(block[i], frames[(n * block.size() + i) % frames.size()], 1) << "block " << n << ", sample " << i;
        }
        EXPECT_LT(readCalls() - before, 8) << "reads of the file for four blocks";
        b.close(s);
        std::remove(path.c_str());
    }
}

// What cannot be played is said before anything starts, with the reason.
TEST(FileBackend, CheckSaysWhyAFileCannotBePlayed) {
    const std::string good = tempPath("good.wav");
    writeWavWithRate(good, 48000, sine(48000, 441.0, 0.1, 0.5));
    const std::string empty = tempPath("empty.wav");
    writeWavWithRate(empty, 44100, {});
    const std::string text = tempPath("text.wav");
    FILE* f = std::fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a sound file at all\n", f);
    std::fclose(f);
    const std::string dir = tempPath("check.dir");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    struct Case {
        std::string path;
        const char* reason;   // a part of the message; null: playable
    };
    const Case cases[] = {
        {good, nullptr},
        {tempPath("missing.wav"), "No such file"},
        {dir, "not a regular file"},
        {"/dev/null", "not a regular file"},
        {text, "no sound file"},
        {empty, "no sound"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(lv::checkAudioFile(c.path, 44100, &error), c.reason == nullptr) << c.path;
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
        }
    }
    for (const std::string& p : {good, empty, text}) std::remove(p.c_str());
    rmdir(dir.c_str());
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
