/*
 * Runs a private mosquitto broker for a test and drives the mosquitto_sub and mosquitto_pub
 * command-line clients against it. The Broker constructor picks a port and writes mosquitto.conf;
 * for the tls kind it also makes a CA and a server certificate with openssl. start launches
 * mosquitto as a child and polls listening until the port accepts, and stop sends SIGTERM.
 * clientOptions supplies the host, port, credentials and CA flags that subscribe, Watcher and
 * publish put after the program name. Subscribers print each message as "%r %t %p" into a file,
 * and parseSeen turns that file back into Seen records whenever it is read.
 */
#include "mqtt_broker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "mqtt/mqtt_protocol.h"

namespace mqtttest {

using namespace std::chrono_literals;

std::string engineTopicBase() {
    // The buffer is zeroed and gethostname is given one byte less than its size, so the name stays
    // NUL-terminated even when cut short.
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    // topicLevel makes the host name fit one topic level; the protocol test shows dots becoming
    // underscores and an empty name replaced by a fixed default.
    return "lumivexor/" + lv::mqtt::topicLevel(name);
}

// Binding port 0 on loopback lets the kernel choose an unused port, which getsockname reads back
// before the socket is closed; when bind or getsockname fails the result is 0.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

bool listening(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // A successful connect means some process accepted on that port; start polls this until the
    // broker is up.
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// port_ is declared after dir_ and kind_, so it is set from freePort before the body writes it
// into the config.
Broker::Broker(const std::string& dir, Kind kind) : dir_(dir), kind_(kind), port_(freePort()) {
    // The stream is flushed and closed only when the constructor ends, so the file is complete
    // before start can run mosquitto on it.
    std::ofstream conf(dir_ + "/mosquitto.conf");
    // "user root": run as root (CI), the broker keeps its user and so can
    // read its files here; as anyone else the line does nothing.
    conf << "user root\npersistence false\nlog_dest stderr\nlistener " << port_ << " 127.0.0.1\n";
    // mosquitto_passwd -c creates the password file holding the one test user, and anonymous
    // clients are turned away.
    if (kind_ == Kind::password) {
        e2e::run({"mosquitto_passwd", "-b", "-c", dir_ + "/passwords", "ha", "secret-pass"}, {});
        conf << "allow_anonymous false\npassword_file " << dir_ << "/passwords\n";
    } else {
        conf << "allow_anonymous true\n";
    }
    if (kind_ == Kind::tls) {
        const std::string d = dir_ + "/";
        // Each key is a new P-256 EC key, and -nodes leaves it unencrypted so mosquitto can load
        // it without a passphrase.
        const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // Returns a copy of a with b appended, so each openssl command line is built from the
        // shared pieces.
        auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        e2e::run(with(with({"openssl", "req", "-x509"}, ec),
                      {"-keyout", d + "ca.key", "-out", d + "ca.pem", "-days", "2", "-subj", "/CN=Lumivexor test CA"}),
                 {});
        e2e::run(with(with({"openssl", "req"}, ec),
                      {"-keyout", d + "server.key", "-out", d + "server.csr", "-subj", "/CN=localhost"}),
                 {});
        std::ofstream(d + "ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
        e2e::run({"openssl", "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
                  "-CAcreateserial", "-out", d + "server.pem", "-days", "2", "-extfile", d + "ext"},
                 {});
        conf << "cafile " << d << "ca.pem\ncertfile " << d << "server.pem\nkeyfile " << d << "server.key\n";
    }
}

bool Broker::start() {
    broker_ = e2e::Child({"mosquitto", "-c", dir_ + "/mosquitto.conf"}, {}, dir_, dir_ + "/broker.log");
    // Returns false when the port is still not accepting after 10 s.
    return e2e::waitUntil([&] { return listening(port_); }, 10s);
}

void Broker::stop() {
    broker_.signal(SIGTERM);
    broker_.wait(10s);
}

std::vector<std::string> Broker::clientOptions() const {
    // The TLS kind connects by the name localhost so that it matches the certificate; the other
    // kinds use the address.
    std::vector<std::string> o = {"-h", kind_ == Kind::tls ? "localhost" : "127.0.0.1", "-p", std::to_string(port_)};
    if (kind_ == Kind::password) o.insert(o.end(), {"-u", "ha", "-P", "secret-pass"});
    if (kind_ == Kind::tls) o.insert(o.end(), {"--cafile", caFile()});
    return o;
}

// Each line is read as "R TOPIC PAYLOAD": the first space must be at index 1, or the line is
// skipped. For example "1 a/b hello world" gives b = 5, so the topic is "a/b" and the payload is
// "hello world". A line with no second space gives the rest as the topic and an empty payload, and
// only '1' counts as retained.
std::vector<Seen> parseSeen(const std::string& text) {
    std::vector<Seen> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t a = line.find(' ');
        if (a != 1) continue;
        const size_t b = line.find(' ', 2);
        Seen s;
        s.retained = line[0] == '1';
        s.topic = line.substr(2, b == std::string::npos ? std::string::npos : b - 2);
        s.payload = b == std::string::npos ? std::string() : line.substr(b + 1);
        out.push_back(s);
    }
    return out;
}

namespace {

std::vector<std::string> subArgs(const Broker& b, const std::string& filter) {
    std::vector<std::string> a = {"mosquitto_sub"};
    const auto o = b.clientOptions();
    a.insert(a.end(), o.begin(), o.end());
    // The format string must match what parseSeen expects.
    a.insert(a.end(), {"-t", filter, "-F", "%r %t %p"});
    return a;
}

}  // namespace

std::vector<Seen> subscribe(const Broker& b, const std::string& filter, int seconds, bool retainedOnly) {
    std::vector<std::string> a = subArgs(b, filter);
    a.insert(a.end(), {"-W", std::to_string(seconds)});
    if (retainedOnly) a.push_back("--retained-only");
    // The process ID together with a counter that grows on each call gives every call its own
    // output file; the file is deleted once it has been parsed.
    static int n = 0;
    const std::string file = "/tmp/lv-mqtt-sub-" + std::to_string(getpid()) + "-" + std::to_string(++n);
    e2e::Child c(a, {}, "", file);
    // With -W the subscriber exits by itself after the given seconds; the wait allows 10 s more.
    c.wait(std::chrono::seconds(seconds + 10));
    const std::vector<Seen> out = parseSeen(e2e::readFile(file));
    unlink(file.c_str());
    return out;
}

Watcher::Watcher(const Broker& b, const std::string& filter, const std::string& file)
    : file_(file), child_(subArgs(b, filter), {}, "", file) {}

bool Watcher::waitFor(const std::string& topic, const std::string& payload, std::chrono::milliseconds limit,
                      const std::string& part) const {
    // Polls until a message matches or the limit passes. When payload is empty the match is a
    // substring test on part, so with both empty any message on the topic matches.
    return e2e::waitUntil(
        [&] {
            for (const Seen& s : seen())
                if (s.topic == topic && (payload.empty() ? s.payload.find(part) != std::string::npos : s.payload == payload))
                    return true;
            return false;
        },
        limit);
}

bool publish(const Broker& b, const std::string& topic, const std::string& payload, bool retain) {
    std::vector<std::string> a = {"mosquitto_pub"};
    const auto o = b.clientOptions();
    a.insert(a.end(), o.begin(), o.end());
    a.insert(a.end(), {"-t", topic, "-m", payload});
    if (retain) a.push_back("-r");
    // Success is taken to be mosquitto_pub exiting with 0.
    return e2e::run(a, {}) == 0;
}

}  // namespace mqtttest
