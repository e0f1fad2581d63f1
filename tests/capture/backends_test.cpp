// The file and standard-input back ends, driven directly through their
// function tables: exact samples, format conversion, silence after the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/audio_backend.h"
#include "analysis/capture.h"
#include "tools/test_music.h"

namespace {

const lv::AudioFormat systemFormat{44100, 16, 2, 1024};

std::string tempPath(const char* name) {
    std::string dir = ::testing::TempDir();
    return dir + "/" + std::to_string(getpid()) + "_" + name;
}

void writeWav(const std::string& path, int rate, int channels, const std::vector<short>& samples) {
    ASSERT_TRUE(lv::media::writePcm16(path, rate, channels, samples)) << path;
}

// Reads `bytes` through the back end in reads of at most `chunk` bytes.
std::vector<short> readAll(const lv::AudioBackend& b, void* s, int bytes, int chunk = 4096) {
    std::vector<short> out(bytes / 2);
    auto* p = reinterpret_cast<char*>(out.data());
    int got = 0;
    int idle = 0;
    while (got < bytes && idle < 100) {
        const int n = b.read(s, p + got, std::min(chunk, bytes - got));
        if (n < 0) break;
        idle = n == 0 ? idle + 1 : 0;
        got += n;
    }
    out.resize(got / 2);
    return out;
}

TEST(FileBackend, SamplesPassExactlyThenSilence) {
    const std::string path = tempPath("exact.wav");
    std::vector<short> samples;
    for (int i = 0; i < 3000; ++i) {
        samples.push_back(static_cast<short>(i * 11 - 16000));
        samples.push_back(static_cast<short>(i % 2 ? -32768 : 32767));
    }
    writeWav(path, 44100, 2, samples);
    const lv::AudioBackend& b = lv::fileAudioBackend();
    void* s = b.openCapture(systemFormat, -1, path);
    ASSERT_NE(s, nullptr);
    // Odd read sizes in whole frames; 1000 frames of silence follow the end.
    std::vector<short> got = readAll(b, s, (3000 + 1000) * 4, 1236);
    b.close(s);
    ASSERT_EQ(got.size(), 8000u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + 6000, got.end(), [](short v) { return v == 0; }));
    std::remove(path.c_str());
}

TEST(FileBackend, MonoAtAnotherRateIsConverted) {
    const std::string path = tempPath("mono22050.wav");
    writeWav(path, 22050, 1, std::vector<short>(2205, 1234));   // 0.1 s
    const lv::AudioBackend& b = lv::fileAudioBackend();
    void* s = b.openCapture(systemFormat, -1, path);
    ASSERT_NE(s, nullptr);
    std::vector<short> got = readAll(b, s, 4400 * 4);
    b.close(s);
    ASSERT_EQ(got.size(), 8800u);
    // Both channels carry the constant, once the converter's filter has
    // settled from the file's sudden start, until it rings out at the end.
    for (size_t i = 0; i < 8800; i += 2) ASSERT_EQ(got[i], got[i + 1]) << i;
    for (size_t i = 2 * 100; i < 2 * 4300; ++i) ASSERT_NEAR(got[i], 1234, 12) << i;
    std::remove(path.c_str());
}

TEST(FileBackend, MissingOrBrokenFileFailsToStart) {
    const std::string broken = tempPath("broken.wav");
    FILE* f = std::fopen(broken.c_str(), "wb");
    std::fputs("RIFF not really", f);
    std::fclose(f);
    const lv::AudioBackend& b = lv::fileAudioBackend();
    EXPECT_EQ(b.openCapture(systemFormat, -1, tempPath("missing.wav")), nullptr);
    EXPECT_EQ(b.openCapture(systemFormat, -1, broken), nullptr);

    ASSERT_EQ(lv::setupAudioFormat(2, 10, 44100, 16, 2), 0);
    lv::useAudioBackend(b, broken);
    EXPECT_EQ(lv::startAudio(2, 0, [](const void*, int) { return 0; }), lv::audioOpenFailed);
    EXPECT_EQ(lv::captureState.load(), 0);
    std::remove(broken.c_str());
}

// Standard input: raw bytes as they come (any split), then silence after
// the writer closes.
TEST(StdinBackend, RawStreamThenSilence) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int savedStdin = dup(STDIN_FILENO);
    ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    close(fds[0]);

    std::vector<short> samples(2 * 1500);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>(i * 7 - 9000);
    const lv::AudioBackend& b = lv::stdinAudioBackend();
    EXPECT_EQ(b.openCapture(lv::AudioFormat{48000, 16, 2, 1024}, -1, {}), nullptr);
    void* s = b.openCapture(systemFormat, -1, {});
    ASSERT_NE(s, nullptr);
    // 6000 bytes written in two uneven pieces, then the end.
    const char* p = reinterpret_cast<const char*>(samples.data());
    ASSERT_EQ(write(fds[1], p, 2501), 2501);
    ASSERT_EQ(write(fds[1], p + 2501, 3499), 3499);
    close(fds[1]);
    std::vector<short> got = readAll(b, s, 6000 + 4096, 4096);
    b.close(s);
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    ASSERT_EQ(got.size(), (6000u + 4096u) / 2);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + 3000, got.end(), [](short v) { return v == 0; }));
}

}  // namespace
