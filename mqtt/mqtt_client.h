// The client's thread: libmosquitto's own loop, reconnecting with a
// back-off. It talks to the main thread only through the hand-overs below.
#pragma once

#include <string>
#include <vector>

#include "mqtt/mosquitto_library.h"
#include "mqtt/mqtt_discovery.h"
#include "mqtt/mqtt_protocol.h"

namespace lv::mqtt {

struct ClientConfig {
    Broker broker;
    std::string password;
    std::string clientId;
    Device device;
    // Called on the client's thread for each message on the device's own
    // topics: the topic below the base ("light/set") and the payload.
    void (*onCommand)(const std::string& topicTail, const std::string& payload) = nullptr;
    // Called on the client's thread when the main thread has news to take
    // (a state to say, a request for the configs or the states).
    void (*wake)() = nullptr;
    // Remove the device (empty retained configs and availability), then end.
    bool forget = false;
};

// What the client has to say, taken on the main thread.
struct ClientEvent {
    enum class Kind { connected, unreachable, refused, ignored, flood } kind;
    std::string detail;   // unreachable: the reason; ignored: the key of why
    std::string topic = {};   // ignored: the topic below the base
    std::string a1 = {}, a2 = {};   // ignored: the names in why
};

// Starts the thread; it runs until the process ends (a forgetting client
// ends by itself).
void startClient(const Mosquitto* library, ClientConfig config);

// Main thread: messages to publish (retained) at the client's next pass;
// dropped while it is not connected (it asks for everything again then).
void handOver(std::vector<Message> messages);

// Main thread: what happened since the last call.
std::vector<ClientEvent> takeEvents();
// Any thread: something to say from outside the client (a payload ignored).
void addEvent(ClientEvent event);
// Main thread: whether the configs, or all the states, are to be sent
// again (after a connect, or Home Assistant's announcement); clears them.
bool takeConfigsWanted();
bool takeStatesWanted();

}  // namespace lv::mqtt
