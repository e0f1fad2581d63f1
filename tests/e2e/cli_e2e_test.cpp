// The headless program as a user meets it from the command line: the
// options that set what the window sets, the messages on standard error
// (sound source, serial port, a second copy, a bad input file), the
// settings file edited while it runs, the per-user folder and the shipped
// effect file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "e2e_support.h"
#include "tools/test_music.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

using e2e::waitUntil;

// A settings value as saved ("" when the key is missing).
std::string setting(const std::string& file, const std::string& key) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(key + " = ", 0) == 0) return line.substr(key.size() + 3);
    }
    return {};
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        work = scratch.path() + "/work";
        fs::create_directories(work);
        ASSERT_TRUE(lv::media::writeMusic(work + "/music.wav", {{2.0, true}}));
    }
    std::vector<std::string> env() const {
        return {"XDG_RUNTIME_DIR=" + scratch.path(), "HOME=" + scratch.path() + "/home",
                "XDG_CONFIG_HOME=" + scratch.path() + "/config", "LANG=C", "LC_ALL=C"};
    }
    // The engine on the music file, played over and over.
    e2e::Child start(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{lumivexor, "--headless", "--quiet", "--input", "music.wav", "--loop"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return e2e::Child(argv, env(), work, log());
    }
    std::string log() const { return work + "/engine.log"; }
    std::string output() const { return e2e::readFile(log()); }
    std::string settings() const { return work + "/settings.ini"; }
    bool logSays(const std::string& part, std::chrono::milliseconds limit = 15s) const {
        return waitUntil([&] { return output().find(part) != std::string::npos; }, limit);
    }
    static int stop(e2e::Child& engine) {
        engine.signal(SIGTERM);
        return engine.wait(15s);
    }

    e2e::ScratchDir scratch;
    std::string work;
};

TEST_F(Cli, AnInputFileThatCannotBePlayedEndsTheStartWithTheReason) {
    fs::create_directory(work + "/folder.wav");
    std::ofstream(work + "/text.wav") << "not a sound file\n";
    struct Case {
        const char* input;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.wav", "No such file"},
        {"folder.wav", "not a regular file"},
        {"text.wav", "no sound file"},
    };
    for (const Case& c : cases) {
        fs::remove(log());
        e2e::Child engine({lumivexor, "--headless", "--quiet", "--input", c.input}, env(), work, log());
        EXPECT_EQ(engine.wait(10s), 1) << c.input;
        const std::string said = output();
        EXPECT_NE(said.find(std::string("cannot play '") + c.input + "'"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
    EXPECT_FALSE(fs::exists(settings())) << "nothing started, nothing saved";
}

TEST_F(Cli, ASecondCopySaysItIsAlreadyRunningAndWhere) {
    e2e::Child first = start();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(scratch.path() + "/Lumivexor-" + std::string(getpwuid(getuid())->pw_name) + ".lock"); }, 10s));
    std::this_thread::sleep_for(500ms);
    const std::string second = work + "/second.log";
    e2e::Child copy({lumivexor, "--headless", "--quiet"}, env(), work, second);
    EXPECT_EQ(copy.wait(10s), 0);
    const std::string said = e2e::readFile(second);
    EXPECT_NE(said.find("already running"), std::string::npos) << said;
    EXPECT_NE(said.find(scratch.path() + "/Lumivexor-"), std::string::npos) << said;
    EXPECT_EQ(count(said, "\n"), 1) << said;
    EXPECT_EQ(stop(first), 0);
}

// --serial, --mode and --brightness: in use at once, and saved as the
// window saves them.
TEST_F(Cli, SerialModeAndBrightnessAreUsedAndSaved) {
    e2e::FrameCollector port;
    ASSERT_FALSE(port.slavePath().empty());
    e2e::Child engine = start({"--serial", port.slavePath(), "--mode", "7", "--brightness", "100"});
    EXPECT_TRUE(waitUntil([&] { return port.count() > 40; }, 15s)) << output();
    EXPECT_TRUE(logSays("serial port " + port.slavePath() + " opened: sending frames"));
    EXPECT_EQ(setting(settings(), "Connect"), port.slavePath()) << "saved at once";
    EXPECT_EQ(stop(engine), 0);
    EXPECT_EQ(setting(settings(), "Connect"), port.slavePath());
    EXPECT_EQ(setting(settings(), "RSenabled"), "1");
    EXPECT_EQ(setting(settings(), "Mode"), "7");
    EXPECT_NEAR(std::stod(setting(settings(), "KnobR")), 99.65, 0.1);
    EXPECT_EQ(count(output(), "opened: sending frames"), 1) << output();
}

// The port goes away (the other end closes) and comes back under the same
// name: said once each.
TEST_F(Cli, ASerialPortLostAndBackIsSaidOnceEach) {
    const std::string link = work + "/port";
    auto lightsAt = std::make_unique<e2e::FrameCollector>();
    fs::create_symlink(lightsAt->slavePath(), link);
    e2e::Child engine = start({"--serial", link});
    ASSERT_TRUE(waitUntil([&] { return lightsAt->count() > 10; }, 15s)) << output();
    // Unplugged: the name leads nowhere (never to a pseudo-terminal number
    // that another test takes up meanwhile), and the line hangs up.
    fs::remove(link);
    fs::create_symlink(work + "/unplugged", link);
    lightsAt.reset();
    EXPECT_TRUE(logSays("serial port " + link + " went away")) << output();
    std::this_thread::sleep_for(2500ms);   // a failed retry in between says nothing new
    lightsAt = std::make_unique<e2e::FrameCollector>();
    fs::remove(link);
    fs::create_symlink(lightsAt->slavePath(), link);
    EXPECT_TRUE(waitUntil([&] { return lightsAt->count() > 10; }, 15s)) << output();
    EXPECT_TRUE(logSays("serial port " + link + " is back: sending frames again")) << output();
    EXPECT_EQ(stop(engine), 0);
    const std::string said = output();
    EXPECT_EQ(count(said, "went away"), 1) << said;
    EXPECT_EQ(count(said, "is back"), 1) << said;
    EXPECT_EQ(count(said, "cannot open"), 0) << said;
}

// A port that is not there: the reason, once, while it is tried every 2 s.
TEST_F(Cli, AMissingSerialPortIsSaidOnceWithWhatToDo) {
    e2e::Child engine = start({"--serial", "ttyLVABSENT"});
    EXPECT_TRUE(logSays("cannot open serial port ttyLVABSENT (/dev/ttyLVABSENT): there is no such device"));
    std::this_thread::sleep_for(4500ms);
    EXPECT_EQ(stop(engine), 0);
    EXPECT_EQ(count(output(), "cannot open serial port ttyLVABSENT"), 1) << output();
}

// settings.ini edited while the engine runs is read again and put in use;
// the save at exit keeps the edit. Our own save (of --mode) is no edit.
TEST_F(Cli, SettingsEditedWhileRunningAreReadAgainAndKept) {
    e2e::Child engine = start({"--mode", "5"});
    ASSERT_TRUE(waitUntil([&] { return setting(settings(), "Mode") == "5"; }, 10s));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(output().find("was changed"), std::string::npos) << output();
    std::ofstream(settings(), std::ios::binary) << "\xEF\xBB\xBF\r\nMode = 12\r\nKnobR = 300\r\nRSenabled = 0\r\n";
    EXPECT_TRUE(logSays("settings.ini was changed: its settings are in use now")) << output();
    EXPECT_EQ(stop(engine), 0);
    EXPECT_EQ(setting(settings(), "Mode"), "12");
    EXPECT_EQ(setting(settings(), "KnobR"), "300.000000");
    EXPECT_EQ(count(output(), "was changed"), 1) << output();
}

// An edit made just before the stop is not lost either.
TEST_F(Cli, AnEditRightBeforeTheStopIsKept) {
    e2e::Child engine = start();
    ASSERT_TRUE(logSays("No device found", 10s)) << output();
    std::ofstream(settings(), std::ios::binary) << "\xEF\xBB\xBF\r\nMode = 21\r\n";
    EXPECT_EQ(stop(engine), 0);
    EXPECT_EQ(setting(settings(), "Mode"), "21");
}

// An editor that truncates settings.ini and then writes it (nano, VS Code),
// with the stop in between: the exit save neither takes the half-written
// file for the user's settings nor replaces it, and the edit is what stays,
// whichever comes first, the editor's write or the engine's look.
TEST_F(Cli, AStopDuringAnEditorsSaveKeepsTheEdit) {
    e2e::Child engine = start({"--mode", "5"});
    ASSERT_TRUE(logSays("No device found", 10s)) << output();
    ASSERT_EQ(setting(settings(), "Mode"), "5");
    const int editor = open(settings().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(editor, 0);
    engine.signal(SIGTERM);
    std::this_thread::sleep_for(100ms);   // the editor's own pace, not a condition
    const std::string edit = "\xEF\xBB\xBF\r\nMode = 21\r\n";
    EXPECT_EQ(::write(editor, edit.data(), edit.size()), static_cast<ssize_t>(edit.size()));
    close(editor);
    EXPECT_EQ(engine.wait(15s), 0) << output();
    EXPECT_EQ(setting(settings(), "Mode"), "21") << output();
}

// Messages of the start that carry outside text (a file name, an option, a
// folder) reach the terminal without control characters.
TEST_F(Cli, StartUpMessagesCarryNoControlCharacters) {
    struct Case {
        std::vector<std::string> argv;
        std::string configHome;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{lumivexor, "--headless", "--input", "/nowhere/\x1b[2J.wav"}, "", 1, "cannot play '/nowhere/?[2J.wav'"},
        {{lumivexor, "--headless", "--x\x1b[2J"}, "", 2, "'--x?[2J'"},
        {{lumivexor, "--headless", "--user-dir"}, "/proc/\x1b[2J", 1, "cannot make the folder /proc/?[2J"},
        {{lumivexor, "list\x9b" "2J"}, "", 2, "unknown command 'list?2J'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> e = env();
        for (std::string& x : e)
            if (!c.configHome.empty() && x.rfind("XDG_CONFIG_HOME=", 0) == 0) x = "XDG_CONFIG_HOME=" + c.configHome;
        fs::remove(log());
        e2e::Child run(c.argv, e, work, log());
        EXPECT_EQ(run.wait(15s), c.code) << output();
        EXPECT_NE(output().find(c.says), std::string::npos) << output();
        EXPECT_EQ(output().find('\x1b'), std::string::npos) << output();
    }
}

// --user-dir: the per-user folder is made and filled on first use, a
// relative --input still means the file where the program was started, and
// nothing of the user's is replaced on the next start.
TEST_F(Cli, TheUserFolderIsMadeOnFirstUseAndNeverOverwritten) {
    const std::string folder = scratch.path() + "/config/lumivexor";
    e2e::Child engine = start({"--user-dir"});
    ASSERT_TRUE(logSays("No device found", 10s)) << output();
    EXPECT_EQ(stop(engine), 0);
    EXPECT_EQ(output().find("cannot"), std::string::npos) << output();
    EXPECT_TRUE(fs::is_regular_file(folder + "/settings.ini"));
    EXPECT_FALSE(fs::exists(settings())) << "nothing written where it was started";
    EXPECT_EQ(e2e::readFile(folder + "/effect.sdu"), e2e::readFile(LV_SOURCE_DIR "/Files/effect.sdu"));
    for (const char* part : {"Cover", "Pointers", "Video", "Help"}) {
        EXPECT_TRUE(fs::is_symlink(folder + "/Files/" + part)) << part;
        EXPECT_TRUE(fs::equivalent(folder + "/Files/" + part, std::string(LV_SOURCE_DIR "/Files/") + part)) << part;
    }

    std::ofstream(folder + "/effect.sdu") << "my own\n";
    fs::remove(folder + "/Files/Video");
    fs::create_directory(folder + "/Files/Video");
    fs::remove(folder + "/Files/Cover");
    fs::create_symlink(folder + "/nowhere", folder + "/Files/Cover");
    fs::remove(log());
    engine = start({"--user-dir"});
    ASSERT_TRUE(logSays("No device found", 10s)) << output();
    EXPECT_EQ(stop(engine), 0);
    EXPECT_EQ(e2e::readFile(folder + "/effect.sdu"), "my own\n");
    EXPECT_TRUE(fs::is_directory(folder + "/Files/Video") && !fs::is_symlink(folder + "/Files/Video"));
    EXPECT_EQ(fs::read_symlink(folder + "/Files/Cover"), folder + "/nowhere");
}

// With a display, `lumivexor --user-dir` moves to the per-user folder and
// starts the window there (Qt's offscreen platform stands in for the
// display): the same process becomes the window program, working in that
// folder.
TEST_F(Cli, WithADisplayTheWindowStartsInTheUserFolder) {
    const std::string folder = scratch.path() + "/config/lumivexor";
    std::vector<std::string> e = env();
    e.push_back("DISPLAY=:lv-none");
    e.push_back("QT_QPA_PLATFORM=offscreen");
    e2e::Child window({lumivexor, "--user-dir"}, e, work, log());
    const std::string proc = "/proc/" + std::to_string(window.pid());
    auto inFolder = [&] {
        std::error_code ec;
        return e2e::readFile(proc + "/comm").rfind("lumivexor-wind", 0) == 0 &&
               fs::read_symlink(proc + "/cwd", ec) == folder;
    };
    EXPECT_TRUE(waitUntil(inFolder, 15s)) << output();
    EXPECT_TRUE(fs::is_regular_file(folder + "/effect.sdu"));
    EXPECT_EQ(stop(window), 0) << output();
    EXPECT_FALSE(fs::exists(settings())) << "nothing written where it was started";
}

// A stop in the window program's first moments, before it has set up
// anything, still takes the handled way out (exit 0), however fast or slow
// the machine: the stop is sent the moment the process has become the
// window program.
TEST_F(Cli, AWindowStoppedAtOnceStillExitsCleanly) {
    std::vector<std::string> e = env();
    e.push_back("DISPLAY=:lv-none");
    e.push_back("QT_QPA_PLATFORM=offscreen");
    e2e::Child window({lumivexor, "--user-dir"}, e, work, log());
    const std::string comm = "/proc/" + std::to_string(window.pid()) + "/comm";
    const auto until = e2e::Clock::now() + 15s;
    while (e2e::readFile(comm).rfind("lumivexor-wind", 0) != 0 && e2e::Clock::now() < until) std::this_thread::yield();
    EXPECT_EQ(stop(window), 0) << output();
}

// A display that is named but does not answer: `lumivexor` says so and runs
// headless; the window program started by itself ends with code 1 and the
// reason instead of aborting.
TEST_F(Cli, ADisplayThatDoesNotAnswerIsSaidNotACrash) {
    std::vector<std::string> e = env();
    e.push_back("DISPLAY=:lv-none\x1b[31m");
    e2e::Child engine({lumivexor}, e, work, log());
    EXPECT_TRUE(logSays("the display ':lv-none?[31m' (DISPLAY) does not answer: running headless")) << output();
    EXPECT_EQ(e2e::readFile("/proc/" + std::to_string(engine.pid()) + "/comm"), "lumivexor\n");
    EXPECT_EQ(stop(engine), 0) << output();

    fs::remove(log());
    e2e::Child window({LV_BINARY_DIR "/app/lumivexor-window"}, e, work, log());
    EXPECT_EQ(window.wait(15s), 1) << output();
    EXPECT_NE(output().find("so the window cannot open"), std::string::npos) << output();
    EXPECT_EQ(output().find('\x1b'), std::string::npos) << output();
}

// In a folder without an effect file the shipped one is read (not copied).
TEST_F(Cli, WithoutAnEffectFileTheShippedOneIsRead) {
    e2e::Child engine = start();
    ASSERT_TRUE(logSays("No device found", 10s)) << output();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(stop(engine), 0);
    EXPECT_EQ(output().find(".sdu"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(work + "/effect.sdu"));
}

// The sound server's side: the source in use, a source that is not there,
// and the stream's stable names.
class CliCapture : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        ASSERT_TRUE(pulse.start()) << "cannot start a private PulseAudio daemon";
    }
    e2e::Child capture(const std::string& source) {
        std::vector<std::string> e = env();
        for (const std::string& x : pulse.clientEnv())
            if (x.rfind("PULSE_SERVER=", 0) == 0) e.push_back(x);
        return e2e::Child({lumivexor, "--headless", "--quiet", "--source", source}, e, work, log());
    }
    std::string sourceOutputs() {
        const std::string out = scratch.path() + "/outputs.txt";
        e2e::run({"sh", "-c", "pactl list source-outputs > '" + out + "'"}, pulse.clientEnv());
        return e2e::readFile(out);
    }
    e2e::PulseDaemon pulse{scratch.path()};
};

TEST_F(CliCapture, MonitorIsTheDefaultOutputsMonitorUnderStableNames) {
    e2e::Child engine = capture("monitor");
    EXPECT_TRUE(logSays("capturing what LvSink plays (lvsink.monitor)")) << output();
    std::string outputs;
    EXPECT_TRUE(waitUntil([&] { return (outputs = sourceOutputs()).find("Lumivexor") != std::string::npos; }, 10s));
    EXPECT_NE(outputs.find("application.name = \"Lumivexor\""), std::string::npos) << outputs;
    EXPECT_NE(outputs.find("application.id = \"lumivexor\""), std::string::npos) << outputs;
    EXPECT_NE(outputs.find("media.name = \"Sound for the lights\""), std::string::npos) << outputs;
    EXPECT_EQ(stop(engine), 0);
    EXPECT_EQ(count(output(), "capturing "), 1) << output();
}

// A sound server that is there but does not answer (stopped, hung) is
// said in words, not as an error code of nothing ("OK").
TEST_F(CliCapture, AServerThatDoesNotAnswerIsSaidInWords) {
    pulse.freeze(true);
    std::vector<std::string> e = env();
    for (const std::string& x : pulse.clientEnv())
        if (x.rfind("PULSE_SERVER=", 0) == 0) e.push_back(x);
    e2e::Child list({lumivexor, "--list-sources"}, e, work, log());
    EXPECT_EQ(list.wait(20s), 1) << output();
    pulse.freeze(false);
    EXPECT_NE(output().find("cannot list the capture sources: the sound server does not answer"), std::string::npos)
        << output();
    EXPECT_EQ(output().find("OK"), std::string::npos) << output();
}

TEST_F(CliCapture, ASourceThatIsNotThereIsSaidOnceAndTriedAgain) {
    e2e::Child engine = capture("lvnosuch");
    EXPECT_TRUE(logSays("there is no sound source 'lvnosuch' (lumivexor --list-sources lists them)")) << output();
    std::this_thread::sleep_for(4500ms);
    EXPECT_EQ(count(output(), "lvnosuch"), 1) << output();
    // It comes: the capture finds it by itself.
    e2e::run({"pactl", "load-module", "module-remap-source", "master=lvsink.monitor", "source_name=lvnosuch"},
             pulse.clientEnv());
    EXPECT_TRUE(logSays("capturing from lvnosuch")) << output();
    EXPECT_EQ(stop(engine), 0);
}

}  // namespace
