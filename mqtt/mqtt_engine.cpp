// The engine's side of MQTT, on the main thread: the state gathered and
// compared twice a second, the configs built in the user's language, the
// commands applied through the page's and the window's functions.
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "analysis/capture.h"
#include "app/hooks.h"
#include "app/knob_math.h"
#include "app/mqtt_settings.h"
#include "app/parameters.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "effects/effect_file.h"
#include "effects/effect_state.h"
#include "mqtt/mqtt.h"
#include "mqtt/mqtt_client.h"
#include "mqtt/mqtt_password.h"
#include "mqtt/mqtt_texts.h"
#include "network/network.h"
#include "network/output_line.h"
#include "web/web.h"
#include "web/web_engine.h"

namespace lv::mqtt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int tickMs = 500;
// Beyond this many commands waiting for the main thread, new ones are dropped and one flood event
// is raised until the next drain.
constexpr size_t maxQueuedCommands = 32;   // waiting for the main thread
constexpr int batteryHoldMs = 1000;        // how long the battery request lasts
constexpr const char* defaultPrefix = "homeassistant";

// The tooltip slot that names each parameter slider 20..33.
constexpr int sliderNameSlot[paramSliderCount] = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 56, 57, 54, 55};

// ---- shared with the client's thread (under `shared`) ------------------------------
std::mutex shared;
// queued and queuedTopics grow together: entry i of each is one command and the topic it came on.
std::vector<Command> queued;
std::vector<std::string> queuedTopics;
// Set while a drainCommands call is posted, so a burst of commands posts just one.
bool drainPosted = false;
bool floodSaid = false;
// A default time_point means nothing has been said yet for that level.
std::map<std::string, Clock::time_point> lastIgnoredSaid;   // per first topic level
// True while a tick is posted and not yet run; atomic because the client thread sets it outside
// the mutex.
std::atomic<bool> tickPosted{false};

// ---- the main thread's own ---------------------------------------------------------
Device device;
std::string brokerShown;   // host:port as the user is told
// The names last sent in configs; configs are rebuilt only when the current names differ or a
// resend is asked for.
Names lastNames;
bool namesSent = false;
// Payload last sent on each state topic, so only changes go out.
std::map<std::string, std::string> lastStates;
bool running = false;

// The user's text for a slot, or the built-in one when the user's is empty.
std::string ui(int slot) { return uiTexts[slot].empty() ? std::string(builtInUiText(slot)) : uiTexts[slot]; }

std::string hostName() {
    char name[256] = {};
    // The buffer is zeroed and one byte less is passed, so the name stays terminated even if
    // truncated.
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

Names currentNames() {
    Names n;
    n.light = mqttText("mqtt_light");
    n.effect = mqttText("mqtt_effect");
    n.state = mqttText("mqtt_state");
    n.serial = mqttText("mqtt_serial");
    n.battery = mqttText("mqtt_battery");
    n.next = mqttText("mqtt_next");
    for (int m = 0; m < modeCount; ++m) n.modes.push_back(ui(firstModeNameSlot + m));
    n.effects = effectItemTexts();
    // Order must match numberSpecs(): the knob first, then the sliders in spec order.
    n.numbers.push_back(ui(5));   // the left knob: effect speed
    for (int i = 0; i < paramSliderCount; ++i) n.numbers.push_back(ui(sliderNameSlot[i]));
    for (int slot = 1; slot <= networkOutputSlots; ++slot) {
        const std::string line = networkOutputLines[static_cast<size_t>(slot - 1)].get();
        if (line.empty()) continue;
        net::OutputSpec spec;
        std::string name = mqttText("mqtt_output", std::to_string(slot));
        // A line that parses adds the output's name after a colon; otherwise only the numbered
        // label is shown.
        if (net::parseOutputLine(line, &spec, nullptr)) name += ": " + net::outputName(spec);
        n.outputs.emplace_back(slot, name);
    }
    return n;
}

bool sameNames(const Names& a, const Names& b) {
    return a.light == b.light && a.effect == b.effect && a.state == b.state && a.serial == b.serial &&
           a.battery == b.battery && a.next == b.next && a.modes == b.modes && a.effects == b.effects &&
           a.numbers == b.numbers && a.outputs == b.outputs;
}

Snapshot currentSnapshot() {
    Snapshot s;
    // On unless every channel has been switched off.
    s.on = allChannelsOff.load() == 0;
    s.brightness = brightnessForKnobValue(knobValue(knobAngleRight, rightKnobMin, rightKnobMax));
    const int mode = currentMode.load();
    // An out-of-range mode index falls back to the first mode's name.
    s.mode = ui(firstModeNameSlot + (mode < modeCount ? mode : 0));
    s.effect = effectItemText(effectItemSelected.load());
    s.numbers.push_back(knobValue(knobAngleLeft, leftKnobMin, leftKnobMax));
    // Slider i is spec i+1 because spec 0 is the knob; the value is multiplied by the spec's
    // scale, matching the division in applyOne.
    for (int i = 0; i < paramSliderCount; ++i)
        s.numbers.push_back(sliderValueAt(firstParamSlider + i, paramSliderPos[i]) *
                            numberSpecs()[static_cast<size_t>(i + 1)].scale);
    // First match wins: a closed capture stream outranks effects, and effects outrank background.
    if (captureStreamOpen.load() == 0)
        s.state = "no_input";
    else if (effectsActive.load() == 1)
        s.state = "effects";
    else if (backgroundActive.load() == 1)
        s.state = "background";
    else
        s.state = "music";
    s.serialSending = serialEnabled.load() == 1 && serialOpen.load() == 1;
    const std::vector<net::OutputStatus> states = net::networkOutputStatus();
    for (int slot = 1; slot <= networkOutputSlots; ++slot) {
        const std::string line = networkOutputLines[static_cast<size_t>(slot - 1)].get();
        if (line.empty()) continue;
        // Shown until the network side reports a status for this slot with the same line, so a
        // status left from an older line of the slot is not used.
        std::string state = "…";
        for (const net::OutputStatus& o : states)
            if (o.slot == slot && o.line == line && !o.state.empty()) state = o.state;
        s.outputs.emplace_back(slot, state);
    }
    return s;
}

void ignored(const std::string& topic, const Refusal& why) {
    links().say(mqttText("mqtt_ignored", device.base + "/" + topic, mqttText(why.key, why.a1, why.a2)));
}

void sayEvents() {
    using Kind = ClientEvent::Kind;
    // Starts at a kind that is not a connection state, so the first connection event is always
    // said.
    static Kind lastKind = Kind::flood;
    for (const ClientEvent& e : takeEvents()) {
        // Connection events are said only when the state changes, so a broker that stays
        // unreachable is reported once, not on each retry; ignored and flood events always pass.
        const bool connection = e.kind == Kind::connected || e.kind == Kind::unreachable || e.kind == Kind::refused;
        if (connection && e.kind == lastKind) continue;   // each state said once
        if (connection) lastKind = e.kind;
        switch (e.kind) {
        case ClientEvent::Kind::connected: links().say(mqttText("mqtt_connected", brokerShown)); break;
        case ClientEvent::Kind::unreachable: links().say(mqttText("mqtt_unreachable", brokerShown, e.detail)); break;
        case ClientEvent::Kind::refused: links().say(mqttText("mqtt_refused", brokerShown)); break;
        case ClientEvent::Kind::ignored: ignored(e.topic, {e.detail, e.a1, e.a2}); break;
        case ClientEvent::Kind::flood: links().say(mqttText("mqtt_too_many")); break;
        }
    }
}

void tick() {
    // Cleared first so a wake arriving while this tick runs posts another instead of being lost.
    tickPosted.store(false);
    sayEvents();
    const Names names = currentNames();
    std::vector<Message> out;
    // Configs go out on request, on the first tick, or when any name changed, e.g. after a
    // language switch or a new output line.
    if (takeConfigsWanted() || !namesSent || !sameNames(names, lastNames)) {
        out = discoveryMessages(device, names);
        lastNames = names;
        namesSent = true;
    }
    // A request for states clears the memory, so every state is sent again below.
    if (takeStatesWanted()) lastStates.clear();
    for (Message& m : stateMessages(device, currentSnapshot())) {
        std::string& last = lastStates[m.topic];
        // A payload equal to the last one is skipped, but an empty payload is sent on every tick.
        if (last == m.payload && !m.payload.empty()) continue;
        last = m.payload;
        out.push_back(std::move(m));
    }
    if (!out.empty()) handOver(std::move(out));
}

void postTick() {
    // exchange lets only the first caller post; later calls do nothing until tick clears the flag.
    if (!tickPosted.exchange(true)) web::onMainThread(tick);
}

// A name the user sees, or -1.
int indexOf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

void applyOne(const Command& c, const std::string& topic) {
    web::WebLinks& l = web::links();
    switch (c.kind) {
    case Command::Kind::light: {
        int mode = -1;
        // The mode name is resolved before anything is applied, so an unknown name rejects the
        // whole command with no partial change.
        if (!c.effect.empty()) {
            std::vector<std::string> modes;
            for (int m = 0; m < modeCount; ++m) modes.push_back(ui(firstModeNameSlot + m));
            mode = indexOf(modes, c.effect);
            if (mode < 0) return ignored(topic, {"mqtt_unknown_name", c.effect});
        }
        if (c.brightness >= 0) web::applyCommand({web::CommandKind::brightness, knobValueForBrightness(c.brightness)});
        // Switches only when the wanted state differs from the current one; state 0 means off.
        if (c.state >= 0 && (allChannelsOff.load() != 0) != (c.state == 0)) l.setAllChannelsOff(c.state == 0);
        if (mode >= 0 && mode != currentMode.load()) l.chooseMode(mode);
        break;
    }
    case Command::Kind::effect: {
        const int index = indexOf(effectItemTexts(), c.effect);
        if (index < 0) return ignored(topic, {"mqtt_unknown_name", c.effect});
        l.chooseEffect(index);
        break;
    }
    case Command::Kind::number: {
        const NumberSpec& spec = numberSpecs()[static_cast<size_t>(c.number)];
        // Gadget 10 is the effect-speed knob, taken as a whole number clamped to 1..25; other
        // gadgets are sliders.
        if (spec.gadget == 10) {
            const int v = static_cast<int>(std::lround(c.value));
            web::applyCommand({web::CommandKind::speed, v < 1 ? 1 : (v > 25 ? 25 : v)});
        } else {
            // Dividing by the scale gives the slider's own unit, then the nearest position is
            // picked: for agc_speed, 0.5 gives position 24, since (24 + 1) / 50 = 0.5.
            web::applyCommand({web::CommandKind::slider, spec.gadget, sliderPositionFor(spec.gadget, c.value / spec.scale)});
        }
        break;
    }
    case Command::Kind::battery:
        l.battery(1);
        // The battery request is raised now and dropped again one second later by a single-shot
        // timer.
        QTimer::singleShot(batteryHoldMs, [] { web::links().battery(0); });
        break;
    case Command::Kind::nextMode: l.chooseMode(steppedMode(currentMode.load(), 1)); break;
    }
}

void drainCommands() {
    std::vector<Command> batch;
    std::vector<std::string> topics;
    {
        std::lock_guard<std::mutex> g(shared);
        // Swapping under the lock takes the whole batch and leaves empty vectors for the client
        // thread.
        batch.swap(queued);
        topics.swap(queuedTopics);
        // Resetting these lets the next command post a new drain and lets a new flood be reported.
        drainPosted = false;
        floodSaid = false;
    }
    for (size_t i = 0; i < batch.size(); ++i) applyOne(batch[i], topics[i]);
    // Runs at once so the batch's changes are published without waiting for the timer.
    tick();   // the new state goes out at once
}

// The client's thread: a message on one of the device's topics.
void onCommand(const std::string& topic, const std::string& payload) {
    // The topic is below the device's base, e.g. "light/set"; parsing happens before the lock, so
    // the main thread is not kept waiting on it.
    Refusal why;
    const std::optional<Command> c = parseCommand(topic, payload, &why);
    std::lock_guard<std::mutex> g(shared);
    if (!c) {
        // One line per bad message, at most one a second for each kind of
        // topic (a flood of junk says little).
        const std::string level = topic.substr(0, topic.find('/'));
        const bool known = level == "light" || level == "effect" || level == "number" || level == "battery" ||
                           level == "next";
        // Unknown first levels share one "other" bucket, so junk topics cannot each get their own
        // line a second.
        auto& last = lastIgnoredSaid[known ? level : std::string("other")];
        const auto now = Clock::now();
        // Example: two bad number payloads 0.3 s apart give one line; the second is dropped.
        if (last != Clock::time_point{} && now - last < std::chrono::seconds(1)) return;
        last = now;
        addEvent({ClientEvent::Kind::ignored, why.key, topic, why.a1, why.a2});
        postTick();
        return;
    }
    if (queued.size() >= maxQueuedCommands) {
        // No postTick here: the drain already pending, whose tick says events, or the timer
        // reports the flood.
        if (!floodSaid) addEvent({ClientEvent::Kind::flood, {}});
        floodSaid = true;
        return;
    }
    queued.push_back(*c);
    queuedTopics.push_back(topic);
    if (!drainPosted) {
        drainPosted = true;
        web::onMainThread(drainCommands);
    }
}

void sayDefault(const std::string& text) { reportError("lumivexor", text); }

MqttLinks makeLinks() {
    MqttLinks l{};
    l.say = sayDefault;
    return l;
}

// Twelve hex digits from std::random_device; made once and saved, so the unique ids stay the same
// across restarts.
std::string newDeviceId() {
    std::random_device random;
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 12; ++i) id += hex[random() % 16];
    return id;
}

Device deviceFor(const std::string& prefix, const std::string& id) {
    Device d;
    d.id = id;
    d.host = hostName();
    d.version = LV_VERSION;
    // An empty prefix falls back to "homeassistant"; the host name becomes one topic level, so
    // "Living Room" gives base "lumivexor/Living_Room".
    d.prefix = prefix.empty() ? defaultPrefix : prefix;
    d.base = "lumivexor/" + topicLevel(d.host);
    return d;
}

}  // namespace

MqttLinks& links() {
    // Built on first use; say reports errors until it is replaced.
    static MqttLinks l = makeLinks();
    return l;
}

void startMqtt() {
    // A second call while running does nothing; an empty broker setting leaves MQTT off.
    if (running) return;
    const std::string text = mqttBroker.get();
    if (text.empty()) return;
    Broker broker;
    if (!parseBroker(text, &broker)) {
        links().say(mqttText("mqtt_bad_setting", text));
        return;
    }
    std::string error;
    const Mosquitto* library = loadMosquitto(&error);
    if (!library) {
        links().say(error);
        return;
    }
    if (mqttDeviceId.get().empty()) {
        mqttDeviceId.set(newDeviceId());
        // Saved at once so the next start finds the same id.
        saveSettings("settings.ini");
    }
    device = deviceFor(mqttPrefix.get(), mqttDeviceId.get());
    brokerShown = broker.host + ":" + std::to_string(broker.port);
    ClientConfig config;
    config.broker = broker;
    config.password = readMqttPassword(passwordFile);
    config.clientId = "lumivexor-" + device.id;
    config.device = device;
    config.onCommand = onCommand;
    config.wake = postTick;
    // Set before the client starts, so a repeated call cannot start a second client.
    running = true;
    startClient(library, std::move(config));
    // The timer is parented to the application object, which owns it; it fires every 500 ms.
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, tick);
    timer->start(tickMs);
}

void forgetDevice(const std::string& brokerText, const std::string& prefix, const std::string& id) {
    Broker broker;
    if (id.empty() || !parseBroker(brokerText, &broker)) return;
    std::string error;
    const Mosquitto* library = loadMosquitto(&error);
    if (!library) return;
    ClientConfig config;
    config.broker = broker;
    config.password = readMqttPassword(passwordFile);
    // A distinct client id, so this short-lived client does not displace a running one for the
    // same device.
    config.clientId = "lumivexor-" + id + "-off";
    config.device = deviceFor(prefix, id);
    // forget makes the client remove this device; deviceFor rebuilds its topics from prefix and id
    // as startMqtt does.
    config.forget = true;
    startClient(library, std::move(config));
}

}  // namespace lv::mqtt
