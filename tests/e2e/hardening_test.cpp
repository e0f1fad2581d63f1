// The headless program against bad settings, early stops and file-size
// limits: it starts, exits 0 and never loses the user's settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e_support.h"
#include "tools/test_music.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";


class Program : public ::testing::Test {
protected:
    void SetUp() override {
        work = scratch.path();
        ASSERT_TRUE(lv::media::writeMusic(work + "/music.wav", {{2.0, true}}));
        ASSERT_TRUE(lv::media::writeMusic(work + "/silence.wav", {{1.0, false}}));
    }
    // The engine on a sound file, its output in engine.log.
    e2e::Child start(const std::string& input = "music.wav") {
        return e2e::Child({lumivexor, "--headless", "--quiet", "--input", input}, env(), work, log());
    }
    std::vector<std::string> env() const { return {"XDG_RUNTIME_DIR=" + work}; }
    std::string log() const { return work + "/engine.log"; }
    std::string settings() const { return work + "/settings.ini"; }
    void writeSettings(const std::string& text) const {
        std::ofstream(settings(), std::ios::binary) << "\xEF\xBB\xBF\r\n" << text;
    }
    // Runs the engine for a while and stops it as a user would.
    int runFor(std::chrono::milliseconds time, const std::string& input = "music.wav") {
        e2e::Child engine = start(input);
        std::this_thread::sleep_for(time);
        engine.signal(SIGTERM);
        return engine.wait(15s);
    }

    e2e::ScratchDir scratch;
    std::string work;
};

TEST_F(Program, SettingsFileThatIsAFolder) {
    fs::create_directory(settings());
    EXPECT_EQ(runFor(1500ms), 0) << e2e::readFile(log());
    EXPECT_TRUE(fs::is_directory(settings()));
    EXPECT_NE(e2e::readFile(log()).find("cannot read settings.ini"), std::string::npos) << e2e::readFile(log());

    const std::string out = work + "/analyse.log";
    e2e::Child analyse({lumivexor, "analyse", "music.wav", "--settings", "settings.ini"}, env(), work, out);
    EXPECT_EQ(analyse.wait(20s), 1);
    EXPECT_NE(e2e::readFile(out).find("cannot read the settings file"), std::string::npos) << e2e::readFile(out);
}

// True once the process holds its single-instance lock file open: it is
// then past loading and into its own start-up.
bool holdsInstanceLock(pid_t pid) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const auto target = fs::read_symlink(e.path(), ec);
        if (!ec && target.filename().string().rfind("Lumivexor-", 0) == 0) return true;
    }
    return false;
}

TEST_F(Program, AStopDuringStartUpStillExitsZero) {
    for (int delayMs : {0, 1, 3, 10, 30, 100}) {
        SCOPED_TRACE(delayMs);
        e2e::Child engine = start();
        const auto limit = e2e::Clock::now() + 10s;
        while (!holdsInstanceLock(engine.pid()) && e2e::Clock::now() < limit) std::this_thread::sleep_for(200us);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        engine.signal(SIGTERM);
        EXPECT_EQ(engine.wait(15s), 0) << e2e::readFile(log());
    }
}

TEST_F(Program, AFileSizeLimitFailsTheSaveNotTheProgram) {
    writeSettings("Mode = 7\r\n");
    // 1 kB: the settings (about 2 kB) cannot be written.
    e2e::Child engine({"bash", "-c", "ulimit -f 1; exec \"$0\" --headless --quiet --input music.wav", lumivexor},
                      env(), work, log());
    std::this_thread::sleep_for(1500ms);
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(15s), 0) << e2e::readFile(log());
    EXPECT_NE(e2e::readFile(log()).find("cannot save the settings"), std::string::npos) << e2e::readFile(log());
    EXPECT_NE(e2e::readFile(settings()).find("Mode = 7"), std::string::npos);
    for (const auto& e : fs::directory_iterator(work))
        EXPECT_EQ(e.path().filename().string().find("settings.ini."), std::string::npos) << e.path();
}

TEST_F(Program, AFailedEffectLoadKeepsTheChosenEffect) {
    // An effect file that cannot be read (a folder in its place: without
    // any, the shipped file would be read); silence brings the effects,
    // which cannot load.
    fs::create_directory(work + "/effect.sdu");
    writeSettings("Effect = Running 1LED\r\n");
    EXPECT_EQ(runFor(4000ms, "silence.wav"), 0) << e2e::readFile(log());
    EXPECT_NE(e2e::readFile(settings()).find("\r\nEffect = Running 1LED\r\n"), std::string::npos) << e2e::readFile(settings());
}

TEST_F(Program, AHungSoundServerNeverHoldsUpTheFrames) {
    // A server that takes connections and never answers them.
    const std::string socketPath = work + "/hung-server";
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(server, 64), 0);

    e2e::FrameCollector line;
    writeSettings("Connect = " + line.slavePath() + "\r\nRSenabled = 1\r\n");
    std::vector<std::string> environment = env();
    environment.push_back("PULSE_SERVER=unix:" + socketPath);
    e2e::Child engine({lumivexor, "--headless", "--quiet"}, environment, work, log());
    std::this_thread::sleep_for(7s);
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(15s), 0) << e2e::readFile(log());
    close(server);

    const auto frames = line.frames();
    // 7 s hold about 290 frames; an open that waits on the server at start
    // delays the first of them by seconds.
    ASSERT_GT(frames.size(), 150u) << e2e::readFile(log());
    auto longest = std::chrono::milliseconds(0);
    for (size_t i = 1; i < frames.size(); ++i)
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(frames[i].at - frames[i - 1].at));
    // Frames come every 24 ms; an open that waited on the server would stall
    // them for seconds.
    EXPECT_LT(longest.count(), 1500) << frames.size() << " frames";
}

}  // namespace

namespace {

// The engine without a window speaks the chosen language: its notices come
// from the language file, and a first start takes the locale's language.
TEST_F(Program, NoticesComeInTheChosenLanguage) {
    struct Case {
        const char* settings;   // nullptr: no settings file (a first start)
        const char* locale;
        const char* notice;
    } cases[] = {
        {"Language = English\r\n", "uk_UA.UTF-8", "No device found"},
        {"Language = Українська\r\n", "C", "Пристрій не знайдено"},
        {"Language = Русский\r\n", "C", "Устройство не обнаружено"},
        {nullptr, "C", "No device found"},
        {nullptr, "be_BY.UTF-8", "Прылада не знойдзена"},
    };
    for (const Case& c : cases) {
        fs::remove(settings());
        fs::remove(log());
        if (c.settings) writeSettings(c.settings);
        std::vector<std::string> environment = env();
        environment.push_back(std::string("LC_ALL=") + c.locale);
        e2e::Child engine({lumivexor, "--headless", "--quiet", "--input", "silence.wav"}, environment, work, log());
        const auto limit = e2e::Clock::now() + 10s;
        while (e2e::readFile(log()).find(c.notice) == std::string::npos && e2e::Clock::now() < limit)
            std::this_thread::sleep_for(50ms);
        engine.signal(SIGTERM);
        EXPECT_EQ(engine.wait(15s), 0);
        EXPECT_NE(e2e::readFile(log()).find(c.notice), std::string::npos) << c.locale << "\n" << e2e::readFile(log());
        // Said as the engine's other messages are: after the program's name.
        EXPECT_NE(e2e::readFile(log()).find(std::string("lumivexor: ") + c.notice), std::string::npos)
            << e2e::readFile(log());
        if (!c.settings) {
            const std::string saved = e2e::readFile(settings());
            EXPECT_EQ(saved.find("Language = Русский"), std::string::npos) << saved;
        }
    }
}

}  // namespace
