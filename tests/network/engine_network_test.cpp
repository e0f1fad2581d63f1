// The headless engine with network outputs on local ports: music from a
// PulseAudio daemon of the test's own, serial frames on a pseudo-terminal.
// The outputs follow what the serial frame carries (background light,
// effects, music), a delayed output runs 500 ms behind, faulty outputs hold
// up nothing, and the exit leaves everything dark with the sACN stream
// terminated.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "network/levels_map.h"
#include "tests/e2e/e2e_support.h"
#include "tests/network/udp_receiver.h"
#include "tools/test_music.h"

namespace {

using namespace std::chrono_literals;
using e2e::Clock;
using e2e::Frame;
using lv::net::test::Datagram;
using lv::net::test::UdpReceiver;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";

using e2e::waitUntil;

// The pixels 36 pixels show for a serial frame's levels.
std::vector<uint8_t> pixelsOf(const std::array<int, 18>& levels) {
    lv::net::Levels l{};
    for (int k = 0; k < 18; ++k) l[static_cast<size_t>(k)] = static_cast<uint8_t>(levels[static_cast<size_t>(k)]);
    std::vector<uint8_t> px(36 * 3);
    lv::net::pixelColours(l, 36, false, px.data());
    return px;
}

std::vector<uint8_t> ddpData(const Datagram& d) { return {d.bytes.begin() + 10, d.bytes.end()}; }
bool lit(const std::vector<uint8_t>& v) {
    return std::any_of(v.begin(), v.end(), [](uint8_t b) { return b != 0; });
}

TEST(EngineNetwork, OutputsFollowTheSerialFrameWithTheirDelays) {
    e2e::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string dir = scratch.path();
    const std::string work = e2e::makeEngineFolders(dir);
    const std::string song = dir + "/song.wav";
    ASSERT_TRUE(lv::media::writeMusic(song, {{4.0, true}}));

    e2e::FrameCollector serial;
    ASSERT_FALSE(serial.slavePath().empty());
    std::ofstream(work + "/settings.ini") << e2e::quickPauseSettings(serial.slavePath());
    UdpReceiver now, later, sacn;
    int refusing;
    {
        UdpReceiver probe;
        refusing = probe.port();
    }
    ASSERT_TRUE(now.ok() && later.ok() && sacn.ok());
    const std::string p = "127.0.0.1:";
    const std::vector<std::string> outputs{
        "ddp " + p + std::to_string(now.port()) + " pixels=36",
        "ddp " + p + std::to_string(later.port()) + " pixels=36 delay=500",
        "sacn " + p + std::to_string(sacn.port()) + " universe=1",
        "ddp no-such-controller.invalid pixels=18",
        "artnet " + p + std::to_string(refusing) + " universe=0",
        "ola universe=9",   // no olad here: said once, the rest runs on
    };

    e2e::PulseDaemon pulse(dir + "/pulse");
    ASSERT_TRUE(pulse.start()) << e2e::readFile(dir + "/pulse/pulse.log");
    std::vector<std::string> env = pulse.clientEnv();
    env.push_back("XDG_RUNTIME_DIR=" + work);
    std::vector<std::string> argv{lumivexor, "--headless", "--quiet"};
    for (const auto& o : outputs) {
        argv.push_back("--output");
        argv.push_back(o);
    }
    e2e::Child engine(argv, env, work, dir + "/engine.log");
    auto log = [&] { return "engine log:\n" + e2e::readFile(dir + "/engine.log"); };

    // The silence gives the background light, then the effects: both on the
    // strip as the serial frame has them.
    ASSERT_TRUE(waitUntil([&] { return serial.count() > 0; }, 15s)) << log();
    ASSERT_TRUE(waitUntil([&] { return later.count() > 0 && lit(ddpData(later.all().back())); }, 30s)) << log();
    ASSERT_TRUE(waitUntil([&] {
        std::set<std::vector<uint8_t>> seen;
        for (const auto& d : now.all()) seen.insert(ddpData(d));
        return seen.size() > 12;   // the background, then effect after effect line
    }, 30s)) << log();
    {
        // The background: runs 3, 9 and 15 (pixels 4, 5, 16, 17, 28, 29) in yellow.
        bool background = false;
        for (const auto& d : now.all()) {
            const auto px = ddpData(d);
            bool only = true;
            for (int i = 0; i < 36 && only; ++i) {
                const bool run = (i / 2) % 6 == 2;
                const uint8_t* c = px.data() + 3 * i;
                only = run ? (c[0] > 150 && c[0] == c[1] && c[2] == 0) : (c[0] == 0 && c[1] == 0 && c[2] == 0);
            }
            background = background || only;
        }
        EXPECT_TRUE(background) << "the background colour lights runs 3, 9 and 15";
    }

    // What lights is told: the port, and the three outputs that send.
    EXPECT_TRUE(waitUntil([&] { return e2e::readFile(dir + "/engine.log").find("lumivexor: ") != std::string::npos &&
                                       e2e::readFile(dir + "/engine.log").find("3 network outputs sending") !=
                                           std::string::npos; },
                          15s))
        << log();

    // Music.
    const auto songStart = Clock::now();
    ASSERT_EQ(e2e::run({"paplay", song}, pulse.clientEnv(), 40s), 0);
    std::this_thread::sleep_for(1s);

    // Frames keep their 24 ms while faulty outputs are about.
    {
        const auto t = Clock::now();
        size_t inSecond = 0;
        for (const Frame& f : serial.frames())
            if (f.at > t - 1000ms) ++inSecond;
        EXPECT_GE(inSecond, 20u);
        EXPECT_LE(inSecond, 65u);
        EXPECT_EQ(serial.badFrames(), 0);
    }
    // Nearly every level set the serial frame showed during the song is a
    // frame of both strips (the serial tick samples every 24 ms; the network
    // gets every set).
    std::map<std::vector<uint8_t>, Clock::time_point> firstNow, firstLater;
    for (const auto& d : now.all()) firstNow.emplace(ddpData(d), d.at);
    for (const auto& d : later.all()) firstLater.emplace(ddpData(d), d.at);
    size_t songFrames = 0, onNow = 0, onLater = 0;
    for (const Frame& f : serial.frames()) {
        if (f.at < songStart) continue;
        const auto px = pixelsOf(f.levels);
        ++songFrames;
        onNow += firstNow.count(px);
        onLater += firstLater.count(px);
    }
    ASSERT_GT(songFrames, 100u);
    EXPECT_GE(onNow * 10, songFrames * 9) << onNow << " of " << songFrames;
    EXPECT_GE(onLater * 10, songFrames * 9) << onLater << " of " << songFrames;

    // The delayed strip shows each set 500 ms after the other (the middle of
    // all the pairs: the odd late wake-up under load does not count).
    std::vector<long> shifts;
    for (const auto& [px, at] : firstNow)
        if (auto it = firstLater.find(px); it != firstLater.end() && at > songStart)
            shifts.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(it->second - at).count());
    ASSERT_GT(shifts.size(), 50u);
    std::nth_element(shifts.begin(), shifts.begin() + static_cast<long>(shifts.size() / 2), shifts.end());
    const long median = shifts[shifts.size() / 2];
    RecordProperty("delay_median_ms", static_cast<int>(median));
    EXPECT_GE(median, 500 - 23);
    EXPECT_LE(median, 500 + 23);

    // sACN dimmers carried the same sets.
    EXPECT_GT(sacn.count(), 100u);

    // The exit: all dark, then the sACN stream terminated three times.
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(15s), 0) << log();
    const auto n = now.all();
    const auto l = later.all();
    ASSERT_FALSE(n.empty());
    EXPECT_FALSE(lit(ddpData(n.back())));
    EXPECT_FALSE(lit(ddpData(l.back()))) << "the delayed strip goes dark at once too";
    const auto s = sacn.all();
    ASSERT_GE(s.size(), 4u);
    for (size_t i = s.size() - 4; i < s.size(); ++i) {
        EXPECT_FALSE(lit({s[i].bytes.begin() + 126, s[i].bytes.end()}));
        EXPECT_EQ(s[i].bytes[112], i == s.size() - 4 ? 0 : 0x40) << i;
    }

    // Faults said once each, on stderr; the outputs kept in the settings.
    const std::string said = e2e::readFile(dir + "/engine.log");
    auto times = [&](const std::string& what) {
        size_t count = 0;
        for (size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(times("cannot resolve 'no-such-controller.invalid'"), 1u) << said;
    EXPECT_EQ(times("Output5 (artnet 127.0.0.1:" + std::to_string(refusing) + " universe 0): unreachable"), 1u) << said;
    EXPECT_EQ(times("Output6 (ola universe 9): olad not running"), 1u) << said;
    const std::string ini = e2e::readFile(work + "/settings.ini");
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_NE(ini.find("\r\nOutput" + std::to_string(i + 1) + " = " + outputs[i] + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nSacnCid = "), std::string::npos) << ini;
    pulse.kill();
}

}  // namespace

namespace {

// The sACN source id is in settings.ini from the first packet on: a killed
// engine comes back as the same source to every receiver.
TEST(EngineNetwork, SacnSourceIdOutlivesAKill) {
    e2e::ScratchDir scratch;
    const std::string work = scratch.path();
    const std::string song = work + "/song.wav";
    ASSERT_TRUE(lv::media::writeMusic(song, {{2.0, true}}));
    UdpReceiver sacn;
    {
        std::ofstream ini(work + "/settings.ini");
        ini << "Language = English\r\nRSenabled = 0\r\nOutput1 = sacn 127.0.0.1:" << sacn.port() << " universe=1\r\n";
    }
    auto cidOf = [](const Datagram& d) {
        static const char hex[] = "0123456789abcdef";
        std::string s;
        for (size_t i = 22; i < 38; ++i) {
            s += hex[d.bytes[i] >> 4];
            s += hex[d.bytes[i] & 15];
        }
        return s;
    };
    for (int run = 0; run < 2; ++run) {
        const size_t before = sacn.count();
        e2e::Child engine({lumivexor, "--headless", "--quiet", "--input", song, "--loop"},
                          {"XDG_RUNTIME_DIR=" + work}, work, work + "/engine.log");
        ASSERT_TRUE(waitUntil([&] { return sacn.count() > before; }, 30s)) << e2e::readFile(work + "/engine.log");
        engine.signal(SIGKILL);
        engine.wait(10s);
        const std::string cid = cidOf(sacn.all()[before]);
        EXPECT_NE(e2e::readFile(work + "/settings.ini").find("\r\nSacnCid = " + cid + "\r\n"), std::string::npos)
            << "run " << run << ": " << cid << "\n" << e2e::readFile(work + "/settings.ini");
    }
    EXPECT_EQ(cidOf(sacn.all().front()), cidOf(sacn.all().back())) << "the same source after the kill";
}

}  // namespace
