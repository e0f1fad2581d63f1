// MQTT in the window, on a real X server (Xvfb): commands from the broker
// move the window's own controls, which show it, and are saved at exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "mqtt_broker.h"
#include "tests/e2e/e2e_support.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Paths into the build tree, fixed at compile time by LV_BINARY_DIR; the second is a helper that
// is run later to close the window by its title.
const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";
const std::string xClose = LV_BINARY_DIR "/tests/e2e/lv-x-close";


// Starts an X server, a broker and a watcher, then the app with a settings file that points its
// MQTT at that broker. It checks that two commands reach both the state topics and the knob's
// pixels, and that closing the window writes the new values back to the settings.
TEST(MqttWindow, TheWindowsControlsFollowTheBroker) {
    e2e::ScratchDir scratch;
    const std::string work = scratch.path();
    e2e::Child xvfb;
    const std::string display = e2e::startXvfb(work, &xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::ofstream(work + "/effect.sdu") << e2e::readFile(LV_SOURCE_DIR "/Files/effect.sdu");
    // The app runs with the scratch folder as its working folder, so the effect file is copied
    // there and the Files folder is reached through a link.
    fs::create_directory_symlink(LV_SOURCE_DIR "/Files", work + "/Files");

    mqtttest::Broker broker(work, mqtttest::Broker::Kind::open);
    ASSERT_TRUE(broker.start()) << broker.log();
    const std::string base = mqtttest::engineTopicBase();
    // The watcher subscribes to every topic under the base before the app starts, so the app's
    // first state message is not missed.
    mqtttest::Watcher watch(broker, base + "/#", work + "/watch.txt");
    std::ofstream(work + "/settings.ini", std::ios::binary)
        << "\xEF\xBB\xBF\r\nLanguage = English\r\nMode = 1\r\nKnobR = 100\r\nMqtt = 127.0.0.1:" << broker.port() << "\r\n";
    const std::vector<std::string> env = {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + work,
                                          "PULSE_SERVER=unix:" + work + "/no-server"};
    e2e::Child app({lumivexor}, env, work, work + "/window.log");
    // The first state with brightness 255 shows that the app has connected and published. On a 30
    // s timeout the app's log is printed.
    ASSERT_TRUE(watch.waitFor(base + "/light/state", "", 30s, "\"brightness\":255")) << e2e::readFile(work + "/window.log");
    // The window shows once its splash has had its time.
    std::string id;
    ASSERT_TRUE(e2e::waitUntil([&] {
        id = e2e::commandOutput("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Lumivexor$' 2>/dev/null");
        return !id.empty();
    }, 30s)) << e2e::readFile(work + "/window.log");
    // xdotool may print several ids, one per line, and only the first is kept.
    id = id.substr(0, id.find('\n'));
    // The brightness knob's area, as pixels.
    auto knob = [&] {
        // Only a hash of the cropped pixels is kept, so two calls compare equal exactly when those
        // pixels did not change.
        return e2e::commandOutput("DISPLAY=" + display + " import -window " + id + " -crop 88x88+337+98 rgb:- 2>/dev/null | md5sum");
    };
    const std::string before = knob();

    ASSERT_TRUE(mqtttest::publish(broker, base + "/light/set", R"({"brightness":0,"effect":"Stereo >=<"})"));
    ASSERT_TRUE(watch.waitFor(base + "/light/state", "", 10s, "\"brightness\":0,")) << e2e::readFile(work + "/window.log");
    // EXPECT rather than ASSERT, so a knob that did not turn is reported while the rest of the
    // test still runs.
    EXPECT_TRUE(e2e::waitUntil([&] { return knob() != before; }, 5s)) << "the knob did not turn";
    ASSERT_TRUE(mqtttest::publish(broker, base + "/number/effect_repeats/set", "64"));
    ASSERT_TRUE(watch.waitFor(base + "/number/effect_repeats/state", "64", 10s));
    const std::string shot = work + "/shot.png";
    e2e::commandOutput("DISPLAY=" + display + " import -window root " + shot);
    // When LV_KEEP_SHOT is set, it names the path the screenshot is copied to.
    if (const char* keep = std::getenv("LV_KEEP_SHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);

    // The window is closed through X, so the app takes its normal exit path; the saved values
    // checked below depend on that path.
    ASSERT_EQ(std::system(("DISPLAY=" + display + " " + xClose + " Lumivexor").c_str()), 0);
    EXPECT_EQ(app.wait(15s), 0) << e2e::readFile(work + "/window.log");
    const std::string ini = e2e::readFile(work + "/settings.ini");
    // Each search takes a whole CRLF-bounded line, so a key matches only with exactly that value.
    EXPECT_NE(ini.find("\r\nMode = 7\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nKnobR = 170.000000\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nPos_x_24 = 63\r\n"), std::string::npos) << ini;
}

}  // namespace
