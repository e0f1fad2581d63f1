// The engine as an MQTT device against Debian's mosquitto: a private broker
// per case, the engine playing music from a file with its frames on a
// pseudo-terminal, Home Assistant played by mosquitto_sub and mosquitto_pub.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <fstream>

#include "mqtt_broker.h"
#include "tests/e2e/e2e_support.h"
#include "tools/test_music.h"

namespace {

using namespace std::chrono_literals;
using e2e::Clock;
using e2e::Frame;
using e2e::readFile;
using e2e::waitUntil;
using mqtttest::Broker;
using mqtttest::Seen;

// LV_BINARY_DIR is a string macro supplied at build time and pasted in front of the path to the
// built engine.
const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";

// Computed once, from this machine's host name, the same way the engine's topics are named on this
// host.
const std::string base = mqtttest::engineTopicBase();

// Text that is not a JSON object, such as the empty string last returns when nothing was seen,
// gives an empty object.
QJsonObject json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

// The engine with music from a file and frames on a pty.
struct Engine {
    // Holds song.wav, settings.ini, engine.log and anything the engine writes into its working
    // directory.
    std::string work;
    // Provides the pseudo-terminal whose slave path goes into the settings as the serial port, and
    // collects the frames written to it.
    e2e::FrameCollector serial;
    e2e::Child child;
    int runs = 0;

    explicit Engine(const std::string& dir, const std::string& extraSettings = {}) : work(dir) {
        lv::media::writeMusic(work + "/song.wav", {{20.0, true}});
        // The settings lines end in CRLF, and extraSettings is appended as it is, so it must bring
        // its own CRLF line ends.
        std::ofstream(work + "/settings.ini") << "Language = English\r\nRSenabled = 1\r\nConnect = " << serial.slavePath()
                                              << "\r\nKnobR = 100\r\nMode = 1\r\n" << extraSettings;
    }
    // Each call replaces child, so the tests stop the previous run (signal and wait) before
    // starting again; XDG_RUNTIME_DIR points at the work dir and the extra env entries follow it.
    void start(const std::vector<std::string>& extra, const std::vector<std::string>& env = {}) {
        std::vector<std::string> args = {lumivexor, "--headless", "--quiet", "--input", work + "/song.wav", "--loop"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<std::string> e = {"XDG_RUNTIME_DIR=" + work};
        e.insert(e.end(), env.begin(), env.end());
        child = e2e::Child(args, e, work, work + "/engine.log");
        ++runs;
    }
    std::string log() const { return "engine log:\n" + readFile(work + "/engine.log"); }
    bool framesFlow() {
        // Counts frames before waiting, so only frames arriving now count: more than 10 new ones
        // within 20 s.
        const size_t n = serial.count();
        return waitUntil([&] { return serial.count() > n + 10; }, 20s);
    }
    bool logSays(const std::string& text, std::chrono::milliseconds limit = 20s) const {
        // Rereads the whole log on each poll, so a match anywhere in it, old or new, satisfies the
        // wait.
        return waitUntil([&] { return readFile(work + "/engine.log").find(text) != std::string::npos; }, limit);
    }
    std::string settings() const { return readFile(work + "/settings.ini"); }
};

// Keeps the frames stamped at or after from.
std::vector<Frame> framesSince(const e2e::FrameCollector& c, Clock::time_point from) {
    std::vector<Frame> out;
    for (const Frame& f : c.frames())
        if (f.at >= from) out.push_back(f);
    return out;
}

int highest(const std::vector<Frame>& frames) {
    // Starts at 0, so an empty list gives 0.
    int top = 0;
    for (const Frame& f : frames) top = std::max(top, *std::max_element(f.levels.begin(), f.levels.end()));
    return top;
}

// The newest payload on a topic, empty when none.
std::string last(const mqtttest::Watcher& w, const std::string& topic) {
    std::string out;
    for (const Seen& s : w.seen())
        if (s.topic == topic) out = s.payload;
    return out;
}

class Mqtt : public ::testing::Test {
protected:
    e2e::ScratchDir scratch;
    // Declared after scratch, so the scratch directory exists when its path is taken; every test
    // gets a fresh one.
    std::string dir = scratch.path();
};

TEST_F(Mqtt, TheDeviceAppearsInHomeAssistantAndObeysIt) {
    Broker broker(dir, Broker::Kind::open);
    ASSERT_TRUE(broker.start()) << broker.log();
    // Home Assistant has announced itself before (retained): the engine
    // must not take that as a command, nor answer more than once.
    mqtttest::Watcher watch(broker, "#", dir + "/watch.txt");
    Engine e(dir);
    e.start({"--mqtt", "127.0.0.1:" + std::to_string(broker.port())});
    ASSERT_TRUE(e.framesFlow()) << e.log();
    ASSERT_TRUE(watch.waitFor(base + "/availability", "online", 20s)) << e.log();
    ASSERT_TRUE(e.logSays("MQTT: connected to the broker 127.0.0.1:" + std::to_string(broker.port()))) << e.log();
    ASSERT_TRUE(watch.waitFor(base + "/light/state", "", 10s, "\"state\":\"ON\"")) << e.log();

    // The configs, retained, as a subscriber who comes later sees them.
    const std::vector<Seen> configs = mqtttest::subscribe(broker, "homeassistant/#", 3, true);
    std::map<std::string, QJsonObject> byObject;
    for (const Seen& s : configs) {
        EXPECT_TRUE(s.retained) << s.topic;
        // An empty retained payload is a removed config, not a device entity.
        if (s.payload.empty()) continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(s.payload), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << s.topic << " " << s.payload;
        // homeassistant/COMPONENT/NODE/OBJECT/config
        const size_t c0 = 14, c1 = s.topic.find('/', c0), n1 = s.topic.find('/', c1 + 1), o1 = s.topic.find('/', n1 + 1);
        byObject[s.topic.substr(c0, c1 - c0) + ":" + s.topic.substr(n1 + 1, o1 - n1 - 1)] = doc.object();
    }
    for (const char* key : {"light:light", "select:effect", "number:effect_speed", "number:agc_speed",
                            "number:fall_speed", "number:background_brightness", "number:background_colour",
                            "number:effect_delay", "sensor:state", "binary_sensor:serial", "button:battery",
                            "button:next"})
        EXPECT_TRUE(byObject.count(key)) << key;
    // rfind with position 0 is a prefix test, so this counts the keys that start with "number:".
    EXPECT_EQ(std::count_if(byObject.begin(), byObject.end(), [](auto& p) { return p.first.rfind("number:", 0) == 0; }), 15);
    const QJsonObject light = byObject["light:light"];
    EXPECT_EQ(light["device"].toObject()["name"].toString().toStdString(), "Lumivexor on " + std::string([] {
                  char n[256] = {};
                  gethostname(n, sizeof n - 1);
                  return std::string(n);
              }()));
    const QJsonArray modes = light["effect_list"].toArray();
    // Mode 7's name is reused to set the mode, and the settings check at exit expects Mode = 7.
    ASSERT_EQ(modes.size(), 30);
    const std::string mode7 = modes[7].toString().toStdString();
    EXPECT_EQ(mode7, "Stereo >=<");
    const QJsonArray effects = byObject["select:effect"]["options"].toArray();
    ASSERT_GT(effects.size(), 2);
    EXPECT_EQ(byObject["number:effect_delay"]["unit_of_measurement"].toString(), "s");
    // A minimum of 60 is why the junk value "5" for key_interval below must be refused.
    EXPECT_EQ(byObject["number:key_interval"]["unit_of_measurement"].toString(), "ms");
    EXPECT_EQ(byObject["number:key_interval"]["min"].toDouble(), 60);

    // Off: every channel dark on the serial port.
    ASSERT_TRUE(mqtttest::publish(broker, base + "/light/set", R"({"state":"OFF"})"));
    ASSERT_TRUE(waitUntil([&] {
        const auto f = e.serial.frames();
        // More than 30 frames makes sure there are 25 at the end to test, and every one of them
        // must be dark.
        return f.size() > 30 && std::all_of(f.end() - 25, f.end(), e2e::dark);
    }, 10s)) << e.log();
    ASSERT_TRUE(watch.waitFor(base + "/light/state", "", 5s, "\"state\":\"OFF\""));

    // On at 128: half the brightness knob, the light says so.
    ASSERT_TRUE(mqtttest::publish(broker, base + "/light/set", R"({"state":"ON","brightness":128})"));
    ASSERT_TRUE(watch.waitFor(base + "/light/state", "", 5s, "\"brightness\":128")) << e.log();
    // The 200 ms margin leaves out frames sent before the change took effect.
    const auto half = Clock::now() + 200ms;
    ASSERT_TRUE(waitUntil([&] { return framesSince(e.serial, half).size() > 150; }, 20s));
    const int top = highest(framesSince(e.serial, half));
    EXPECT_GT(top, 0);
    // At half brightness no channel may go above 128, while a top above 0 shows the light is still
    // on.
    EXPECT_LE(top, 128);

    // A mode by its name, an effect by its name, a number.
    ASSERT_TRUE(mqtttest::publish(broker, base + "/light/set", "{\"effect\":\"" + mode7 + "\"}"));
    ASSERT_TRUE(watch.waitFor(base + "/light/state", "", 5s, "\"effect\":\"" + mode7 + "\"")) << e.log();
    const std::string effect = effects[1].toString().toStdString();
    ASSERT_TRUE(mqtttest::publish(broker, base + "/effect/set", effect));
    ASSERT_TRUE(watch.waitFor(base + "/effect/state", effect, 5s)) << e.log();
    ASSERT_TRUE(mqtttest::publish(broker, base + "/number/effect_repeats/set", "10"));
    ASSERT_TRUE(watch.waitFor(base + "/number/effect_repeats/state", "10", 5s)) << e.log();
    // The delay in seconds: 4.74 s is 10 of the pause clock's units.
    ASSERT_TRUE(mqtttest::publish(broker, base + "/number/effect_delay/set", "4.74"));
    ASSERT_TRUE(watch.waitFor(base + "/number/effect_delay/state", "4.74", 5s)) << e.log();

    // Junk changes nothing and is said.
    const std::pair<std::string, std::string> junk[] = {
        {"/light/set", "not json"},
        {"/light/set", std::string(100000, '{')},
        {"/light/set", R"({"brightness":"full"})"},
        {"/light/set", R"({"state":"OFF","effect":"No such mode"})"},
        {"/effect/set", "No such effect"},
        {"/number/agc_speed/set", "fast"},
        {"/number/key_interval/set", "5"},
        {"/battery/press", "twice"},
    };
    for (const auto& [topic, payload] : junk) ASSERT_TRUE(mqtttest::publish(broker, base + topic, payload));
    // Only two refusals are checked in the log; the states checked after the flood show that the
    // rest changed nothing, the OFF in the unknown-mode case included.
    ASSERT_TRUE(e.logSays("was ignored: no mode or effect is called \"No such effect\"")) << e.log();
    EXPECT_TRUE(e.logSays("was ignored: not a JSON object")) << e.log();
    // A flood of commands: bounded, the frames go on.
    e2e::run({"sh", "-c", "yes '{\"brightness\":128}' | head -n 3000 | mosquitto_pub -h 127.0.0.1 -p " +
                              std::to_string(broker.port()) + " -l -t " + base + "/light/set"},
             {});
    ASSERT_TRUE(e.framesFlow()) << e.log();
    const QJsonObject now = json(last(watch, base + "/light/state"));
    EXPECT_EQ(now["state"].toString(), "ON");
    EXPECT_EQ(now["brightness"].toInt(), 128);
    EXPECT_EQ(now["effect"].toString().toStdString(), mode7);
    // These two numbers were targets of the junk above and must keep their values.
    EXPECT_EQ(last(watch, base + "/number/agc_speed/state"), "0.02");
    EXPECT_EQ(last(watch, base + "/number/key_interval/state"), "627");
    EXPECT_EQ(last(watch, base + "/effect/state"), effect);

    // The mode chosen through MQTT is saved at exit, as the window's would be.
    e.child.signal(SIGTERM);
    EXPECT_EQ(e.child.wait(15s), 0) << e.log();
    const std::string ini = e.settings();
    EXPECT_NE(ini.find("\r\nMode = 7\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nPos_x_24 = 9\r\n"), std::string::npos) << ini;
    // The delay of 4.74 s is 10 pause-clock units, and the protocol test shows
    // sliderPositionFor(23, 10.0) is 27.
    EXPECT_NE(ini.find("\r\nPos_x_23 = 27\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nMqtt = 127.0.0.1:" + std::to_string(broker.port()) + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nMqttId = "), std::string::npos) << ini;
    // Home Assistant's announcement was not answered by commands; the will
    // said offline when the engine went.
    EXPECT_TRUE(watch.waitFor(base + "/availability", "offline", 10s));
}

TEST_F(Mqtt, TheWillSaysOfflineWhenKilledAndTheDeviceComesBackAsItself) {
    Broker broker(dir, Broker::Kind::open);
    ASSERT_TRUE(broker.start()) << broker.log();
    mqtttest::Watcher watch(broker, base + "/availability", dir + "/watch.txt");
    Engine e(dir);
    const std::string where = "127.0.0.1:" + std::to_string(broker.port());
    e.start({"--mqtt", where});
    ASSERT_TRUE(watch.waitFor(base + "/availability", "online", 20s)) << e.log();
    std::vector<Seen> configs;
    // Polls until exactly one retained light config exists, and keeps its topic for comparison.
    ASSERT_TRUE(waitUntil([&] {
        configs = mqtttest::subscribe(broker, "homeassistant/light/#", 1, true);
        return configs.size() == 1;
    }, 10s));
    // SIGKILL leaves no chance for a clean disconnect, so the offline message has to come from the
    // broker publishing the will.
    e.child.signal(SIGKILL);
    e.child.wait(5s);
    ASSERT_TRUE(watch.waitFor(base + "/availability", "offline", 10s));
    // A new subscriber writing to a new file can only see offline at once if that message was
    // retained.
    std::remove((dir + "/watch.txt").c_str());
    mqtttest::Watcher again(broker, base + "/availability", dir + "/again.txt");
    ASSERT_TRUE(again.waitFor(base + "/availability", "offline", 5s));   // retained
    // With no --mqtt argument the broker address must come from the Mqtt setting.
    e.start({});   // "Mqtt" from the settings
    ASSERT_TRUE(again.waitFor(base + "/availability", "online", 20s)) << e.log();
    std::vector<Seen> after;
    ASSERT_TRUE(waitUntil([&] {
        after = mqtttest::subscribe(broker, "homeassistant/light/#", 1, true);
        return after.size() == 1;
    }, 10s));
    // The same config topic means the same node ID was used again after the restart.
    EXPECT_EQ(after[0].topic, configs[0].topic);   // the same device, not a new one
    // After 2 more seconds there is still just one light config, so no second device was
    // announced.
    EXPECT_EQ(mqtttest::subscribe(broker, "homeassistant/light/#", 2, true).size(), 1u);
}

TEST_F(Mqtt, ABrokerThatGoesAwayIsReachedAgainAndOneThatNeverAnswersHoldsUpNothing) {
    Broker broker(dir, Broker::Kind::open);
    ASSERT_TRUE(broker.start()) << broker.log();
    Engine e(dir);
    e.start({"--mqtt", "127.0.0.1:" + std::to_string(broker.port())});
    ASSERT_TRUE(e.logSays("MQTT: connected to the broker")) << e.log();
    broker.stop();
    ASSERT_TRUE(e.logSays("MQTT: cannot reach the broker 127.0.0.1:" + std::to_string(broker.port()))) << e.log();
    // port_ was fixed at construction, so the broker comes back on the same port; with persistence
    // false it keeps no retained messages.
    ASSERT_TRUE(broker.start()) << broker.log();   // the same port, nothing retained
    const auto back = Clock::now();
    mqtttest::Watcher watch(broker, "homeassistant/light/#", dir + "/watch.txt");
    // The watcher sees something only after the engine reconnects and publishes its configs again,
    // which is expected within 10 s.
    ASSERT_TRUE(waitUntil([&] { return !watch.seen().empty(); }, 15s)) << e.log();
    EXPECT_LT(Clock::now() - back, 10s);
    // Each state said once: connected twice, cannot reach once.
    const std::string log = readFile(e.work + "/engine.log");
    size_t n = 0;
    // Each search starts one past the previous hit, counting every occurrence of the text.
    for (size_t at = log.find("cannot reach the broker"); at != std::string::npos; at = log.find("cannot reach the broker", at + 1)) ++n;
    EXPECT_EQ(n, 1u) << log;

    // A "broker" that takes the connection and never says a word: the
    // frames keep their 24 ms.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(silent, 8), 0);
    // Bound to port 0, so getsockname gives the port the kernel chose.
    getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    e.child.signal(SIGTERM);
    e.child.wait(15s);
    // A fresh directory and engine, so no Mqtt setting carries over from the run before.
    e2e::ScratchDir other;
    Engine quiet(other.path());
    quiet.start({"--mqtt", "127.0.0.1:" + std::to_string(ntohs(a.sin_port))});
    ASSERT_TRUE(quiet.framesFlow()) << quiet.log();
    const auto from = Clock::now();
    std::this_thread::sleep_for(3s);
    const auto frames = framesSince(quiet.serial, from);
    EXPECT_GT(frames.size(), 100u);
    auto longest = 0ms;
    // The longest gap between consecutive frames over the 3 s must stay under 100 ms.
    for (size_t i = 1; i < frames.size(); ++i)
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(frames[i].at - frames[i - 1].at));
    EXPECT_LT(longest, 100ms);
    close(silent);
}

TEST_F(Mqtt, PasswordAndTls) {
    {
        Broker broker(dir, Broker::Kind::password);
        ASSERT_TRUE(broker.start()) << broker.log();
        e2e::ScratchDir w;
        Engine e(w.path());
        // Asked once from a pipe; kept as typed, for its owner only.
        ASSERT_EQ(e2e::run({"sh", "-c", "cd " + e.work + " && echo wrong-pass | " + lumivexor + " --mqtt-password"}, {}), 0);
        struct stat st {};
        ASSERT_EQ(stat((e.work + "/mqtt-password").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(readFile(e.work + "/mqtt-password"), "wrong-pass\n");
        // User "ha" with the stored wrong password, so the broker refuses the login.
        e.start({"--mqtt", "ha@127.0.0.1:" + std::to_string(broker.port())});
        ASSERT_TRUE(e.logSays("refused the log-in")) << e.log();
        e.child.signal(SIGTERM);
        e.child.wait(15s);
        // Overwrites the stored password with the right one; the restart after it takes the broker
        // from the saved settings.
        ASSERT_EQ(e2e::run({"sh", "-c", "cd " + e.work + " && echo secret-pass | " + lumivexor + " --mqtt-password"}, {}), 0);
        mqtttest::Watcher watch(broker, base + "/availability", dir + "/pw.txt");
        e.start({});
        ASSERT_TRUE(watch.waitFor(base + "/availability", "online", 20s)) << e.log() << broker.log();
        broker.stop();
    }
    // Its own directory, so the TLS broker's config and certificates do not mix with the files of
    // the password broker.
    e2e::ScratchDir tlsDir;
    Broker broker(tlsDir.path(), Broker::Kind::tls);
    ASSERT_TRUE(broker.start()) << broker.log();
    mqtttest::Watcher watch(broker, base + "/availability", tlsDir.path() + "/tls.txt");
    e2e::ScratchDir w;
    Engine e(w.path());
    // The test CA stands in for the system's certificate store.
    e.start({"--mqtt", "mqtts://localhost:" + std::to_string(broker.port())}, {"SSL_CERT_FILE=" + broker.caFile()});
    ASSERT_TRUE(watch.waitFor(base + "/availability", "online", 20s)) << e.log() << broker.log();
    // Without the CA the broker's certificate is refused: never connected.
    e.child.signal(SIGTERM);
    e.child.wait(15s);
    e2e::ScratchDir w2;
    Engine stranger(w2.path());
    // A cert file that does not exist leaves no trusted CA, so verifying the broker's certificate
    // fails.
    stranger.start({"--mqtt", "mqtts://localhost:" + std::to_string(broker.port())}, {"SSL_CERT_FILE=/nonexistent"});
    ASSERT_TRUE(stranger.logSays("MQTT: cannot reach the broker")) << stranger.log();
    EXPECT_EQ(readFile(stranger.work + "/engine.log").find("MQTT: connected"), std::string::npos);
}

TEST_F(Mqtt, OffRemovesTheDeviceFromHomeAssistant) {
    Broker broker(dir, Broker::Kind::open);
    ASSERT_TRUE(broker.start()) << broker.log();
    Engine e(dir);
    e.start({"--mqtt", "127.0.0.1:" + std::to_string(broker.port())});
    // More than 20 retained configs means the discovery messages have been published.
    ASSERT_TRUE(waitUntil([&] { return mqtttest::subscribe(broker, "homeassistant/#", 1, true).size() > 20; }, 20s));
    e.child.signal(SIGTERM);
    ASSERT_EQ(e.child.wait(15s), 0);
    // With "off" the engine must clear its retained configs, which the loop below checks as no
    // non-empty payloads, and drop Mqtt from the settings.
    e.start({"--mqtt", "off"});
    ASSERT_TRUE(e.framesFlow()) << e.log();
    ASSERT_TRUE(waitUntil([&] {
        for (const Seen& s : mqtttest::subscribe(broker, "homeassistant/#", 1, true))
            if (!s.payload.empty()) return false;
        return true;
    }, 20s));
    EXPECT_EQ(e.settings().find("Mqtt = "), std::string::npos) << e.settings();
}

}  // namespace
