// OLA as the independent receiver: our sACN and Art-Net packets sent to
// 127.0.0.1 land in olad's patched universes with exactly the expected
// slots, and our OLA output's universe reads back the same; olad stopped and
// started again mid-run, the OLA output comes back by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "app/hooks.h"
#include "app/language.h"
#include "app/state.h"
#include "network/levels_map.h"
#include "network/ola_link.h"
#include "network/network.h"
#include "network/output_line.h"
#include "tests/e2e/e2e_support.h"
#include "tests/network/ola_daemon.h"
#include "tests/network/told.h"
#include "tools/test_music.h"

#include <signal.h>

#include <algorithm>
#include <functional>

namespace lv::net {
namespace {

using namespace std::chrono_literals;

// This program runs from the tests' folder, not beside the OLA module.
const bool moduleFound = (setOlaModulePath(LV_OLA_MODULE), true);
using Clock = std::chrono::steady_clock;

void useOutputs(const std::vector<std::string>& lines) {
    for (int i = 0; i < networkOutputSlots; ++i)
        networkOutputLines[static_cast<size_t>(i)].set(i < static_cast<int>(lines.size()) ? lines[i] : "");
    networkOutputsChanged();
}

bool waitState(int slot, const std::string& prefix, std::chrono::milliseconds limit = 30s) {
    const auto end = Clock::now() + limit;
    for (;;) {
        for (const auto& s : networkOutputStatus())
            if (s.slot == slot && s.state.rfind(prefix, 0) == 0) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// What the universe must hold: the slots the line maps the levels to.
std::vector<uint8_t> expected(const std::string& line, const Levels& levels, int index) {
    OutputSpec spec;
    EXPECT_TRUE(parseOutputLine(line, &spec, nullptr)) << line;
    uint8_t slots[512];
    const int count = universeSlots(spec, levels, index, slots);
    return std::vector<uint8_t>(slots, slots + count);
}

// Waits until olad's universe starts with `want` and holds nothing lit after
// it (Art-Net pads to an even length); the last fetch in *got.
bool waitUniverse(test::OlaDaemon& ola, unsigned universe, const std::vector<uint8_t>& want,
                  std::vector<uint8_t>* got, std::chrono::milliseconds limit = 30s) {
    const auto end = Clock::now() + limit;
    for (;;) {
        if (ola.fetch(universe, got) && got->size() >= want.size() && std::equal(want.begin(), want.end(), got->begin())) {
            bool rest = true;
            for (size_t i = want.size(); i < got->size(); ++i) rest = rest && (*got)[i] == 0;
            if (rest) return true;
        }
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(50ms);
    }
}

void offer(const Levels& l) {
    int32_t levels[19] = {};
    for (int k = 0; k < 18; ++k) levels[k] = l[static_cast<size_t>(k)];
    offerLevels(levels, false);
    levelSetsDone();
}

class OlaReceiver : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = ola.unavailable(); !why.empty()) GTEST_SKIP() << why;
        // The states are worded in the user's language: English here.
        applyLanguageTexts(readLanguageFile(std::string(LV_SOURCE_DIR) + "/Files/Language/English.lng"));
        hooks.outputStateChanged = test::recordTold;
        startNetworkOutputs();
    }
    test::OlaDaemon ola;
};

TEST_F(OlaReceiver, SacnArtNetAndOlaOutputsArriveSlotForSlot) {
    ASSERT_TRUE(ola.start()) << "olad did not start; its log is in " << ola.dir();
    ASSERT_TRUE(ola.patch("E1.31", 0, true, 1));
    ASSERT_TRUE(ola.patch("E1.31", 1, true, 2));
    ASSERT_TRUE(ola.patch("E1.31", 2, true, 3));
    ASSERT_TRUE(ola.patch("ArtNet", 0, true, 4));
    ASSERT_TRUE(ola.patch("Dummy", 0, false, 5));
    const std::vector<std::string> lines{
        "sacn 127.0.0.1 universe=1 start=5",                    // dimmers
        "sacn 127.0.0.1 universe=2 mode=pixels pixels=200",     // pixels over universes 2 and 3
        "artnet 127.0.0.1 universe=4 mode=rgb start=3",         // port address 4
        "ola universe=5 mode=rgb start=100",
    };
    useOutputs(lines);
    for (int slot = 1; slot <= 4; ++slot) ASSERT_TRUE(waitState(slot, "sending")) << slot;

    for (const int round : {0, 1}) {   // a second set replaces the first everywhere
        Levels l{};
        for (int k = 0; k < 18; ++k) l[static_cast<size_t>(k)] = static_cast<uint8_t>(round ? 254 - 13 * k : 14 * k + 3);
        offer(l);
        std::vector<uint8_t> got;
        struct Want {
            unsigned universe;
            std::vector<uint8_t> slots;
        };
        const Want wants[] = {
            {1, expected(lines[0], l, 0)}, {2, expected(lines[1], l, 0)}, {3, expected(lines[1], l, 1)},
            {4, expected(lines[2], l, 0)}, {5, expected(lines[3], l, 0)},
        };
        for (const auto& w : wants) {
            SCOPED_TRACE("universe " + std::to_string(w.universe) + ", round " + std::to_string(round));
            EXPECT_TRUE(waitUniverse(ola, w.universe, w.slots, &got))
                << "olad holds " << ::testing::PrintToString(got) << "\nwanted " << ::testing::PrintToString(w.slots);
        }
    }
    // A look at the numbers themselves (not only our own mapping): channel 1
    // as dimmer slot 5; the last pixel of 200 is channel 18's magenta.
    std::vector<uint8_t> got;
    ASSERT_TRUE(ola.fetch(1, &got));
    ASSERT_GE(got.size(), 22u);
    EXPECT_EQ(got[4], 255);   // 254 -> 255
    EXPECT_EQ(got[3], 0);
    ASSERT_TRUE(ola.fetch(3, &got));
    ASSERT_EQ(got.size(), 90u);   // pixels 170..199
    EXPECT_EQ(got[87], (255 * (254 - 13 * 17) + 127) / 254);
    EXPECT_EQ(got[88], 0);
    EXPECT_EQ(got[89], got[87]);
}

TEST_F(OlaReceiver, OutputWaitsForOladAndComesBackAfterARestart) {
    useOutputs({"ola universe=7"});
    ASSERT_TRUE(waitState(1, "olad not running"));
    {
        bool hint = false;
        for (const auto& t : test::toldSoFar()) hint = hint || t.find("sudo systemctl start olad") != std::string::npos;
        EXPECT_TRUE(hint) << "how to start it is said";
    }
    ASSERT_TRUE(ola.start());
    ASSERT_TRUE(ola.patch("Dummy", 0, false, 7));
    Levels l{};
    l[0] = 100;
    l[17] = 254;
    offer(l);
    ASSERT_TRUE(waitState(1, "sending"));
    std::vector<uint8_t> got;
    EXPECT_TRUE(waitUniverse(ola, 7, expected("ola universe=7", l, 0), &got)) << ::testing::PrintToString(got);

    ola.stop();
    offer(l);   // the keep-alive finds out too, within a second or two
    ASSERT_TRUE(waitState(1, "olad not running"));
    ASSERT_TRUE(ola.start());
    ASSERT_TRUE(ola.patch("Dummy", 0, false, 7));
    l[5] = 77;
    offer(l);
    ASSERT_TRUE(waitState(1, "sending"));
    EXPECT_TRUE(waitUniverse(ola, 7, expected("ola universe=7", l, 0), &got)) << ::testing::PrintToString(got);
    int notRunning = 0;
    for (const auto& t : test::toldSoFar()) notRunning += t.find("olad not running") != std::string::npos;
    EXPECT_EQ(notRunning, 2) << "once at the start, once when it stopped, however many tries";
}

// The issue's own case: dimmers at slot 1 and RGB fixtures at slot 100 of
// sACN universe 1 both reach olad (one source, one sequence); Art-Net and
// OLA outputs sharing a universe alike. An output moved to another universe
// leaves the old one dark.
TEST_F(OlaReceiver, OutputsSharingAUniverseAllLight) {
    ASSERT_TRUE(ola.start()) << "olad did not start; its log is in " << ola.dir();
    ASSERT_TRUE(ola.patch("E1.31", 0, true, 1));
    ASSERT_TRUE(ola.patch("E1.31", 1, true, 2));
    ASSERT_TRUE(ola.patch("ArtNet", 0, true, 4));
    ASSERT_TRUE(ola.patch("Dummy", 0, false, 5));
    const std::vector<std::string> lines{
        "sacn 127.0.0.1 universe=1", "sacn 127.0.0.1 universe=1 mode=rgb start=100",
        "artnet 127.0.0.1 universe=4", "artnet 127.0.0.1 universe=4 mode=rgb start=100",
        "ola universe=5", "ola universe=5 mode=rgb start=100",
    };
    useOutputs(lines);
    for (int slot = 1; slot <= 6; ++slot) ASSERT_TRUE(waitState(slot, "sending")) << slot;
    Levels l{};
    for (int k = 0; k < 18; ++k) l[static_cast<size_t>(k)] = static_cast<uint8_t>(254 - 9 * k);
    for (int i = 0; i < 3; ++i) offer(l);
    for (const unsigned universe : {1u, 4u, 5u}) {
        SCOPED_TRACE("universe " + std::to_string(universe));
        const size_t first = universe == 1 ? 0 : universe == 4 ? 2 : 4;
        std::vector<uint8_t> want = expected(lines[first + 1], l, 0);
        const auto dimmers = expected(lines[first], l, 0);
        std::copy(dimmers.begin(), dimmers.end(), want.begin());
        std::vector<uint8_t> got;
        EXPECT_TRUE(waitUniverse(ola, universe, want, &got))
            << "olad holds " << ::testing::PrintToString(got) << "\nwanted " << ::testing::PrintToString(want);
    }
    // Output1 moves to universe 2: universe 1 keeps only the fixtures.
    std::vector<std::string> moved = lines;
    moved[0] = "sacn 127.0.0.1 universe=2";
    useOutputs(moved);
    offer(l);
    std::vector<uint8_t> got;
    std::vector<uint8_t> want = expected(lines[1], l, 0);
    std::fill(want.begin(), want.begin() + 18, 0);
    EXPECT_TRUE(waitUniverse(ola, 1, want, &got)) << ::testing::PrintToString(got);
    EXPECT_TRUE(waitUniverse(ola, 2, expected(moved[0], l, 0), &got)) << ::testing::PrintToString(got);
}

// --find-lights names olad's universes with the line that drives them, and
// says why it cannot look for WLED where avahi-daemon does not run.
TEST_F(OlaReceiver, FindLightsListsOladsUniverses) {
    ASSERT_TRUE(ola.start());
    ASSERT_TRUE(ola.patch("Dummy", 0, false, 12));
    ASSERT_TRUE(ola.patch("E1.31", 0, true, 13));   // only received: lights nothing
    // ... even once something was sent to it.
    {
        useOutputs({"sacn 127.0.0.1 universe=13"});
        ASSERT_TRUE(waitState(1, "sending"));
        Levels l{};
        l[0] = 200;
        offer(l);
        std::vector<uint8_t> got;
        ASSERT_TRUE(waitUniverse(ola, 13, expected("sacn 127.0.0.1 universe=13", l, 0), &got));
    }
    const std::string out = ola.dir() + "/find.out";
    const std::string err = ola.dir() + "/find.err";
    const std::string cmd = std::string(LV_BINARY_DIR "/app/lumivexor --find-lights >") + out + " 2>" + err;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string said = read(out);
    EXPECT_NE(said.find("OLA universe 12 "), std::string::npos) << said;
    EXPECT_NE(said.find(", out through Dummy Device:\n  --output \"ola universe=12\"\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("universe 13"), std::string::npos) << "an input-only universe is no light: " << said;
    EXPECT_EQ(said.find("universe=13"), std::string::npos) << said;
    if (std::system("pgrep -x avahi-daemon >/dev/null") != 0) {
        EXPECT_NE(read(err).find("avahi-daemon is not running"), std::string::npos) << read(err);
    }
}

}  // namespace
}  // namespace lv::net

namespace lv::net {
namespace {

// The headless engine playing music to an OLA output while olad is stopped
// and started again: the engine runs on, serial frames keep their 24 ms,
// and the universe lights again by itself.
TEST(EngineWithOla, OladStoppedAndRestartedMidRun) {
    test::OlaDaemon ola;
    if (const std::string why = ola.unavailable(); !why.empty()) GTEST_SKIP() << why;
    e2e::ScratchDir scratch;
    const std::string work = scratch.path();
    const std::string song = work + "/song.wav";
    ASSERT_TRUE(lv::media::writeMusic(song, {{4.0, true}}));
    e2e::FrameCollector serial;
    {
        std::ofstream ini(work + "/settings.ini");
        ini << "Language = English\r\nRSenabled = 1\r\nConnect = " << serial.slavePath() << "\r\nKnobR = 100\r\n";
    }
    ASSERT_TRUE(ola.start());
    ASSERT_TRUE(ola.patch("Dummy", 0, false, 7));
    e2e::Child engine({LV_BINARY_DIR "/app/lumivexor", "--headless", "--quiet", "--input", song, "--loop", "--output",
                       "ola universe=7"},
                      {"XDG_RUNTIME_DIR=" + work}, work, work + "/engine.log");
    auto log = [&] { return e2e::readFile(work + "/engine.log"); };
    auto lit = [&] {
        std::vector<uint8_t> got;
        return ola.fetch(7, &got) && std::any_of(got.begin(), got.end(), [](uint8_t v) { return v != 0; });
    };
    auto framesInLastSecond = [&] {
        const auto t = Clock::now();
        size_t n = 0;
        for (const auto& f : serial.frames()) n += f.at > t - 1000ms;
        return n;
    };
    auto waitFor = [](const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    };
    ASSERT_TRUE(waitFor(lit, 30s)) << log();

    ola.stop();
    ASSERT_TRUE(waitFor([&] { return log().find("olad not running") != std::string::npos; }, 30s)) << log();
    std::this_thread::sleep_for(1200ms);
    EXPECT_TRUE(engine.running());
    EXPECT_GE(framesInLastSecond(), 20u);
    EXPECT_LE(framesInLastSecond(), 65u);

    ASSERT_TRUE(ola.start());
    ASSERT_TRUE(ola.patch("Dummy", 0, false, 7));
    EXPECT_TRUE(waitFor(lit, 30s)) << log();
    EXPECT_GE(framesInLastSecond(), 20u);
    EXPECT_NE(log().find("Output1 (ola universe 7): sending again"), std::string::npos) << log();

    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(15s), 0) << log();
    std::vector<uint8_t> got;
    ASSERT_TRUE(ola.fetch(7, &got));
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](uint8_t v) { return v == 0; })) << "dark at exit";
}

}  // namespace
}  // namespace lv::net
