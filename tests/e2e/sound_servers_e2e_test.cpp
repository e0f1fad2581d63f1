// The headless engine against real desktop sound servers, PulseAudio and
// PipeWire, each with a microphone as the default source: what a first
// start captures, "monitor", a named source that comes late, goes and comes
// back, a server that is killed, one that hangs, PipeWire without its
// session manager, and the stream's format and fragment size.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>

#include "sound_server.h"
#include "tools/test_music.h"

namespace {

using namespace std::chrono_literals;
using e2e::Clock;
using e2e::Frame;
using e2e::ServerKind;
using e2e::waitUntil;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

int brightest(const Frame& f) { return *std::max_element(f.levels.begin(), f.levels.end()); }

// The background light of quickPauseSettings: channels 3, 9 and 15 lit alike,
// the others dark.
bool background(const Frame& f) {
    for (int k = 0; k < 18; ++k)
        if ((k % 6 == 2) != (f.levels[k] > 0)) return false;
    return f.levels[2] > 0 && f.levels[2] == f.levels[8] && f.levels[8] == f.levels[14];
}

class SoundServers : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        work = e2e::makeEngineFolders(dir());
        ASSERT_FALSE(serial.slavePath().empty());
        std::ofstream(work + "/settings.ini") << e2e::quickPauseSettings(serial.slavePath());
        ASSERT_TRUE(lv::media::writeMusic(dir() + "/song.wav", {{30.0, true}}));
        ASSERT_TRUE(server.start()) << server.why();
    }
    const std::string& dir() const { return scratch.path(); }
    std::vector<std::string> env() const {
        std::vector<std::string> e = server.clientEnv();
        e.push_back("XDG_RUNTIME_DIR=" + work);   // the single-instance lock lives here
        return e;
    }
    void startEngine(const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{lumivexor, "--headless", "--quiet"};
        argv.insert(argv.end(), options.begin(), options.end());
        engine = e2e::Child(argv, env(), work, dir() + "/engine.log");
    }
    std::string log() const { return e2e::readFile(dir() + "/engine.log"); }
    bool logSays(const std::string& text, size_t times = 1) const {
        return waitUntil([&] { return count(log(), text) >= times; }, 20s);
    }
    bool recordsFrom(const std::string& source) const {
        return waitUntil([&] {
            const auto s = server.recordSources();
            return s.size() == 1 && s[0] == source;
        }, 15s);
    }
    std::string streams() const { return "record streams: " + ::testing::PrintToString(server.recordSources()); }
    void play() { player = e2e::Child({"paplay", dir() + "/song.wav"}, server.clientEnv(), dir(), {}); }
    // A frame of music (a bright one) arrives after `from` within `limit`.
    bool musicAfter(Clock::time_point from, std::chrono::milliseconds limit) const {
        return waitUntil([&] {
            for (const Frame& f : serial.frames())
                if (f.at > from && brightest(f) >= 150 && !background(f)) return true;
            return false;
        }, limit);
    }
    // The background light shows after `from` within `limit`: the lights
    // fell from the music and the pause rules took over.
    bool pauseAfter(Clock::time_point from, std::chrono::milliseconds limit) const {
        return waitUntil([&] {
            for (const Frame& f : serial.frames())
                if (f.at > from && background(f)) return true;
            return false;
        }, limit);
    }

    e2e::ScratchDir scratch;
    std::string work;
    e2e::FrameCollector serial;
    e2e::SoundServer server{GetParam(), scratch.path() + "/server"};
    e2e::Child engine, player;
};

// A first start (no "Source" saved) captures what the computer plays, not
// the microphone; so does --source monitor, which follows a change of the
// default output.
TEST_P(SoundServers, FirstStartAndMonitorCaptureTheDefaultOutputAndFollowIt) {
    startEngine();
    EXPECT_TRUE(logSays("capturing what LvSink plays (lvsink.monitor)")) << log();
    EXPECT_TRUE(recordsFrom("lvsink.monitor")) << streams();
    play();
    EXPECT_TRUE(musicAfter(Clock::now() - 1s, 15s)) << log();
    player = e2e::Child();
    engine.signal(SIGTERM);
    ASSERT_EQ(engine.wait(15s), 0) << log();
    EXPECT_EQ(e2e::readFile(work + "/settings.ini").find("Source ="), std::string::npos);

    startEngine({"--source", "monitor"});
    EXPECT_TRUE(logSays("capturing what LvSink plays (lvsink.monitor)", 2)) << log();
    EXPECT_TRUE(recordsFrom("lvsink.monitor")) << streams();
    ASSERT_FALSE(server.pactl({"load-module", "module-null-sink", "sink_name=other",
                               "sink_properties=device.description=Other"}).empty());
    server.pactl({"set-default-sink", "other"});
    EXPECT_TRUE(logSays("capturing what Other plays (other.monitor)")) << log();
    EXPECT_TRUE(recordsFrom("other.monitor")) << streams();

    // "default" is the default source: the microphone.
    engine.signal(SIGTERM);
    ASSERT_EQ(engine.wait(15s), 0) << log();
    startEngine({"--source", "default"});
    EXPECT_TRUE(logSays("capturing from the default source, mic")) << log();
    EXPECT_TRUE(recordsFrom("mic")) << streams();
}

// A named source is that source or nothing: missing, it is said once and
// waited for; it comes; it goes (said once, no other source taken); it
// comes back and is taken again.
TEST_P(SoundServers, ANamedSourceIsThatSourceOrNothing) {
    startEngine({"--source", "lvlate"});
    EXPECT_TRUE(logSays("there is no sound source 'lvlate'")) << log();
    EXPECT_TRUE(server.recordSources().empty()) << streams();
    std::this_thread::sleep_for(4500ms);   // two more tries
    EXPECT_EQ(count(log(), "there is no sound source 'lvlate'"), 1u) << log();
    EXPECT_TRUE(server.recordSources().empty()) << streams();

    std::string module = server.addSource("lvlate");
    ASSERT_FALSE(module.empty());
    EXPECT_TRUE(logSays("capturing from lvlate")) << log();
    EXPECT_TRUE(recordsFrom("lvlate")) << streams();

    server.pactl({"unload-module", module});
    EXPECT_TRUE(logSays("the sound source 'lvlate' went away; waiting for it to come back")) << log();
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(server.recordSources().empty()) << streams();
    EXPECT_EQ(count(log(), "lvlate"), 3u) << log();

    ASSERT_FALSE(server.addSource("lvlate").empty());
    EXPECT_TRUE(logSays("capturing from lvlate", 2)) << log();
    EXPECT_TRUE(recordsFrom("lvlate")) << streams();
}

// The lights never hold the last music frame while no sound comes: a hung
// server (stopped for 5 s) and a killed one give the pause (said once
// each), and the music is followed again when the server is back.
TEST_P(SoundServers, AHungOrKilledServerGivesThePauseNotFrozenLights) {
    startEngine({"--source", "monitor"});
    ASSERT_TRUE(recordsFrom("lvsink.monitor")) << streams();
    play();
    ASSERT_TRUE(musicAfter(Clock::now(), 15s)) << log();

    const auto frozen = Clock::now();
    server.freeze(true);
    const bool paused = pauseAfter(frozen, 4500ms);
    const bool said = logSays("the sound server does not answer");
    std::this_thread::sleep_for(5s - (Clock::now() - frozen));
    const auto thawed = Clock::now();
    server.freeze(false);
    EXPECT_TRUE(paused) << "the lights held the music while the server hung\n" << log();
    EXPECT_TRUE(said) << log();
    EXPECT_TRUE(musicAfter(thawed, 5s)) << log();
    EXPECT_EQ(count(log(), "does not answer"), 1u) << log();

    const auto killed = Clock::now();
    server.kill();
    EXPECT_TRUE(pauseAfter(killed + 200ms, 5s)) << "the lights held the music while the server was gone\n" << log();
    ASSERT_TRUE(server.start()) << server.why();
    EXPECT_TRUE(recordsFrom("lvsink.monitor")) << streams();
    play();
    EXPECT_TRUE(musicAfter(Clock::now(), 15s)) << log();
    EXPECT_LE(count(log(), "cannot reach the sound server"), 1u) << log();
    EXPECT_EQ(count(log(), "does not answer"), 1u) << log();
}

// The stream is asked for at the analysis's rate, in quarter-block fragments
// (PipeWire shows both; by default it would run at 48 kHz in 1024-frame
// steps, which delays and unevens the blocks).
TEST_P(SoundServers, TheStreamRunsAt44100InQuarterBlockFragments) {
    startEngine({"--source", "lvsink.monitor"});
    ASSERT_TRUE(recordsFrom("lvsink.monitor")) << streams();
    const std::string s = server.recordStreams();
    EXPECT_NE(s.find("Sample Specification: s16le 2ch 44100Hz"), std::string::npos) << s;
    if (GetParam() == ServerKind::pipewire) {   // PulseAudio does not list a stream's fragment size
        EXPECT_NE(s.find("node.latency = \"256/44100\""), std::string::npos) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServers, ::testing::Values(ServerKind::pulseaudio, ServerKind::pipewire),
                         [](const auto& info) {
                             return std::string(info.param == ServerKind::pulseaudio ? "PulseAudio" : "PipeWire");
                         });

// PipeWire without WirePlumber takes connections but never starts a stream:
// said once, and the lights show the pause rather than nothing at all.
TEST(PipeWireWithoutSessionManager, IsSaidOnceAndTheLightsPause) {
    e2e::ScratchDir scratch;
    const std::string work = e2e::makeEngineFolders(scratch.path());
    e2e::FrameCollector serial;
    std::ofstream(work + "/settings.ini") << e2e::quickPauseSettings(serial.slavePath());
    e2e::SoundServer server(ServerKind::pipewire, scratch.path() + "/server");
    ASSERT_TRUE(server.start(true)) << server.why();
    std::vector<std::string> env = server.clientEnv();
    env.push_back("XDG_RUNTIME_DIR=" + work);
    const std::string logFile = scratch.path() + "/engine.log";
    e2e::Child engine({lumivexor, "--headless", "--quiet", "--source", "lvsink.monitor"}, env, work, logFile);
    const auto start = Clock::now();
    EXPECT_TRUE(waitUntil([&] { return count(e2e::readFile(logFile), "is WirePlumber running?") >= 1; }, 20s))
        << e2e::readFile(logFile);
    EXPECT_TRUE(waitUntil([&] {
        for (const Frame& f : serial.frames())
            if (f.at > start && background(f)) return true;
        return false;
    }, 10s)) << e2e::readFile(logFile);
    std::this_thread::sleep_for(4500ms);
    EXPECT_EQ(count(e2e::readFile(logFile), "is WirePlumber running?"), 1u) << e2e::readFile(logFile);
}

}  // namespace
