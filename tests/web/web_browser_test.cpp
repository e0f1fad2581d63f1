// The control page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core (tests/web/page_browser.js), against the headless engine
// with music on a PulseAudio daemon of the test's own and its serial frames
// on a pseudo-terminal. Skips, saying why, when node, puppeteer-core (put
// into build/web-test by scripts/test) or chromium is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/e2e/e2e_support.h"
#include "tools/test_music.h"
#include "web_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::Clock;
using e2e::Frame;
using e2e::readFile;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";
// Where puppeteer-core must be found; browser() hands this folder to the script as
// LV_WEB_TEST_MODULES.
const std::string modules = LV_BINARY_DIR "/web-test/node_modules";
const std::string script = LV_SOURCE_DIR "/tests/web/page_browser.js";
// The first test creates this folder, passes it to the script as its extra argument and then
// expects the phone and desktop PNGs in it.
const std::string shots = LV_BINARY_DIR "/web-test/shots";

// Returns an empty string when node, puppeteer-core and /usr/bin/chromium are all there; otherwise
// the first missing one, in that order, which the tests give as their skip reason.
std::string missingTool() {
    if (e2e::run({"sh", "-c", "command -v node"}, {}) != 0) return "node is not installed";
    if (!std::filesystem::exists(modules + "/puppeteer-core")) return "puppeteer-core is not in " + modules + " (scripts/test puts it there)";
    if (!std::filesystem::exists("/usr/bin/chromium")) return "chromium is not installed";
    return {};
}

using e2e::waitUntil;

using e2e::dark;

// A scratch folder holding a PulseAudio daemon in pulse/, the engine's working folder work/ with
// its settings.ini, and the song; start() fills dir, work and env, so it must succeed before
// browser() is used.
struct Stage {
    e2e::ScratchDir scratch;
    std::string dir, work;
    e2e::FrameCollector serial;
    std::unique_ptr<e2e::PulseDaemon> pulse;
    std::vector<std::string> env;
    int port = webtest::freePort();

    bool start() {
        dir = scratch.path();
        work = dir + "/work";
        std::filesystem::create_directory(dir + "/pulse");
        std::filesystem::create_directory(work);
        // Connect points the engine at the pty slave so its frames reach serial; lines end in
        // CRLF, the same form the first test looks for when it reads the saved file.
        std::ofstream(work + "/settings.ini") << "Language = English\r\nRSenabled = 1\r\nConnect = " << serial.slavePath()
                                              << "\r\nKnobR = 100\r\nMode = 1\r\nPos_x_23 = 63\r\n";
        pulse = std::make_unique<e2e::PulseDaemon>(dir + "/pulse");
        // Without the daemon there is no music source, so start() fails here and writes no song.
        if (!pulse->start()) return false;
        // The daemon's client environment goes to the engine too, so the engine and paplay meet on
        // the same daemon.
        env = pulse->clientEnv();
        // Each engine gets a runtime folder of its own; the two-engine test swaps this entry out
        // for its second engine.
        env.push_back("XDG_RUNTIME_DIR=" + work);
        // start()'s result is whether song.wav was written.
        return lv::media::writeMusic(dir + "/song.wav", {{90.0, true}});
    }
    // node page_browser.js MODE URL EXTRA; its exit code, its words in *said.
    int browser(const std::string& mode, const std::string& url, const std::string& extra, std::string* said) {
        // A copy, so the module path and HOME (inside the scratch folder) reach only node and not
        // the engine's env.
        std::vector<std::string> e = env;
        e.push_back("LV_WEB_TEST_MODULES=" + modules);
        e.push_back("HOME=" + dir);
        e2e::Child node({"node", script, mode, url, extra}, e, dir, dir + "/" + mode + ".log");
        // The log is read only after node has exited or timed out, so *said holds everything the
        // script wrote.
        const int code = node.wait(180s);
        *said = readFile(dir + "/" + mode + ".log");
        return code;
    }
};

TEST(WebPageInBrowser, LiveBarsBrightnessModeAndScreenshots) {
    const std::string missing = missingTool();
    if (!missing.empty()) GTEST_SKIP() << missing;
    Stage s;
    ASSERT_TRUE(s.start());
    // No --input here: the engine records from the test's daemon, which is why the saved Source
    // names a monitor.
    e2e::Child engine({lumivexor, "--headless", "--quiet", "--web", std::to_string(s.port)}, s.env, s.work,
                      s.dir + "/engine.log");
    auto log = [&] { return "engine log:\n" + readFile(s.dir + "/engine.log"); };
    ASSERT_TRUE(waitUntil([&] { return webtest::listening(s.port) && s.serial.count() > 10; }, 20s)) << log();
    // paplay starts only once the engine has a record stream open, so the music it plays reaches
    // the engine.
    ASSERT_TRUE(waitUntil([&] { return s.pulse->recordStreams() >= 1; }, 15s)) << log();
    e2e::Child music({"paplay", s.dir + "/song.wav"}, s.pulse->clientEnv(), s.dir, s.dir + "/paplay.log");

    std::filesystem::create_directories(shots);
    std::string said;
    // start and end bracket the browser run; only frames stamped between them are judged below.
    const auto start = Clock::now();
    const int code = s.browser("local", "http://127.0.0.1:" + std::to_string(s.port) + "/", shots, &said);
    const auto end = Clock::now();
    EXPECT_EQ(code, 0) << said << log();
    // A zero exit code alone is not enough: the script must also print OK on a line of its own.
    EXPECT_NE(said.find("\nOK"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::exists(shots + "/web-page-phone.png"));
    EXPECT_TRUE(std::filesystem::exists(shots + "/web-page-desktop.png"));

    // Brightness 0 from the page darkened the serial frames for a while
    // between lit ones, while the music went on.
    std::vector<Frame> frames;
    for (const Frame& f : s.serial.frames())
        if (f.at >= start && f.at <= end) frames.push_back(f);
    // Finds the longest run of consecutive dark frames and the index just past it. For lit, dark,
    // dark, lit, dark the run goes 0, 1, 2, 0, 1, so longest is 2 and longestEnd is 3, and the run
    // covers frames 1 and 2.
    size_t run = 0, longest = 0, longestEnd = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        run = dark(frames[i]) ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            longestEnd = i + 1;
        }
    }
    // Counts the lit frames in [from, to).
    const auto lit = [&](size_t from, size_t to) {
        return static_cast<size_t>(std::count_if(frames.begin() + from, frames.begin() + to, [](const Frame& f) { return !dark(f); }));
    };
    // longestEnd - longest is where the dark run begins. With no frames both are 0, every count is
    // 0, and the checks below fail.
    const size_t litBefore = lit(0, longestEnd - longest);
    const size_t litAfter = lit(longestEnd, frames.size());
    // At least 40 dark frames in a row, with at least 40 lit ones before and after, shows the
    // lights went dark and came back while the music played.
    EXPECT_GE(longest, 40u) << "longest dark run in frames";
    EXPECT_GE(litBefore, 40u);
    EXPECT_GE(litAfter, 40u);

    // The mode chosen on the page is saved at exit.
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(15s), 0) << log();
    // The settings are written when the engine exits, so they are read only after wait() has
    // returned.
    const std::string ini = readFile(s.work + "/settings.ini");
    EXPECT_NE(ini.find("\r\nMode = 5\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nSource = lvsink.monitor\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nWeb = " + std::to_string(s.port) + "\r\n"), std::string::npos) << ini;
}

// Another site in the owner's browser opening sockets to the page: none
// opens, and the owner's page shows the lights and takes a mode.
TEST(WebPageInBrowser, AnotherSitesSocketsNeverLockTheOwnerOut) {
    const std::string missing = missingTool();
    if (!missing.empty()) GTEST_SKIP() << missing;
    Stage s;
    ASSERT_TRUE(s.start());
    e2e::Child engine({lumivexor, "--headless", "--quiet", "--web", std::to_string(s.port)}, s.env, s.work,
                      s.dir + "/engine.log");
    ASSERT_TRUE(waitUntil([&] { return webtest::listening(s.port) && s.serial.count() > 10; }, 20s))
        << readFile(s.dir + "/engine.log");
    ASSERT_TRUE(waitUntil([&] { return s.pulse->recordStreams() >= 1; }, 15s));
    e2e::Child music({"paplay", s.dir + "/song.wav"}, s.pulse->clientEnv(), s.dir, s.dir + "/paplay.log");
    std::string said;
    // The "foreign" mode needs no extra argument, so "-" is passed in its place.
    EXPECT_EQ(s.browser("foreign", "http://127.0.0.1:" + std::to_string(s.port) + "/", "-", &said), 0) << said;
    EXPECT_NE(said.find("\nOK"), std::string::npos) << said;
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(15s), 0);
}

// Two engines on one host: logging in to the second keeps the first's
// log-in (each cookie is named after its port).
TEST(WebPageInBrowser, TwoEnginesOnOneHostKeepTheirLogIns) {
    const std::string missing = missingTool();
    if (!missing.empty()) GTEST_SKIP() << missing;
    Stage s;
    ASSERT_TRUE(s.start());
    const std::string work2 = s.dir + "/work2";
    std::filesystem::create_directory(work2);
    const int port2 = webtest::freePort();
    // A runtime folder of its own: the second engine is no second copy of the first.
    std::vector<std::string> env2;
    // Drops the daemon env's own XDG_RUNTIME_DIR so that the one added next is the only one.
    for (const std::string& v : s.pulse->clientEnv())
        if (v.rfind("XDG_RUNTIME_DIR=", 0) != 0) env2.push_back(v);
    env2.push_back("XDG_RUNTIME_DIR=" + work2);
    // Both engines get the same password, piped to --web-password from inside each one's folder
    // with its own env.
    for (const auto& [work, env] : {std::pair{s.work, s.env}, std::pair{work2, env2}})
        ASSERT_EQ(e2e::run({"sh", "-c", "cd '" + work + "' && printf 'bright lights\\n' | '" + lumivexor + "' --web-password"}, env), 0);
    e2e::Child one({lumivexor, "--headless", "--quiet", "--web", "0.0.0.0:" + std::to_string(s.port)}, s.env, s.work,
                   s.dir + "/engine.log");
    e2e::Child two({lumivexor, "--headless", "--quiet", "--web", "0.0.0.0:" + std::to_string(port2)}, env2, work2,
                   s.dir + "/engine2.log");
    ASSERT_TRUE(waitUntil([&] { return webtest::listening(s.port) && webtest::listening(port2); }, 20s))
        << readFile(s.dir + "/engine.log") << readFile(s.dir + "/engine2.log");
    std::string said;
    // The extra argument holds the second page's URL and the password, joined by '|'.
    EXPECT_EQ(s.browser("twoports", "http://127.0.0.1:" + std::to_string(s.port) + "/",
                        "http://127.0.0.1:" + std::to_string(port2) + "/|bright lights", &said), 0)
        << said;
    EXPECT_NE(said.find("\nOK"), std::string::npos) << said;
    one.signal(SIGTERM);
    two.signal(SIGTERM);
    EXPECT_EQ(one.wait(15s), 0);
    EXPECT_EQ(two.wait(15s), 0);
}

TEST(WebPageInBrowser, NetworkAddressWrongAndRightPassword) {
    const std::string missing = missingTool();
    if (!missing.empty()) GTEST_SKIP() << missing;
    Stage s;
    ASSERT_TRUE(s.start());
    // The password is set before the engine starts, so it is in place when the page opens on
    // 0.0.0.0.
    ASSERT_EQ(e2e::run({"sh", "-c", "cd '" + s.work + "' && printf 'bright lights\\n' | '" + lumivexor + "' --web-password"}, s.env), 0);
    e2e::Child engine({lumivexor, "--headless", "--quiet", "--web", "0.0.0.0:" + std::to_string(s.port)}, s.env, s.work,
                      s.dir + "/engine.log");
    ASSERT_TRUE(waitUntil([&] { return webtest::listening(s.port); }, 20s)) << readFile(s.dir + "/engine.log");
    std::string said;
    EXPECT_EQ(s.browser("lan", "http://127.0.0.1:" + std::to_string(s.port) + "/", "bright lights", &said), 0) << said;
    EXPECT_NE(said.find("\nOK"), std::string::npos) << said;
    // A request with another Host, and a WebSocket from another site, are refused.
    EXPECT_EQ(webtest::status(webtest::get(s.port, "/", "attacker.example:" + std::to_string(s.port))), 421);
    // A negative result means the handshake was refused for the foreign Origin, even though Host
    // is right.
    EXPECT_LT(webtest::openSocket(s.port, "127.0.0.1:" + std::to_string(s.port), "http://attacker.example"), 0);
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(15s), 0);
}

}  // namespace
