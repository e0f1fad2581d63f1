// The engine as an MQTT device with Home Assistant's discovery: a client
// of the broker named by "Mqtt" (libmosquitto, loaded on first use) on a
// thread of its own. It publishes the lights' state on change and takes
// commands, which run on the main thread through the same functions as the
// window's and the page's (web::links()), so the window's widgets follow.
//
// The engine never waits for it: the main thread gathers the state twice a
// second and hands over what changed; the client's thread does all talking.
#pragma once

#include <string>

namespace lv::mqtt {

// How the program says the client's news (connected, cannot reach the
// broker, a payload ignored). Main thread. By default reportError; the
// window shows them in its notice.
struct MqttLinks {
    void (*say)(const std::string& text);
};
MqttLinks& links();

// Starts the client when "Mqtt" names a broker (main thread, after the
// settings were read and the event loop exists). A stable device id is
// made and saved the first time. Nothing happens, and nothing is loaded,
// when "Mqtt" is empty. A bad setting or a missing library is said.
void startMqtt();

// After `--mqtt off`: removes the device from Home Assistant on the broker
// it had (empty retained config messages), in the background. brokerText,
// prefix and id are the settings before they were cleared.
void forgetDevice(const std::string& brokerText, const std::string& prefix, const std::string& id);

// The file the password is kept in, beside settings.ini, readable by its
// owner only. The client must send the password itself, so it is kept as
// it was typed (not a hash).
constexpr const char* passwordFile = "mqtt-password";

// lumivexor --mqtt-password [--user-dir]: asks for the broker's password
// twice (or reads one line from standard input when it is no terminal) and
// stores it. The exit code.
int runMqttPasswordCommand(int argc, char** argv);

}  // namespace lv::mqtt
