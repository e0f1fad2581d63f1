/*
 * Builds the Home Assistant MQTT discovery config messages and the state messages for one device,
 * as plain topic and payload pairs with compact JSON or plain text. Each config starts from
 * entity(), which adds the shared device block, a unique id and the availability topic, and goes
 * out under a topic from configTopic(), which places it below the discovery prefix.
 * discoveryTopics() reuses discoveryMessages() with empty names, so the removal list always has
 * the same topics as the announcement. The state topics written by stateMessages() must match the
 * state_topic each config names.
 */
#include "mqtt/mqtt_discovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "mqtt/mqtt_protocol.h"

namespace lv::mqtt {

namespace {

// Every slot from 1 to this count gets a config topic, configured or not, so a slot dropped later
// is cleared by an empty payload.
constexpr int outputSlots = 8;

QString q(const std::string& s) { return QString::fromStdString(s); }

QJsonArray array(const std::vector<std::string>& items) {
    QJsonArray a;
    for (const std::string& s : items) a.append(q(s));
    return a;
}

// Node id used in topics and unique ids; with id "a1b2c3" it gives "lumivexor_a1b2c3".
std::string node(const Device& d) { return "lumivexor_" + d.id; }

// Example: prefix "homeassistant", component "light", object "light" and the node above give
// "homeassistant/light/lumivexor_a1b2c3/light/config".
std::string configTopic(const Device& d, const char* component, const std::string& object) {
    return d.prefix + "/" + component + "/" + node(d) + "/" + object + "/config";
}

// What every entity carries: its name, unique id, the device and the
// availability topic.
QJsonObject entity(const Device& d, const std::string& object, const std::string& name) {
    // The identifiers array holds the node id, so every entity built here groups under one device;
    // the unique id joins node and object, e.g. "lumivexor_a1b2c3_light".
    QJsonObject device;
    device["identifiers"] = QJsonArray{q(node(d))};
    device["name"] = q("Lumivexor on " + d.host);
    device["manufacturer"] = "Lumivexor";
    device["model"] = "Lumivexor colour music";
    device["sw_version"] = q(d.version);
    QJsonObject o;
    o["name"] = q(name);
    o["unique_id"] = q(node(d) + "_" + object);
    o["device"] = device;
    o["availability_topic"] = q(availabilityTopic(d));
    o["payload_available"] = "online";
    o["payload_not_available"] = "offline";
    return o;
}

// Compact JSON, with no whitespace, is the payload text of every config and of the light's state.
std::string text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// The same words serve as the binary sensor's payload_on and payload_off and as the light's state
// field.
std::string onOff(bool on) { return on ? "ON" : "OFF"; }

}  // namespace

std::string availabilityTopic(const Device& d) { return d.base + "/availability"; }
std::string statusTopic(const Device& d) { return d.prefix + "/status"; }

// The "+" in the number topic is the MQTT single-level wildcard: one subscription covers every
// number's set topic.
std::vector<std::string> commandTopics(const Device& d) {
    return {d.base + "/light/set", d.base + "/effect/set", d.base + "/number/+/set", d.base + "/battery/press",
            d.base + "/next/press"};
}

std::vector<Message> discoveryMessages(const Device& d, const Names& n) {
    std::vector<Message> out;
    {
        // The light's effect_list carries the display mode names; a light command's effect field
        // is matched against these same names.
        QJsonObject o = entity(d, "light", n.light);
        o["schema"] = "json";
        o["command_topic"] = q(d.base + "/light/set");
        o["state_topic"] = q(d.base + "/light/state");
        o["brightness"] = true;
        // Brightness runs 0..255 here and is mapped to the knob's 0..64 when a command arrives.
        o["brightness_scale"] = 255;
        o["supported_color_modes"] = QJsonArray{"brightness"};
        o["effect"] = true;
        o["effect_list"] = array(n.modes);
        o["icon"] = "mdi:music-note";
        out.push_back({configTopic(d, "light", "light"), text(o)});
    }
    {
        // A select needs options: without an effect file there is none.
        QJsonObject o = entity(d, "effect", n.effect);
        o["command_topic"] = q(d.base + "/effect/set");
        o["state_topic"] = q(d.base + "/effect/state");
        o["options"] = array(n.effects);
        o["icon"] = "mdi:animation-play";
        // An empty retained payload on a config topic removes the entity, so the select goes away
        // while there are no effects and returns once there are.
        out.push_back({configTopic(d, "select", "effect"), n.effects.empty() ? std::string() : text(o)});
    }
    const auto& specs = numberSpecs();
    for (size_t i = 0; i < specs.size(); ++i) {
        const NumberSpec& s = specs[i];
        // Falls back to the spec's key as the name when fewer names than specs were given, as with
        // the empty Names in discoveryTopics.
        QJsonObject o = entity(d, s.key, i < n.numbers.size() ? n.numbers[i] : std::string(s.key));
        o["command_topic"] = q(d.base + "/number/" + s.key + "/set");
        o["state_topic"] = q(d.base + "/number/" + s.key + "/state");
        o["min"] = s.min;
        o["max"] = s.max;
        o["step"] = s.step;
        o["mode"] = "slider";
        // The unit is a C string; an empty one adds no unit field.
        if (*s.unit) o["unit_of_measurement"] = s.unit;
        o["entity_category"] = "config";
        out.push_back({configTopic(d, "number", s.key), text(o)});
    }
    {
        QJsonObject o = entity(d, "state", n.state);
        o["state_topic"] = q(d.base + "/state");
        o["device_class"] = "enum";
        o["options"] = QJsonArray{"music", "background", "effects", "no_input"};
        o["icon"] = "mdi:waveform";
        out.push_back({configTopic(d, "sensor", "state"), text(o)});
    }
    for (int slot = 1; slot <= outputSlots; ++slot) {
        const std::string object = "output_" + std::to_string(slot);
        std::string payload;
        // If a slot appears more than once, the last entry's config is kept; a slot with no entry
        // leaves the payload empty.
        for (const auto& [s, name] : n.outputs) {
            if (s != slot) continue;
            QJsonObject o = entity(d, object, name);
            o["state_topic"] = q(d.base + "/output/" + std::to_string(slot) + "/state");
            o["entity_category"] = "diagnostic";
            o["icon"] = "mdi:lan";
            payload = text(o);
        }
        out.push_back({configTopic(d, "sensor", object), payload});
    }
    {
        QJsonObject o = entity(d, "serial", n.serial);
        o["state_topic"] = q(d.base + "/serial/state");
        o["payload_on"] = "ON";
        o["payload_off"] = "OFF";
        o["device_class"] = "running";
        o["entity_category"] = "diagnostic";
        out.push_back({configTopic(d, "binary_sensor", "serial"), text(o)});
    }
    // Names are taken by pointer so one loop covers both buttons; object stays a C string, hence
    // the std::string conversion for the icon comparison.
    for (const auto& [object, name] : {std::pair{"battery", &n.battery}, std::pair{"next", &n.next}}) {
        QJsonObject o = entity(d, object, *name);
        o["command_topic"] = q(d.base + "/" + object + "/press");
        o["payload_press"] = "PRESS";
        o["icon"] = std::string(object) == "battery" ? "mdi:battery-heart-variant" : "mdi:skip-next";
        out.push_back({configTopic(d, "button", object), text(o)});
    }
    return out;
}

std::vector<std::string> discoveryTopics(const Device& d) {
    std::vector<std::string> out;
    // Empty names still produce every topic: the effect select and the output slots then carry
    // empty payloads, but their topics are listed.
    for (const Message& m : discoveryMessages(d, Names{})) out.push_back(m.topic);
    return out;
}

std::vector<Message> stateMessages(const Device& d, const Snapshot& s) {
    std::vector<Message> out;
    QJsonObject light;
    light["state"] = q(onOff(s.on));
    light["brightness"] = s.brightness;
    light["color_mode"] = "brightness";
    light["effect"] = q(s.mode);
    out.push_back({d.base + "/light/state", text(light)});
    // Effect and overall state go out as raw text, not JSON, as the select and the enum sensor
    // read them.
    out.push_back({d.base + "/effect/state", s.effect});
    const auto& specs = numberSpecs();
    // Stops at the shorter of specs and snapshot numbers, so a short snapshot leaves the later
    // numbers unsent.
    for (size_t i = 0; i < specs.size() && i < s.numbers.size(); ++i)
        out.push_back({d.base + "/number/" + specs[i].key + "/state", numberText(specs[i], s.numbers[i])});
    out.push_back({d.base + "/state", s.state});
    out.push_back({d.base + "/serial/state", onOff(s.serialSending)});
    // Only slots present in the snapshot get a state message.
    for (const auto& [slot, state] : s.outputs)
        out.push_back({d.base + "/output/" + std::to_string(slot) + "/state", state});
    return out;
}

}  // namespace lv::mqtt
