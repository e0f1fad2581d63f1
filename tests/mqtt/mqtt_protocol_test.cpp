// The MQTT side's pure readers and writers: the broker's address, the
// command payloads (junk included), the numbers' values and the discovery
// messages against the fields Home Assistant's MQTT discovery requires.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <map>

#include "mqtt/mqtt_discovery.h"
#include "mqtt/mqtt_protocol.h"

namespace {

using namespace lv::mqtt;

TEST(MqttBroker, AddressesAndTheirPortsAndTls) {
    struct Case {
        const char* text;
        bool ok;
        const char* user;
        const char* host;
        int port;
        bool tls;
    };
    const Case cases[] = {
        {"192.168.1.10", true, "", "192.168.1.10", 1883, false},
        {"broker.local:1884", true, "", "broker.local", 1884, false},
        {"ha@broker.local", true, "ha", "broker.local", 1883, false},
        {"ha@broker.local:8883", true, "ha", "broker.local", 8883, true},
        {"mqtts://broker.local", true, "", "broker.local", 8883, true},
        {"mqtts://me@broker.local:9000", true, "me", "broker.local", 9000, true},
        {"mqtt://broker.local/", true, "", "broker.local", 1883, false},
        {"[::1]:1883", true, "", "::1", 1883, false},
        {"[fe80::1]", true, "", "fe80::1", 1883, false},
        {"", false},
        {"@host", false},
        {"host:", false},
        {"host:0", false},
        {"host:65536", false},
        {"host:12x", false},
        {"fe80::1", false},
        {"two words", false},
        {"host\n", false},
        {"a/b", false},
        {"[::1", false},
        {"user@", false},
    };
    for (const Case& c : cases) {
        Broker b;
        ASSERT_EQ(parseBroker(c.text, &b), c.ok) << c.text;
        // A refused address leaves the fields unchecked.
        if (!c.ok) continue;
        EXPECT_EQ(b.user, c.user) << c.text;
        EXPECT_EQ(b.host, c.host) << c.text;
        EXPECT_EQ(b.port, c.port) << c.text;
        EXPECT_EQ(b.tls, c.tls) << c.text;
    }
    EXPECT_TRUE(prefixValid("homeassistant"));
    EXPECT_TRUE(prefixValid("home/assistant"));
    // Refused prefixes: empty, a leading or trailing slash, the wildcards + and #, and whitespace.
    for (const char* bad : {"", "/ha", "ha/", "h+a", "h#", "h a", "h\ta"}) EXPECT_FALSE(prefixValid(bad)) << bad;
    EXPECT_EQ(topicLevel("kitchen-pc.local"), "kitchen-pc_local");
    EXPECT_EQ(topicLevel(""), "lumivexor");
}

TEST(MqttCommands, GoodPayloads) {
    Refusal why;
    // On success the command carries state 0 for OFF and 1 for ON, and brightness -1 when it is
    // absent; on refusal why.key names the reason.
    auto c = parseCommand("light/set", R"({"state":"OFF"})", &why);
    ASSERT_TRUE(c) << why.key;
    EXPECT_EQ(c->kind, Command::Kind::light);
    EXPECT_EQ(c->state, 0);
    EXPECT_EQ(c->brightness, -1);
    c = parseCommand("light/set", R"({"state":"ON","brightness":128,"effect":"Normal mode >","transition":2})", &why);
    ASSERT_TRUE(c) << why.key;
    EXPECT_EQ(c->state, 1);
    EXPECT_EQ(c->brightness, 128);
    EXPECT_EQ(c->effect, "Normal mode >");
    // A bare ON is accepted as well as JSON.
    c = parseCommand("light/set", "ON", &why);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->state, 1);
    c = parseCommand("effect/set", "Running 1LED", &why);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, Command::Kind::effect);
    EXPECT_EQ(c->effect, "Running 1LED");
    c = parseCommand("number/effect_delay/set", "4.5", &why);
    ASSERT_TRUE(c) << why.key;
    EXPECT_EQ(c->kind, Command::Kind::number);
    // c->number indexes numberSpecs, and effect_delay's entry has gadget 23, whose values the
    // numbers test converts.
    EXPECT_EQ(numberSpecs()[static_cast<size_t>(c->number)].gadget, 23);
    EXPECT_DOUBLE_EQ(c->value, 4.5);
    c = parseCommand("battery/press", "PRESS", &why);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, Command::Kind::battery);
    // A next press is accepted even with an empty payload, while the battery press refuses "yes".
    c = parseCommand("next/press", "", &why);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, Command::Kind::nextMode);
}

TEST(MqttCommands, JunkIsRefusedWithAReason) {
    // Covered here: lowercase "on", a numeric state, brightness that is a string, outside 0 to 255
    // or not whole, an empty or overlong effect, a payload one byte over maxPayloadBytes, nan,
    // inf, trailing text, a key_interval below 60, unknown or empty number names, and topics that
    // are not commands.
    const std::pair<const char*, std::string> junk[] = {
        {"light/set", "not json"},
        {"light/set", "{"},
        {"light/set", "[1,2]"},
        {"light/set", "{}"},
        {"light/set", R"({"state":"on"})"},
        {"light/set", R"({"state":1})"},
        {"light/set", R"({"brightness":"128"})"},
        {"light/set", R"({"brightness":256})"},
        {"light/set", R"({"brightness":-1})"},
        {"light/set", R"({"brightness":12.5})"},
        {"light/set", R"({"effect":7})"},
        {"light/set", R"({"effect":""})"},
        {"light/set", R"({"state":"ON","brightness":1e999})"},
        {"light/set", "{\"state\":\"ON\",\"effect\":\"" + std::string(300, 'x') + "\"}"},
        {"light/set", std::string(maxPayloadBytes + 1, ' ')},
        {"effect/set", ""},
        {"effect/set", std::string(201, 'x')},
        {"number/agc_speed/set", "fast"},
        {"number/agc_speed/set", "5"},
        {"number/agc_speed/set", "nan"},
        {"number/agc_speed/set", "inf"},
        {"number/agc_speed/set", "0.5x"},
        {"number/agc_speed/set", ""},
        {"number/key_interval/set", "59"},
        {"number/nothing/set", "1"},
        {"number//set", "1"},
        {"battery/press", "yes"},
        {"light/state", "ON"},
        {"other", "ON"},
    };
    for (const auto& [topic, payload] : junk) {
        Refusal why;
        EXPECT_FALSE(parseCommand(topic, payload, &why)) << topic << " " << payload.substr(0, 80);
        // Every refusal must carry a non-empty reason key.
        EXPECT_FALSE(why.key.empty()) << topic << " " << payload.substr(0, 80);
    }
}

TEST(MqttNumbers, ValuesAreTheSlidersOwnAndComeBackToTheirPositions) {
    // The table's ends are the sliders' ends (position 0 and 63).
    for (const NumberSpec& s : numberSpecs()) {
        if (s.gadget == 10) continue;
        // Values are scaled to the spec's units; whichever end is smaller must equal min, and the
        // other max, within half a step.
        const double a = sliderValueAt(s.gadget, 0) * s.scale, b = sliderValueAt(s.gadget, 63) * s.scale;
        EXPECT_NEAR(std::min(a, b), s.min, s.step / 2 + 1e-6) << s.key;
        EXPECT_NEAR(std::max(a, b), s.max, s.step / 2 + 1e-6) << s.key;
        // Each position's value must map back to a position with the same value; it need not be
        // the same position when neighbouring positions share a value.
        for (int p = 0; p <= 63; ++p) {
            const int back = sliderPositionFor(s.gadget, sliderValueAt(s.gadget, p));
            EXPECT_EQ(sliderValueAt(s.gadget, back), sliderValueAt(s.gadget, p)) << s.key << " " << p;
        }
    }
    EXPECT_EQ(sliderValueAt(24, 63), 64);   // endless repeats
    EXPECT_EQ(sliderValueAt(29, 63), 6);
    EXPECT_EQ(sliderValueAt(30, 63), 60);
    EXPECT_EQ(sliderValueAt(28, 63), 254);
    EXPECT_EQ(sliderPositionFor(29, 1), 10);
    EXPECT_EQ(sliderPositionFor(23, 10.0), 27);   // 2.5 + 27 x 0.27777 = 9.99979
    // The delays in seconds: the pause clock's unit is 1024 / 44100 / 0.049 s.
    EXPECT_NEAR(pauseClockSeconds, 0.4739, 1e-4);
    // Brightness: 128 is half the knob, and the knob's values come back.
    EXPECT_EQ(knobValueForBrightness(128), 32);
    // The knob runs from 0 to 64, so brightness 0 and 255 reach its two ends.
    EXPECT_EQ(knobValueForBrightness(0), 0);
    EXPECT_EQ(knobValueForBrightness(255), 64);
    // Converting each knob value to brightness and back must give the same knob value.
    for (int v = 0; v <= 64; ++v) EXPECT_EQ(knobValueForBrightness(brightnessForKnobValue(v)), v);
}

// The discovery tests check against these values: the ID shows up as lumivexor_0123abcd, kitchen
// in the device name, and lumivexor/kitchen as the topic base.
Device testDevice() { return {"0123abcd", "kitchen", "0.1.0", "homeassistant", "lumivexor/kitchen"}; }

Names testNames() {
    Names n;
    n.light = "Lights";
    n.effect = "Light effect";
    n.state = "State";
    n.serial = "Serial";
    n.battery = "Battery";
    n.next = "Next mode";
    // Quotes in the mode names test JSON escaping; the check on effect_list reads "Mode \"3\""
    // back decoded.
    for (int m = 0; m < 30; ++m) n.modes.push_back("Mode \"" + std::to_string(m) + "\"");
    n.effects = {"Running 1LED", "Running back", "Random"};
    for (int i = 0; i < numberCount; ++i) n.numbers.push_back("Number " + std::to_string(i));
    // A single configured output, in slot 2.
    n.outputs = {{2, "Network light 2: ddp 10.0.0.2"}};
    return n;
}

// The fields Home Assistant's MQTT discovery documentation requires (or
// that a device's entities need to be grouped and shown as available), per
// platform.
const std::map<std::string, std::vector<std::string>> required = {
    {"light", {"command_topic", "schema"}},
    {"select", {"command_topic", "options"}},
    {"number", {"command_topic"}},
    {"sensor", {"state_topic"}},
    {"binary_sensor", {"state_topic"}},
    {"button", {"command_topic"}},
};

TEST(MqttDiscovery, EveryConfigIsJsonWithTheFieldsItsPlatformNeeds) {
    const Device d = testDevice();
    const std::vector<Message> messages = discoveryMessages(d, testNames());
    std::map<std::string, int> perPlatform;
    int empty = 0;
    for (const Message& m : messages) {
        // homeassistant/<component>/<node>/<object>/config
        ASSERT_EQ(m.topic.rfind("homeassistant/", 0), 0u) << m.topic;
        ASSERT_EQ(m.topic.substr(m.topic.size() - 7), "/config") << m.topic;
        // The component is the text between "homeassistant/" (14 characters) and the next slash.
        const std::string component = m.topic.substr(14, m.topic.find('/', 14) - 14);
        ASSERT_TRUE(required.count(component)) << m.topic;
        EXPECT_NE(m.topic.find("/lumivexor_0123abcd/"), std::string::npos) << m.topic;
        if (m.payload.empty()) {
            ++empty;   // an output slot not configured
            continue;
        }
        ++perPlatform[component];
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(m.payload), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << m.payload;
        const QJsonObject o = doc.object();
        for (const std::string& field : required.at(component))
            EXPECT_TRUE(o.contains(QString::fromStdString(field))) << m.topic << " lacks " << field;
        for (const char* field : {"name", "unique_id", "availability_topic", "device"})
            EXPECT_TRUE(o.contains(field)) << m.topic << " lacks " << field;
        // Every entity points at the one availability topic under the device's base.
        EXPECT_EQ(o["availability_topic"].toString().toStdString(), "lumivexor/kitchen/availability");
        const QJsonObject device = o["device"].toObject();
        EXPECT_EQ(device["name"].toString(), "Lumivexor on kitchen");
        EXPECT_EQ(device["identifiers"].toArray().first().toString(), "lumivexor_0123abcd");
        EXPECT_TRUE(device.contains("model") && device.contains("sw_version"));
        for (const char* topicField : {"command_topic", "state_topic"})
            if (o.contains(topicField)) {
                // Command and state topics must lie under the device's base topic.
                EXPECT_EQ(o[topicField].toString().indexOf("lumivexor/kitchen/"), 0) << m.topic;
            }
        if (component == "light") {
            EXPECT_EQ(o["schema"].toString(), "json");
            EXPECT_TRUE(o["brightness"].toBool());
            EXPECT_EQ(o["brightness_scale"].toInt(), 255);
            EXPECT_EQ(o["effect_list"].toArray().size(), 30);
            EXPECT_EQ(o["effect_list"].toArray()[3].toString(), "Mode \"3\"");
            EXPECT_EQ(o["supported_color_modes"].toArray().first().toString(), "brightness");
        }
        if (component == "select") {
            EXPECT_EQ(o["options"].toArray().size(), 3);
        }
        if (component == "number") {
            EXPECT_LT(o["min"].toDouble(), o["max"].toDouble()) << m.topic;
        }
    }
    EXPECT_EQ(perPlatform["light"], 1);
    EXPECT_EQ(perPlatform["select"], 1);
    EXPECT_EQ(perPlatform["number"], numberCount);
    EXPECT_EQ(perPlatform["sensor"], 2);   // the state and the one output
    EXPECT_EQ(perPlatform["binary_sensor"], 1);
    EXPECT_EQ(perPlatform["button"], 2);
    // Seven empty payloads: the output slots that are not configured.
    EXPECT_EQ(empty, 7);
    // Every topic of them, for the removal.
    EXPECT_EQ(discoveryTopics(d).size(), messages.size());
    // No effect file, no effects: the select is removed rather than sent
    // without options (Home Assistant would refuse it).
    Names none = testNames();
    none.effects.clear();
    for (const Message& m : discoveryMessages(d, none))
        if (m.topic.find("/select/") != std::string::npos) {
            EXPECT_TRUE(m.payload.empty());
        }
}

TEST(MqttDiscovery, StatesMatchTheConfigsTopics) {
    const Device d = testDevice();
    Snapshot s;
    s.on = false;
    s.brightness = 128;
    s.mode = "Mode 3";
    s.effect = "Running back";
    // Every number set to 1, which agc_speed reports with two decimals as "1.00".
    s.numbers.assign(numberCount, 1);
    s.state = "music";
    s.outputs = {{2, "sending"}};
    std::map<std::string, std::string> states;
    for (const Message& m : stateMessages(d, s)) states[m.topic] = m.payload;
    const QJsonObject light = QJsonDocument::fromJson(QByteArray::fromStdString(states["lumivexor/kitchen/light/state"])).object();
    EXPECT_EQ(light["state"].toString(), "OFF");
    EXPECT_EQ(light["brightness"].toInt(), 128);
    EXPECT_EQ(light["effect"].toString(), "Mode 3");
    EXPECT_EQ(states["lumivexor/kitchen/effect/state"], "Running back");
    EXPECT_EQ(states["lumivexor/kitchen/number/agc_speed/state"], "1.00");
    EXPECT_EQ(states["lumivexor/kitchen/serial/state"], "OFF");
    EXPECT_EQ(states["lumivexor/kitchen/output/2/state"], "sending");
    // Each config's state topic has a state.
    for (const Message& m : discoveryMessages(d, testNames())) {
        if (m.payload.empty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(m.payload)).object();
        if (o.contains("state_topic")) {
            EXPECT_TRUE(states.count(o["state_topic"].toString().toStdString())) << m.topic;
        }
    }
}

}  // namespace
