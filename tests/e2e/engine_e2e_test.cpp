// The headless engine end to end: sound from a PulseAudio daemon of the
// test's own, serial frames on a pseudo-terminal, music, pauses, the
// background light, the effects, a sound server that dies and comes back,
// and the exit on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>

#include "e2e_support.h"
#include "tools/test_music.h"

namespace {

using namespace std::chrono_literals;
using e2e::Clock;
using e2e::Frame;
using Levels = std::array<int, 18>;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";

// Background light of the test's settings: colour 2 (slider 29 at 20) on
// channels 3, 9 and 15, brightness round(50 x 4.02 + 1) = 202.
constexpr int backgroundLevel = 202;

bool isBackground(const Levels& l) {
    for (int k = 0; k < 18; ++k) {
        const bool lit = k % 6 == 2;
        if (lit ? std::abs(l[k] - backgroundLevel) > 1 : l[k] != 0) return false;
    }
    return true;
}

// Every level line of the effect file (the effects play at full brightness).
std::vector<Levels> effectLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<Levels> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] < '0' || line[0] > '2') continue;
        Levels l{};
        for (int k = 0; k < 18; ++k)
            if (line.size() >= size_t(4 * k + 3)) l[k] = std::atoi(line.substr(4 * k, 3).c_str());
        for (int& v : l) v = std::min(v, 254);
        lines.push_back(l);
    }
    return lines;
}

enum Kind { music = 'M', background = 'B', effect = 'E', dark = 'Z' };

Kind classify(const Levels& l, const std::vector<Levels>& effects) {
    if (isBackground(l)) return background;
    for (const Levels& e : effects) {
        bool same = true;
        for (int k = 0; k < 18 && same; ++k) same = std::abs(e[k] - l[k]) <= 1;
        if (same) return effect;
    }
    for (int v : l)
        if (v != 0) return music;
    return dark;
}

// The stages a run of frames went through: runs of one kind shorter than
// `minimum` frames (changes between two level sets) are left out, dark
// frames too, and neighbouring runs of the same kind are joined.
struct Stage {
    Kind kind;
    size_t first, count;
};
std::vector<Stage> stages(const std::vector<Frame>& frames, const std::vector<Levels>& effects,
                          size_t minimum = 3) {
    std::vector<Stage> runs;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Kind k = classify(frames[i].levels, effects);
        if (!runs.empty() && runs.back().kind == k)
            ++runs.back().count;
        else
            runs.push_back({k, i, 1});
    }
    std::vector<Stage> out;
    for (const Stage& r : runs) {
        if (r.kind == dark || r.count < minimum) continue;
        if (!out.empty() && out.back().kind == r.kind)
            out.back().count = r.first + r.count - out.back().first;
        else
            out.push_back(r);
    }
    return out;
}

std::string describe(const std::vector<Stage>& s) {
    std::string d;
    for (const Stage& x : s) d += char(x.kind) + std::to_string(x.count) + " ";
    return d;
}

using e2e::readFile;

// Frames that arrive after `from`.
std::vector<Frame> since(const std::vector<Frame>& frames, Clock::time_point from) {
    std::vector<Frame> out;
    for (const Frame& f : frames)
        if (f.at >= from) out.push_back(f);
    return out;
}

using e2e::waitUntil;

TEST(HeadlessEngine, MusicPausesEffectsServerRestartAndExit) {
    e2e::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string dir = scratch.path();
    const std::string work = e2e::makeEngineFolders(dir);
    const std::string effectFile = LV_SOURCE_DIR "/Files/effect.sdu";
    const std::vector<Levels> effects = effectLines(effectFile);
    ASSERT_GT(effects.size(), 10u);

    // Music A, a short gap (the background light, no effects), music B, a
    // long silence (background, then effects), music C.
    const std::string song = dir + "/song.wav";
    ASSERT_TRUE(lv::media::writeMusic(song, {{3.0, true}, {1.2, false}, {2.0, true}, {5.5, false}, {3.0, true}}));
    const std::string tune = dir + "/tune.wav";
    ASSERT_TRUE(lv::media::writeMusic(tune, {{5.0, true}}));

    e2e::FrameCollector serial;
    ASSERT_FALSE(serial.slavePath().empty());
    std::ofstream(work + "/settings.ini") << e2e::quickPauseSettings(serial.slavePath());

    e2e::PulseDaemon pulse(dir + "/pulse");
    ASSERT_TRUE(pulse.start()) << readFile(dir + "/pulse/pulse.log");
    std::vector<std::string> env = pulse.clientEnv();
    env.push_back("XDG_RUNTIME_DIR=" + work);   // the single-instance lock lives here

    // The sources of the server, monitors included, the default marked.
    {
        e2e::Child list({lumivexor, "--list-sources"}, env, work, dir + "/sources.log");
        EXPECT_EQ(list.wait(10s), 0);
        const std::string sources = readFile(dir + "/sources.log");
        EXPECT_NE(sources.find("* lvsrc"), std::string::npos) << sources;
        EXPECT_NE(sources.find("  lvsink.monitor"), std::string::npos) << sources;
    }

    e2e::Child engine({lumivexor, "--headless", "--quiet"}, env, work, dir + "/engine.log");
    auto log = [&] { return "engine log:\n" + readFile(dir + "/engine.log"); };

    // Frames every 24 ms, well formed, with the tail byte 0.
    ASSERT_TRUE(waitUntil([&] { return serial.count() > 0; }, 15s)) << log();
    std::this_thread::sleep_for(1200ms);
    {
        const auto now = Clock::now();
        size_t inSecond = 0;
        for (const Frame& f : serial.frames())
            if (f.at > now - 1000ms) ++inSecond;
        EXPECT_GE(inSecond, 20u);
        EXPECT_LE(inSecond, 65u);
        EXPECT_EQ(serial.badFrames(), 0);
        for (const Frame& f : serial.frames()) ASSERT_EQ(f.tail, 0);
    }

    // A second copy ends at once, saying only that one is already running,
    // and leaves the first alone.
    {
        e2e::Child second({lumivexor, "--headless", "--quiet"}, env, work, dir + "/second.log");
        EXPECT_EQ(second.wait(10s), 0);
        const std::string said = readFile(dir + "/second.log");
        EXPECT_EQ(said.rfind("lumivexor: already running", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(engine.running());
    }

    // The idle sink gives digital silence once the first blocks arrive: the
    // background light, then the effects.
    ASSERT_TRUE(waitUntil([&] {
        auto f = serial.frames();
        return !f.empty() && classify(f.back().levels, effects) == effect;
    }, 20s)) << log();

    // The song.
    const auto songStart = Clock::now();
    ASSERT_EQ(e2e::run({"paplay", song}, pulse.clientEnv(), 40s), 0);
    std::this_thread::sleep_for(1s);
    {
        const std::vector<Frame> frames = since(serial.frames(), songStart);
        const std::vector<Stage> s = stages(frames, effects);
        RecordProperty("song_stages", describe(s));
        ASSERT_GE(s.size(), 6u) << describe(s);
        size_t m = 0;
        while (m < s.size() && s[m].kind != music) ++m;
        ASSERT_LE(m + 6, s.size()) << describe(s);
        const std::string expected = "MBMBEM";
        std::string got;
        for (size_t i = m; i < m + 6; ++i) got += char(s[i].kind);
        EXPECT_EQ(got, expected) << describe(s);
        // Music stages are long and their levels move.
        for (size_t i : {m, m + 2, m + 5}) {
            std::set<Levels> distinct;
            int peak = 0;
            for (size_t j = s[i].first; j < s[i].first + s[i].count; ++j) {
                distinct.insert(frames[j].levels);
                for (int v : frames[j].levels) peak = std::max(peak, v);
            }
            EXPECT_GE(s[i].count, 25u) << describe(s);
            EXPECT_GE(distinct.size(), 10u) << describe(s);
            EXPECT_GE(peak, 100);
        }
        EXPECT_GE(s[m + 1].count, 5u) << describe(s);
        EXPECT_GE(s[m + 4].count, 5u) << describe(s);
    }

    // The sound server dies and comes back on the same socket: the engine
    // reconnects by itself and follows the music again.
    pulse.kill();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(engine.running());
    ASSERT_TRUE(pulse.start()) << readFile(dir + "/pulse/pulse.log");
    ASSERT_TRUE(waitUntil([&] { return pulse.recordStreams() >= 1; }, 15s)) << log();
    const auto tuneStart = Clock::now();
    ASSERT_EQ(e2e::run({"paplay", tune}, pulse.clientEnv(), 40s), 0);
    {
        const std::vector<Frame> frames = since(serial.frames(), tuneStart);
        const std::vector<Stage> s = stages(frames, effects);
        RecordProperty("tune_stages", describe(s));
        size_t longest = 0;
        for (const Stage& x : s)
            if (x.kind == music) longest = std::max(longest, x.count);
        EXPECT_GE(longest, 50u) << describe(s);
    }

    // SIGTERM: the normal exit, code 0, a complete settings file.
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(15s), 0) << log();
    const std::string ini = readFile(work + "/settings.ini");
    EXPECT_EQ(ini.rfind("\xEF\xBB\xBF\r\nLanguage = English\r\n", 0), 0u) << ini;
    for (const std::string& key : std::vector<std::string>{"Cover = ", "Tips = ", "Autostart = ", "WindowX = ", "WindowHeight = ",
                                  "RSenabled = 1\r\n", "Connect = " + serial.slavePath() + "\r\n",
                                  "Effect = ", "Mode = 1\r\n", "KnobL = 100.000000\r\n",
                                  "KnobR = 100.000000\r\n", "USB5 = ", "U_5 = ", "Pos_x_23 = 10\r\n",
                                  "Pos_x_33 = ", "Pos_y_mode_0 = ", "Pos_y_mode_29 = ", "skinmark_numb = "})
        EXPECT_NE(ini.find("\n" + key), std::string::npos) << key << "\n" << ini;
    pulse.kill();
}

}  // namespace
