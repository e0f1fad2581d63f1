// Home Assistant's MQTT discovery: the retained config messages that make
// the engine appear as one device with its entities, and the state
// messages, as pure functions over what the caller gathered.
#pragma once

#include <string>
#include <vector>

namespace lv::mqtt {

struct Message {
    std::string topic;
    std::string payload;
};

// Who the device is and where its topics live.
struct Device {
    std::string id;        // stable, from the settings ("MqttId")
    std::string host;      // the machine's name as the user sees it
    std::string version;   // the program's version
    std::string prefix;    // discovery prefix ("homeassistant")
    std::string base;      // the device's own topics ("lumivexor/HOST")
};

// The entities' names in the user's language and the lists they offer.
struct Names {
    std::string light, effect, state, serial, battery, next;
    std::vector<std::string> modes;          // the 30 display modes
    std::vector<std::string> effects;        // the effect list
    std::vector<std::string> numbers;        // one per numberSpecs() entry
    std::vector<std::pair<int, std::string>> outputs;   // configured network outputs: slot 1..8, name
};

// The values the state topics carry.
struct Snapshot {
    bool on = true;              // not all channels off
    int brightness = 0;          // 0..255
    std::string mode;            // the mode's name
    std::string effect;          // the chosen effect's name
    std::vector<double> numbers; // one per numberSpecs() entry
    std::string state;           // music | background | effects | no_input
    bool serialSending = false;
    std::vector<std::pair<int, std::string>> outputs;   // slot, state text
};

// "online" / "offline", retained; the last will carries "offline".
std::string availabilityTopic(const Device& d);

// The topics commands come on (for the subscriptions).
std::vector<std::string> commandTopics(const Device& d);
// Home Assistant's announcement of itself.
std::string statusTopic(const Device& d);

// Every config message, retained. Output slots not configured get an
// empty payload (a light removed since is removed there too), and so does
// the effect select while the effect list is empty.
std::vector<Message> discoveryMessages(const Device& d, const Names& n);

// Every config topic this device may have used (for removal: each with an
// empty retained payload).
std::vector<std::string> discoveryTopics(const Device& d);

// Every state message, retained.
std::vector<Message> stateMessages(const Device& d, const Snapshot& s);

}  // namespace lv::mqtt
