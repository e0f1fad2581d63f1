// What the MQTT side reads and writes, as pure functions: the broker's
// address, the topics, the command payloads, the numbers' ranges and the
// values of the sliders they stand for. No network and no engine here (the
// tests and the fuzz target call them directly).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lv::mqtt {

// Longest payload taken on a command topic; anything longer is refused.
constexpr size_t maxPayloadBytes = 4096;

// "--mqtt [mqtts://][USER@]HOST[:PORT]": TLS for mqtts:// or port 8883,
// port 1883 (8883 with mqtts://) when none is given. An IPv6 address goes
// in brackets.
struct Broker {
    std::string user;   // empty: no log-in
    std::string host;
    int port = 1883;
    bool tls = false;
};
// False for anything else (no host, a bad port, blanks or control bytes).
bool parseBroker(std::string_view text, Broker* out);

// --mqtt-prefix: a topic prefix of 1..100 bytes without wildcards, blanks,
// control bytes or a '/' at either end.
bool prefixValid(std::string_view prefix);

// The machine's name as one topic level: letters, digits, '-' and '_'
// (anything else becomes '_'), "lumivexor" when nothing is left.
std::string topicLevel(std::string_view hostName);

// The numbers: effect speed (the left knob's value) and the fourteen
// parameter sliders, with their real values.
struct NumberSpec {
    const char* key;      // object id and topic level ("agc_speed")
    int gadget;           // 20..33; 10 for the left knob
    const char* unit;     // "" for none
    double min, max, step;
    int decimals;         // as the state is written
    double scale;         // the number = the slider's value x scale
};
// The pause clock's unit in seconds: 0.049 per 1024-frame block at 44100 Hz.
constexpr double pauseClockSeconds = 1024.0 / 44100.0 / 0.049;
constexpr int numberCount = 15;
const std::vector<NumberSpec>& numberSpecs();

// The value slider `gadget` (20..33) stands for at position p (0..63), as
// the engine computes it.
double sliderValueAt(int gadget, int p);
// The position whose value is nearest to `value` (the lowest such).
int sliderPositionFor(int gadget, double value);
// A number's value as its state is written ("0.02", "627").
std::string numberText(const NumberSpec& spec, double value);

// One command from a topic under the device's base ("light/set",
// "effect/set", "number/KEY/set", "battery/press", "next/press").
struct Command {
    enum class Kind { light, effect, number, battery, nextMode } kind = Kind::light;
    int state = -1;           // light: 1 ON, 0 OFF, -1 not given
    int brightness = -1;      // light: 0..255, -1 not given
    std::string effect;       // light: a mode's name; select: an effect's name; empty: not given
    int number = -1;          // index into numberSpecs()
    double value = 0;         // the number's value, within its range
};

// Why a message was refused: a key of the MQTT texts in the language files
// ("mqtt_why_json" ...) and what its "%1" and "%2" stand for.
struct Refusal {
    std::string key;
    std::string a1 = {};
    std::string a2 = {};
};

// The command, or nothing with the reason in *why: an unknown topic, a payload over maxPayloadBytes, not JSON (light),
// a value of the wrong kind or out of range. The light takes a JSON object
// ({"state":"ON","brightness":128,"effect":"NAME"}, other keys ignored) or
// the plain words ON and OFF; a number its value as text; a button "PRESS"
// or nothing.
std::optional<Command> parseCommand(std::string_view topicTail, std::string_view payload, Refusal* why);

// Brightness 0..255 as the right knob's value 0..64, and back.
int knobValueForBrightness(int brightness);
int brightnessForKnobValue(int value);

}  // namespace lv::mqtt
