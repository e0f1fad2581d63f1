// "lumivexor analyse": the offline analysis of audio files, run as the real
// program on WAV files written here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tools/test_music.h"

namespace {

namespace fs = std::filesystem;

// What one run left behind: the exit code (128 plus the signal when the process was killed) and
// everything written to stdout and stderr.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each output line becomes its whitespace-separated numbers. Reading a line stops at its first
// field that is not a number, and an empty line still counts as a line.
std::vector<std::vector<long>> parseLines(const std::string& out) {
    std::vector<std::vector<long>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<long> v;
        for (long x; fields >> x;) v.push_back(x);
        lines.push_back(v);
    }
    return lines;
}

class AnalyseCommand : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, hence the writable buffer; each test
        // gets its own directory, and TearDown removes it whole.
        std::string tmpl = (fs::temp_directory_path() / "lv-analyse-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes a 16-bit WAV whose sample (frame, channel) is sample(frame, channel).
    fs::path wav(const std::string& name, int rate, int channels, int frames,
                 const std::function<int16_t(int, int)>& sample) {
        const fs::path p = dir / name;
        std::vector<short> data(static_cast<size_t>(frames) * channels);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) data[static_cast<size_t>(i) * channels + c] = sample(i, c);
        EXPECT_TRUE(lv::media::writePcm16(p.string(), rate, channels, data)) << p;
        return p;
    }

    Outcome analyse(const std::string& args) {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        // Killed after a minute should it ever block (it must not).
        const std::string cmd = "timeout -s KILL 60 " + std::string(LV_BINARY_DIR) + "/app/lumivexor analyse " + args + " >" +
                                out.string() + " 2>" + err.string();
        const int status = std::system(cmd.c_str());
        Outcome r;
        // A normal exit gives its own status; a death by signal is mapped the way a shell maps it,
        // so SIGKILL reads 137.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
};

// A sine at frequency index 100 (entry 101, band 14 of 18) for `frames`
// frames, then silence.
int16_t toneThenSilence(int frame, int frames) {
    // 100 cycles per 1024 frames puts the tone on a single frequency entry, and the amplitude of
    // 20000 stays within 16 bits.
    return frame < frames ? int16_t(std::lround(20000 * std::sin(2 * std::numbers::pi * 100 * frame / 1024))) : 0;
}

TEST_F(AnalyseCommand, OneLinePerCompleteBlockFromStartUp) {
    // 2 blocks of tone, then silence, 62.5 blocks in all.
    const int frames = 62 * 1024 + 512;
    const auto file = wav("stereo.wav", 44100, 2, frames, [](int i, int) { return toneThenSilence(i, 2048); });
    const Outcome r = analyse(file.string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto lines = parseLines(r.out);
    ASSERT_EQ(lines.size(), 62u) << "the partial block is dropped";
    EXPECT_EQ(r.out.back(), '\n');
    for (size_t n = 0; n < lines.size(); ++n) {
        // Each line holds the block number, two flags, then 18 channel levels: 21 numbers in all.
        ASSERT_EQ(lines[n].size(), 21u) << "line " << n + 1;
        EXPECT_EQ(lines[n][0], long(n + 1));
        for (size_t k = 3; k < 21; ++k) EXPECT_TRUE(lines[n][k] >= 0 && lines[n][k] <= 254);
    }
    // Default mode 1 shows band 14 reversed, at channel 4.
    EXPECT_GT(lines[0][3 + 3], 0);
    // Quiet from block 3: background from the 12th quiet block (block 14),
    // effects from the 53rd (block 55).
    for (size_t n = 0; n < lines.size(); ++n) {
        const long block = long(n + 1);
        EXPECT_EQ(lines[n][1], block >= 14 ? 1 : 0) << "bg, block " << block;
        EXPECT_EQ(lines[n][2], block >= 55 ? 1 : 0) << "fx, block " << block;
    }
}

TEST_F(AnalyseCommand, MonoFeedsBothChannelsAndExtraChannelsAreIgnored) {
    const int frames = 5 * 1024;
    // A length of 1 << 30 frames keeps the tone on for the whole file.
    auto tone = [](int i, int) { return toneThenSilence(i, 1 << 30); };
    const auto stereo = wav("stereo.wav", 44100, 2, frames, tone);
    const auto mono = wav("mono.wav", 44100, 1, frames, tone);
    // Channels 2 and 3 carry a loud falling ramp (30000 down to 24881 over 5120 frames). The
    // output must still match the stereo run, so only the first two channels may be read.
    const auto quad = wav("quad.wav", 44100, 4, frames, [&](int i, int c) { return c < 2 ? tone(i, c) : int16_t(30000 - i % 60000); });
    const Outcome s = analyse(stereo.string()), m = analyse(mono.string()), q = analyse(quad.string());
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(parseLines(s.out).size(), 5u);
    EXPECT_EQ(m.code, 0);
    // The mono output must equal stereo output that has the same tone in both channels.
    EXPECT_EQ(m.out, s.out);
    EXPECT_EQ(q.code, 0);
    EXPECT_EQ(q.out, s.out);
}

TEST_F(AnalyseCommand, SettingsFileChoosesTheMode) {
    const auto file = wav("tone.wav", 44100, 2, 2048, [](int i, int) { return toneThenSilence(i, 4096); });
    const fs::path settings = dir / "settings.ini";
    // The settings file has a byte-order mark and a CRLF ending, and it must still be read as Mode
    // = 0.
    std::ofstream(settings) << "\xEF\xBB\xBFMode = 0\r\n";
    const Outcome r = analyse(file.string() + " --settings " + settings.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = parseLines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(lines[0][3 + 14], 0) << "mode 0: band 14 at channel 15";
    EXPECT_EQ(lines[0][3 + 3], 0);
    // After the run, there must be no temporary file and no change to the settings file.
    EXPECT_FALSE(fs::exists(dir / "settings.ini.tmp"));
    EXPECT_EQ(slurp(settings), "\xEF\xBB\xBFMode = 0\r\n") << "settings are never written";
}

TEST_F(AnalyseCommand, RefusesWhatItCannotAnalyse) {
    const auto wrongRate = wav("48k.wav", 48000, 2, 4096, [](int, int) { return int16_t(0); });
    const auto good = wav("good.wav", 44100, 2, 1024, [](int, int) { return int16_t(0); });
    std::ofstream(dir / "junk.wav") << "not a sound file";
    // A FIFO and a directory, both named .wav, check that the command tests the file type instead
    // of opening whatever the path names.
    ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.wav");
    struct Case {
        std::string args;
        int code;
        const char* mention;
    };
    // Exit code 2 is for usage errors and an unsupported sample rate, and 1 is for files that
    // cannot be read. Every case must also name its cause on stderr and print nothing on stdout.
    const Case cases[] = {
        {wrongRate.string(), 2, "48000"},
        {(dir / "missing.wav").string(), 1, "missing.wav"},
        {(dir / "junk.wav").string(), 1, "junk.wav"},
        {good.string() + " --settings " + (dir / "none.ini").string(), 1, "none.ini"},
        {"", 2, "usage"},
        {good.string() + " --settings", 2, "--settings"},
        {good.string() + " --bogus", 2, "--bogus"},
        // Never waits for a writer: only a regular file is opened.
        {(dir / "fifo.wav").string(), 1, "fifo.wav': it is not a regular file"},
        {(dir / "folder.wav").string(), 1, "folder.wav': it is not a regular file"},
        // Outside text reaches the terminal without its control characters.
        {good.string() + " '--x\x1b[2J'", 2, "unknown option '--x?[2J'"},
    };
    for (const Case& c : cases) {
        const Outcome r = analyse(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.args << ": " << r.err;
    }
}

}  // namespace
