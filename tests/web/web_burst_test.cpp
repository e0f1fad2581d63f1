// Bursts of effect and language choices from the control page against a
// 4 MB effect file: the engine applies them and its 24 ms serial frames keep
// coming meanwhile. A choice used to read the whole effect file on the
// main thread (64 of them held the frames for seconds).
//
// LV_BURST_ROUNDS (default 2) repeats the bursts; the figures are printed
// and recorded (bench/engine/page_burst.sh runs more rounds on a quiet
// machine). LV_BURST_WINDOW=1 drives the window program on a private Xvfb
// instead (no sound server: it shows no music).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/e2e/e2e_support.h"
#include "tools/test_music.h"
#include "web_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::Clock;
using e2e::Frame;
using e2e::readFile;
using e2e::waitUntil;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";
const std::string lumivexorWindow = LV_BINARY_DIR "/app/lumivexor-window";

bool windowWanted() {
    const char* v = std::getenv("LV_BURST_WINDOW");
    return v && std::string(v) == "1";
}
constexpr int effectCount = 274;
constexpr int burst = 64;   // as many as the page's queue takes at once

// An effect file of about 4 MB: each effect named in English and Russian,
// a speed line and 201 level lines.
std::string bigEffectFile() {
    std::string text;
    char line[96];
    for (int e = 0; e < effectCount; ++e) {
        std::snprintf(line, sizeof line, "English\nEffect %03d\nРусский\nЭффект %03d\nspeed=16\n", e, e);
        text += line;
        for (int l = 0; l < 201; ++l) {
            std::string level;
            for (int k = 0; k < 18; ++k) {
                std::snprintf(line, sizeof line, "%s%03d", k ? " " : "", (e + l + k) % 255);
                level += line;
            }
            text += level + "\n";
        }
    }
    return text;
}

int rounds() {
    const char* v = std::getenv("LV_BURST_ROUNDS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 2;
}

// The frame intervals within a stretch of time, the stretch's ends included.
void addGaps(std::vector<double>& gaps, const std::vector<Frame>& frames, Clock::time_point from,
             Clock::time_point to) {
    Clock::time_point last = from;
    for (const Frame& f : frames) {
        if (f.at < from || f.at > to) continue;
        gaps.push_back(std::chrono::duration<double, std::milli>(f.at - last).count());
        last = f.at;
    }
    gaps.push_back(std::chrono::duration<double, std::milli>(to - last).count());
}

struct Figures {
    size_t intervals;
    double longestMs;
    double p99Ms;
};
Figures figuresOf(std::vector<double> gaps) {
    std::sort(gaps.begin(), gaps.end());
    return {gaps.size(), gaps.back(), gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)]};
}

struct Engine {
    e2e::ScratchDir scratch;
    std::string work;
    e2e::FrameCollector serial;
    int port = webtest::freePort();
    std::string host;
    std::string origin;
    e2e::Child xvfb;
    std::string display;
    e2e::Child child;

    Engine() {
        work = scratch.path();
        host = "127.0.0.1:" + std::to_string(port);
        origin = "http://" + host;
        std::ofstream(work + "/effect.sdu", std::ios::binary) << bigEffectFile();
        std::ofstream(work + "/settings.ini") << "Language = English\r\nRSenabled = 1\r\nConnect = " << serial.slavePath()
                                              << "\r\nKnobR = 100\r\nMode = 1\r\nEffect = Effect 001\r\nWeb = "
                                              << port << "\r\n";
        if (windowWanted()) {
            startXvfb();
            child = e2e::Child({lumivexorWindow},
                               {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + work, "PULSE_SERVER=unix:" + work + "/none"},
                               work, work + "/engine.log");
            return;
        }
        lv::media::writeMusic(work + "/song.wav", {{20.0, true}});
        child = e2e::Child({lumivexor, "--headless", "--quiet", "--input", work + "/song.wav", "--loop"},
                           {"XDG_RUNTIME_DIR=" + work}, work, work + "/engine.log");
    }
    // Xvfb picks a free display itself and writes its number to stdout.
    void startXvfb() { display = e2e::startXvfb(work, &xvfb); }
    std::string log() const { return "engine log:\n" + readFile(work + "/engine.log"); }
    bool up() { return waitUntil([&] { return webtest::listening(port) && serial.count() > 10; }, 20s); }

    // Sends the commands in one burst on a new connection, then waits until
    // the page's status shows `done` (both as the page's own text).
    bool burstUntil(const std::vector<std::string>& commands, const std::string& done) {
        const int ws = webtest::openSocket(port, host, origin);
        if (ws < 0) return false;
        bool sent = true;
        for (const std::string& c : commands) sent = sent && webtest::sendFrame(ws, c);
        bool seen = false;
        const auto until = Clock::now() + 30s;
        while (sent && !seen && Clock::now() < until) {
            const std::string message = webtest::readFrame(ws, 2s);
            seen = message.find("\"t\":\"controls\"") != std::string::npos && message.find(done) != std::string::npos;
        }
        close(ws);
        return seen;
    }
};

TEST(WebBurst, EffectAndLanguageBurstsNeverHoldTheFrames) {
    const size_t effectFileBytes = bigEffectFile().size();
    ASSERT_GT(effectFileBytes, 3900000u);
    ASSERT_LE(effectFileBytes, 4u << 20);   // the largest effect file read
    Engine e;
    ASSERT_TRUE(e.up()) << e.log();
    ASSERT_TRUE(e.burstUntil({}, "\"Effect 273\"")) << "the effect list never showed\n" << e.log();

    std::vector<double> effectGaps, languageGaps;
    for (int round = 0; round < rounds(); ++round) {
        // 64 effect choices, the last one wins.
        std::vector<std::string> commands;
        for (int i = 0; i < burst; ++i) commands.push_back("c=effect&v=" + std::to_string((round * 37 + i * 13) % 270));
        const int last = (round * 37 + (burst - 1) * 13) % 270;
        auto start = Clock::now();
        ASSERT_TRUE(e.burstUntil(commands, "\"effect\":" + std::to_string(last) + ",")) << e.log();
        std::this_thread::sleep_for(300ms);
        addGaps(effectGaps, e.serial.frames(), start, Clock::now());

        // 64 language choices back and forth, ending in Russian: the
        // effect names come in Russian.
        commands.clear();
        for (int i = 0; i < burst; ++i) commands.push_back(i % 2 ? "c=language&t=%D0%A0%D1%83%D1%81%D1%81%D0%BA%D0%B8%D0%B9"
                                                                   : "c=language&t=English");
        start = Clock::now();
        ASSERT_TRUE(e.burstUntil(commands, "\"language\":\"Русский\"")) << e.log();
        ASSERT_TRUE(e.burstUntil({}, "\"Эффект 273\"")) << e.log();
        std::this_thread::sleep_for(300ms);
        addGaps(languageGaps, e.serial.frames(), start, Clock::now());
        ASSERT_TRUE(e.burstUntil({"c=language&t=English"}, "\"language\":\"English\"")) << e.log();
    }
    const Figures effects = figuresOf(effectGaps);
    const Figures languages = figuresOf(languageGaps);
    std::printf("effect bursts:   %zu intervals, longest gap %.1f ms, p99 %.1f ms\n", effects.intervals,
                effects.longestMs, effects.p99Ms);
    std::printf("language bursts: %zu intervals, longest gap %.1f ms, p99 %.1f ms\n", languages.intervals,
                languages.longestMs, languages.p99Ms);
    RecordProperty("effect_longest_gap_ms", std::to_string(effects.longestMs));
    RecordProperty("effect_p99_gap_ms", std::to_string(effects.p99Ms));
    RecordProperty("language_longest_gap_ms", std::to_string(languages.longestMs));
    RecordProperty("language_p99_gap_ms", std::to_string(languages.p99Ms));
    // A loaded machine delays some frames; a burst worked through on the
    // main thread held them for seconds.
    EXPECT_LE(effects.longestMs, 250.0);
    EXPECT_LE(languages.longestMs, 250.0);
    EXPECT_EQ(e.serial.badFrames(), 0);
    e.child.signal(SIGTERM);
    EXPECT_EQ(e.child.wait(15s), 0) << e.log();
}

}  // namespace
