// What the MQTT client reads from the broker: a command's topic and payload
// (Home Assistant's JSON for the light, numbers as text, button presses)
// and the broker address of --mqtt. The first byte picks the topic; a zero
// byte splits the broker case. Whatever the bytes: no crash, every command
// in range, every accepted broker with a host and a port.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "mqtt/mqtt_protocol.h"

namespace {

using lvfuzz::check;
using namespace lv::mqtt;

const char* const topics[] = {"light/set",        "effect/set",          "battery/press",
                              "next/press",       "number/agc_speed/set", "number/effect_speed/set",
                              "number/key_interval/set", "number/expansion/set"};

void checkCommand(const Command& c) {
    switch (c.kind) {
    case Command::Kind::light:
        check(c.state >= -1 && c.state <= 1, "light state");
        check(c.brightness >= -1 && c.brightness <= 255, "brightness");
        check(c.effect.size() <= 200, "effect name length");
        check(c.state >= 0 || c.brightness >= 0 || !c.effect.empty(), "a light command that asks nothing");
        break;
    case Command::Kind::effect: check(!c.effect.empty() && c.effect.size() <= 200, "effect name"); break;
    case Command::Kind::number: {
        check(c.number >= 0 && c.number < numberCount, "number index");
        const NumberSpec& s = numberSpecs()[static_cast<size_t>(c.number)];
        check(std::isfinite(c.value) && c.value >= s.min - s.step && c.value <= s.max + s.step, "number range");
        if (s.gadget != 10) {
            const int p = sliderPositionFor(s.gadget, c.value);
            check(p >= 0 && p <= 63, "slider position");
        }
        break;
    }
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lvfuzz::Bytes in{data, size};
    const uint8_t pick = in.take();
    const std::string text(in.rest());
    if (pick == 255) {
        Broker b;
        if (parseBroker(text, &b)) {
            check(!b.host.empty(), "broker without a host");
            check(b.port >= 1 && b.port <= 65535, "broker port");
            check(b.port != 8883 || b.tls, "port 8883 without TLS");
        }
        prefixValid(text);
        return 0;
    }
    lv::mqtt::Refusal why;
    const auto c = parseCommand(topics[pick % (sizeof topics / sizeof *topics)], text, &why);
    if (c)
        checkCommand(*c);
    else
        check(!why.key.empty(), "a refusal without a reason");
    return 0;
}
