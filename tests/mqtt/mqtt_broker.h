// A private mosquitto broker per test case (a free port, its own config:
// anonymous, with a password file, or TLS from a CA made at test time), and
// the mosquitto_sub / mosquitto_pub clients as a test uses them.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace mqtttest {

// "lumivexor/HOST": the engine's topics on this machine.
std::string engineTopicBase();

// A TCP port on 127.0.0.1 that nothing listens on just now.
int freePort();
// Whether something accepts connections there.
bool listening(int port);

class Broker {
public:
    enum class Kind { open, password, tls };
    // Files go into dir (which must exist). For password: user "ha",
    // password "secret-pass"; for tls: dir/ca.pem signs the broker's
    // certificate for localhost and 127.0.0.1.
    Broker(const std::string& dir, Kind kind);
    bool start();   // waits until it listens
    void stop();    // SIGTERM by its PID, waits
    int port() const { return port_; }
    std::string caFile() const { return dir_ + "/ca.pem"; }
    std::string log() const { return e2e::readFile(dir_ + "/broker.log"); }
    // The options mosquitto_sub and mosquitto_pub need for this broker.
    std::vector<std::string> clientOptions() const;

private:
    std::string dir_;
    Kind kind_;
    int port_;
    e2e::Child broker_;
};

// One "retained topic payload" line per message (retained 1 or 0).
struct Seen {
    bool retained;
    std::string topic;
    std::string payload;
};
std::vector<Seen> parseSeen(const std::string& text);

// mosquitto_sub on `filter` for `seconds` (-W): what it saw.
std::vector<Seen> subscribe(const Broker& b, const std::string& filter, int seconds, bool retainedOnly = false);

// mosquitto_sub running on, its lines collected in a file.
class Watcher {
public:
    Watcher(const Broker& b, const std::string& filter, const std::string& file);
    std::vector<Seen> seen() const { return parseSeen(e2e::readFile(file_)); }
    // Waits for a message on topic whose payload is `payload` (or contains
    // `part` when payload is empty), within limit.
    bool waitFor(const std::string& topic, const std::string& payload, std::chrono::milliseconds limit,
                 const std::string& part = {}) const;

private:
    std::string file_;
    e2e::Child child_;
};

// mosquitto_pub; true when it delivered. retain: as a retained message.
bool publish(const Broker& b, const std::string& topic, const std::string& payload, bool retain = false);

}  // namespace mqtttest
