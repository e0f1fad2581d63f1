/*
 * Turns user settings and incoming MQTT payloads into checked values: broker text into host, port,
 * user and TLS, a discovery prefix check, and a topic level from a host name. A fixed table of
 * number entities pairs each slider gadget with its range and unit, and sliderValueAt and
 * sliderPositionFor convert between slider positions 0..63 and those values. parseCommand
 * dispatches on the topic below the device base and either returns a Command or fills a Refusal
 * with a text key and its arguments, which the engine words in the user's language.
 */
#include "mqtt/mqtt_protocol.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lv::mqtt {

namespace {

// Control bytes, space and DEL fail; bytes above 127 pass, so UTF-8 text is kept.
bool plainByte(char c) { return static_cast<unsigned char>(c) > 32 && c != 127; }

bool allPlain(std::string_view s) {
    for (char c : s)
        if (!plainByte(c)) return false;
    return true;
}

// 1..65535, digits only.
bool portNumber(std::string_view s, int* out) {
    // At most five digits keeps the sum within int before the range check.
    if (s.empty() || s.size() > 5) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 65535) return false;
    *out = v;
    return true;
}

// nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5 gives
// 2, 3.5 gives 4.
int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

bool parseBroker(std::string_view text, Broker* out) {
    Broker b;
    if (text.size() > 300 || !allPlain(text)) return false;
    if (text.rfind("mqtts://", 0) == 0) {
        b.tls = true;
        text.remove_prefix(8);
    } else if (text.rfind("mqtt://", 0) == 0) {
        text.remove_prefix(7);
    }
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    // The last '@' splits, so a user name may itself contain '@'.
    const size_t at = text.rfind('@');
    if (at != std::string_view::npos) {
        b.user = std::string(text.substr(0, at));
        if (b.user.empty()) return false;
        text.remove_prefix(at + 1);
    }
    std::string_view host = text, port;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        // Refuses a missing ']' and an empty "[]".
        if (close == std::string_view::npos || close < 2) return false;
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        const size_t colon = text.rfind(':');
        if (colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.find(':') != std::string_view::npos) return false;   // IPv6 needs brackets
    }
    if (host.empty() || host.find('/') != std::string_view::npos) return false;
    b.host = std::string(host);
    b.port = b.tls ? 8883 : 1883;
    if (!port.empty() && !portNumber(port, &b.port)) return false;
    if (b.port == 8883) b.tls = true;
    *out = std::move(b);
    return true;
}

bool prefixValid(std::string_view prefix) {
    // Wildcards '+' and '#', a leading or trailing '/', and anything over 100 bytes are refused.
    if (prefix.empty() || prefix.size() > 100 || prefix.front() == '/' || prefix.back() == '/') return false;
    for (char c : prefix)
        if (!plainByte(c) || c == '+' || c == '#') return false;
    return true;
}

std::string topicLevel(std::string_view hostName) {
    std::string out;
    for (char c : hostName) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        out += ok ? c : '_';
        // Capped at 64 characters; every byte outside letters, digits, '-' and '_' becomes '_',
        // and an empty result falls back to "lumivexor".
        if (out.size() == 64) break;
    }
    return out.empty() ? std::string("lumivexor") : out;
}

// Entry 0 must be the effect-speed knob and the rest follow slider order, because the engine reads
// spec i+1 for slider i; the table is built once on first call.
const std::vector<NumberSpec>& numberSpecs() {
    // Ranges as the sliders give them (position 0 and 63), units where the
    // value has one; the two delays count in the pause clock's units, shown
    // in seconds.
    static const std::vector<NumberSpec> specs = {
        {"effect_speed", 10, "", 1, 25, 1, 0, 1},
        {"agc_speed", 20, "", 0.02, 1.28, 0.02, 2, 1},
        {"fall_speed", 21, "", 1, 42.02, 0.01, 2, 1},
        {"compression", 22, "", 0.118, 1, 0.001, 3, 1},
        {"effect_delay", 23, "s", 1.18, 9.48, 0.01, 2, pauseClockSeconds},
        {"effect_repeats", 24, "", 1, 64, 1, 0, 1},
        {"pause_level", 25, "", 1, 505, 1, 0, 1},
        {"background_delay", 26, "s", 0.237, 1.185, 0.001, 3, pauseClockSeconds},
        {"background_rise", 27, "", 0.2, 1.996, 0.001, 3, 1},
        {"background_brightness", 28, "", 1, 254, 1, 0, 1},
        {"background_colour", 29, "", 0, 6, 1, 0, 1},
        {"key_interval", 30, "ms", 60, 627, 1, 0, 1},
        {"on_off_threshold", 31, "", 3, 251, 1, 0, 1},
        {"tail_brightness", 32, "", 0, 255, 1, 0, 1},
        {"expansion", 33, "", 1, 4.9375, 0.0625, 4, 1},
    };
    return specs;
}

double sliderValueAt(int gadget, int p) {
    const float pf = static_cast<float>(p);
    switch (gadget) {
    // Position 0 gives 0.02 and 63 gives 1.28, the agc_speed range in the table.
    case 20: return (pf + 1.0f) / 50.0f;
    // At 63: 63^2.5 / 768 + 1 is about 42.02, the fall_speed maximum.
    case 21: return std::pow(pf, 2.5f) / 768.0f + 1.0f;
    case 22: return 1.0f - std::pow(pf, 0.5f) / 9.0f;
    case 23: return pf * 0.27777f + 2.5f;
    case 24: return p + 1;
    case 25: return pf * 8.0f + 1.0f;
    case 26: return pf * 0.03175f + 0.5f;
    case 27: return pf * 0.0285f + 0.2f;
    case 28: return roundHalfEven(p * 4.02 + 1.0);
    // Integer division: positions 0..9 give 0 and 60..63 give 6.
    case 29: return p / 10;
    // Falls as p rises: 0 gives 627, 63 gives 60.
    case 30: return 627 - 9 * p;
    case 31: return roundHalfEven(p * 3.93 + 3.0);
    case 32: return roundHalfEven(p * 4.04);
    case 33: return pf / 16.0f + 1.0f;
    // Unknown gadgets give 0.
    default: return 0;
    }
}

int sliderPositionFor(int gadget, double value) {
    int best = 0;
    double bestDistance = INFINITY;
    // Searches all 64 positions, so falling and uneven curves work too; the 1e-9 margin keeps the
    // lowest position on ties, e.g. background_colour 3 gives 30.
    for (int p = 0; p <= 63; ++p) {
        const double d = std::fabs(sliderValueAt(gadget, p) - value);
        if (d < bestDistance - 1e-9) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

std::string numberText(const NumberSpec& spec, double value) {
    char buf[32];
    // Fixed decimals from the spec, so the same value always gives the same text and unchanged
    // states are skipped.
    std::snprintf(buf, sizeof buf, "%.*f", spec.decimals, value);
    return buf;
}

int knobValueForBrightness(int brightness) {
    if (brightness <= 0) return 0;
    if (brightness >= 255) return 64;
    // 0..255 to the knob's 0..64; 128 gives 32.12, rounded to 32.
    return static_cast<int>(std::lround(brightness * 64.0 / 255.0));
}

int brightnessForKnobValue(int value) {
    if (value <= 0) return 0;
    if (value >= 64) return 255;
    // 32 gives 127.5, rounded away from zero to 128, so brightness 128 survives a round trip.
    return static_cast<int>(std::lround(value * 255.0 / 64.0));
}

namespace {

std::optional<Command> lightCommand(std::string_view payload, Refusal* why) {
    Command c;
    c.kind = Command::Kind::light;
    // A bare ON or OFF is taken without JSON.
    if (payload == "ON" || payload == "OFF") {
        c.state = payload == "ON" ? 1 : 0;
        return c;
    }
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(payload.data(), static_cast<qsizetype>(payload.size())), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *why = {"mqtt_why_json"};
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    bool any = false;
    if (o.contains("state")) {
        const QJsonValue v = o.value("state");
        if (!v.isString() || (v.toString() != "ON" && v.toString() != "OFF")) {
            *why = {"mqtt_why_state"};
            return std::nullopt;
        }
        c.state = v.toString() == "ON" ? 1 : 0;
        any = true;
    }
    if (o.contains("brightness")) {
        const QJsonValue v = o.value("brightness");
        const double d = v.isDouble() ? v.toDouble() : -1;
        // Must be a whole JSON number from 0 to 255; 127.5 and the string "128" are refused.
        if (!v.isDouble() || !(d >= 0 && d <= 255) || d != std::floor(d)) {
            *why = {"mqtt_why_brightness"};
            return std::nullopt;
        }
        c.brightness = static_cast<int>(d);
        any = true;
    }
    // The effect field names a display mode, which the engine matches against the light's
    // effect_list.
    if (o.contains("effect")) {
        const QJsonValue v = o.value("effect");
        const std::string name = v.isString() ? v.toString().toStdString() : std::string();
        if (name.empty() || name.size() > 200) {
            *why = {"mqtt_why_effect"};
            return std::nullopt;
        }
        c.effect = name;
        any = true;
    }
    // An object with none of the three keys, e.g. {"color_mode":"brightness"}, is refused; other
    // keys are ignored.
    if (!any) {
        *why = {"mqtt_why_nothing"};
        return std::nullopt;
    }
    return c;
}

std::optional<Command> numberCommand(int index, std::string_view payload, Refusal* why) {
    const NumberSpec& spec = numberSpecs()[static_cast<size_t>(index)];
    std::string text(payload);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
    char* end = nullptr;
    const double v = text.size() > 32 || text.empty() ? NAN : std::strtod(text.c_str(), &end);
    // end must reach the text's end, so "1.5x" is refused; nan and inf parse but fail isfinite.
    if (!std::isfinite(v) || end != text.c_str() + text.size()) {
        *why = {"mqtt_why_number"};
        return std::nullopt;
    }
    // Half a step of slack: agc_speed with step 0.02 accepts 0.01 to 1.29.
    const double slack = spec.step / 2;
    if (v < spec.min - slack || v > spec.max + slack) {
        *why = {"mqtt_why_range", numberText(spec, spec.min), numberText(spec, spec.max)};
        return std::nullopt;
    }
    Command c;
    c.kind = Command::Kind::number;
    c.number = index;
    c.value = v;
    return c;
}

}  // namespace

std::optional<Command> parseCommand(std::string_view topic, std::string_view payload, Refusal* why) {
    // Size is checked before any parsing.
    if (payload.size() > maxPayloadBytes) {
        *why = {"mqtt_why_long", std::to_string(maxPayloadBytes)};
        return std::nullopt;
    }
    if (topic == "light/set") return lightCommand(payload, why);
    if (topic == "effect/set") {
        if (payload.empty() || payload.size() > 200) {
            *why = {"mqtt_why_no_effect"};
            return std::nullopt;
        }
        Command c;
        c.kind = Command::Kind::effect;
        c.effect = std::string(payload);
        return c;
    }
    if (topic == "battery/press" || topic == "next/press") {
        // Only an empty payload or "PRESS" is accepted.
        if (!payload.empty() && payload != "PRESS") {
            *why = {"mqtt_why_press"};
            return std::nullopt;
        }
        Command c;
        c.kind = topic == "next/press" ? Command::Kind::nextMode : Command::Kind::battery;
        return c;
    }
    // Needs "number/" (7 bytes), "/set" (4) and a key between them: "number/fall_speed/set" gives
    // key "fall_speed".
    if (topic.rfind("number/", 0) == 0 && topic.size() > 11 && topic.substr(topic.size() - 4) == "/set") {
        const std::string_view key = topic.substr(7, topic.size() - 11);
        const auto& specs = numberSpecs();
        for (size_t i = 0; i < specs.size(); ++i)
            if (key == specs[i].key) return numberCommand(static_cast<int>(i), payload, why);
    }
    *why = {"mqtt_why_topic"};
    return std::nullopt;
}

}  // namespace lv::mqtt
