// The client's thread. Every libmosquitto call on a connection is made
// here, so the library needs no locks of its own; the main thread hands
// messages over under `shared`.
#include "mqtt/mqtt_client.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "app/state.h"

namespace lv::mqtt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int keepAliveSeconds = 30;
// If no CONNACK arrives this long after connect_async succeeded, the pass ends with
// MOSQ_ERR_TIMEOUT, reported as "no answer".
constexpr auto connackLimit = std::chrono::seconds(15);   // a broker that never answers
// The wait between attempts doubles after each failure: 1, 2, 4, 8, 16, then 30 s from then on; a
// connected pass resets it to 1 s.
constexpr auto firstRetry = std::chrono::seconds(1);
constexpr auto longestRetry = std::chrono::seconds(30);
// Passed to loop as its timeout, so the outbox and the CONNACK deadline are checked at least this
// often.
constexpr int passMs = 500;                               // the loop's longest sleep
// handOver empties the outbox when the new messages would take it past this size.
constexpr size_t maxOutbox = 512;
constexpr size_t maxEvents = 16;

// Guards outbox and events; the two request flags are atomics and need no lock.
std::mutex shared;
std::vector<Message> outbox;
std::deque<ClientEvent> events;
std::atomic<bool> configsWanted{false};
std::atomic<bool> statesWanted{false};

// Owned by the client's thread and deleted at its end; the callbacks reach it through the obj
// pointer given to create.
struct Client {
    const Mosquitto* L = nullptr;
    ClientConfig config;
    mosquitto* m = nullptr;
    bool connected = false;
    int refusal = 0;          // CONNACK's refusal code, 0 none
    // Set once the empty forget messages are queued; the loop then disconnects when nothing is
    // left to write.
    bool forgotten = false;
};

void wakeMain(const Client& c) {
    if (c.config.wake) c.config.wake();
}

void publish(Client& c, const std::string& topic, const std::string& payload, int qos = 0) {
    // Every message is sent retained, so Home Assistant reads the latest config, state and
    // availability on subscribing.
    c.L->publish(c.m, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos, true);
}

// Runs inside loop on the client's thread; a nonzero rc is kept as refusal and the loop turns it
// into MOSQ_ERR_CONN_REFUSED.
void onConnect(mosquitto*, void* obj, int rc) {
    Client& c = *static_cast<Client*>(obj);
    if (rc != 0) {
        c.refusal = rc;
        return;
    }
    c.connected = true;
    const Device& d = c.config.device;
    if (c.config.forget) {
        // The loop disconnects once all of it is written.
        for (const std::string& topic : discoveryTopics(d)) publish(c, topic, "");
        publish(c, availabilityTopic(d), "");
        c.forgotten = true;
        return;
    }
    // Retained "online" at QoS 1 overwrites the "offline" will that the broker publishes when the
    // connection drops.
    publish(c, availabilityTopic(d), "online", 1);
    for (const std::string& topic : commandTopics(d)) c.L->subscribe(c.m, nullptr, topic.c_str(), 0);
    c.L->subscribe(c.m, nullptr, statusTopic(d).c_str(), 0);
    // The outbox was cleared when the last connection ended, so the main thread is asked to send
    // all configs and states again.
    configsWanted.store(true);
    statesWanted.store(true);
    addEvent({ClientEvent::Kind::connected, {}});
    wakeMain(c);
}

void onMessage(mosquitto*, void* obj, const mosquitto_message* msg) {
    Client& c = *static_cast<Client*>(obj);
    if (!msg || !msg->topic || msg->retain) return;   // old retained commands are never replayed
    const std::string topic = msg->topic;
    const std::string payload(static_cast<const char*>(msg->payload),
                              msg->payloadlen > 0 ? static_cast<size_t>(msg->payloadlen) : 0);
    const Device& d = c.config.device;
    // Home Assistant's "online" on its status topic asks only for the configs again, not the
    // states.
    if (topic == statusTopic(d)) {
        if (payload == "online") {
            configsWanted.store(true);
            wakeMain(c);
        }
        return;
    }
    const std::string base = d.base + "/";
    // rfind(base, 0) == 0 tests for the prefix: a topic of base + "/light/set" passes "light/set"
    // to onCommand.
    if (topic.rfind(base, 0) == 0 && c.config.onCommand) c.config.onCommand(topic.substr(base.size()), payload);
}

void sendOutbox(Client& c) {
    std::vector<Message> batch;
    {
        std::lock_guard<std::mutex> g(shared);
        // Swapped out under the lock and published after it, so handOver on the main thread is not
        // held up by the network.
        batch.swap(outbox);
    }
    for (const Message& m : batch) publish(c, m.topic, m.payload);
}

std::string reasonFor(const Client& c, int rc, int err) {
    // For MOSQ_ERR_ERRNO the errno saved right after the call is what explains the failure.
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(err);
    if (rc == MOSQ_ERR_EAI) return "the name cannot be resolved";
    const char* text = c.L->strerror(rc);
    std::string s = text ? text : "error " + std::to_string(rc);
    while (!s.empty() && s.back() == '.') s.pop_back();
    if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

void run(Client* cp) {
    Client& c = *cp;
    nameThisThread(c.config.forget ? "lv-mqtt-off" : "lv-mqtt");
    const ClientConfig& cfg = c.config;
    // A clean session; &c becomes obj in both callbacks.
    c.m = c.L->create(cfg.clientId.c_str(), true, &c);
    if (!c.m) {
        addEvent({ClientEvent::Kind::unreachable, "out of memory"});
        return;
    }
    c.L->int_option(c.m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    const std::string will = availabilityTopic(cfg.device);
    // The will is left out when forgetting, so only the empty retained availability message
    // remains on the broker; 7 is the length of "offline".
    if (!cfg.forget) c.L->will_set(c.m, will.c_str(), 7, "offline", 1, true);
    if (!cfg.broker.user.empty())
        c.L->username_pw_set(c.m, cfg.broker.user.c_str(), cfg.password.empty() ? nullptr : cfg.password.c_str());
    if (cfg.broker.tls) {
        // The system's certificate store (OpenSSL's default paths; SSL_CERT_FILE
        // and SSL_CERT_DIR point it elsewhere).
        c.L->int_option(c.m, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        // With the OS certificate option the null paths are tried first; if that fails, the
        // certificate directory is given explicitly.
        if (c.L->tls_set(c.m, nullptr, nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS)
            c.L->tls_set(c.m, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr);
    }
    c.L->connect_callback_set(c.m, onConnect);
    c.L->message_callback_set(c.m, onMessage);

    auto retry = firstRetry;
    // A forgetting client stops retrying once 20 seconds have passed since it started.
    const auto forgetUntil = Clock::now() + std::chrono::seconds(20);
    while (appRunning.load() != 0) {
        c.refusal = 0;
        c.connected = false;
        // errno is cleared before each call so that err holds what that call set, not an older
        // value.
        errno = 0;
        int rc = c.L->connect_async(c.m, cfg.broker.host.c_str(), cfg.broker.port, keepAliveSeconds);
        int err = errno;
        const auto connackBy = Clock::now() + connackLimit;
        while (rc == MOSQ_ERR_SUCCESS) {
            errno = 0;
            // Waits at most passMs, handling at most one packet; any nonzero result ends the pass.
            rc = c.L->loop(c.m, passMs, 1);
            err = errno;
            if (rc != MOSQ_ERR_SUCCESS) break;
            if (c.refusal != 0) {
                rc = MOSQ_ERR_CONN_REFUSED;
                break;
            }
            if (!c.connected && Clock::now() > connackBy) {
                rc = MOSQ_ERR_TIMEOUT;
                break;
            }
            if (c.forgotten) {
                // want_write is false once the queued empty messages are written; disconnecting
                // then makes the next loop call end the pass.
                if (!c.L->want_write(c.m)) c.L->disconnect(c.m);
            } else if (c.connected) {
                retry = firstRetry;
                sendOutbox(c);
            }
        }
        if (c.forgotten) break;
        // What was still queued belongs to the lost connection; onConnect asks for everything
        // again on the next one.
        if (c.connected) {
            std::lock_guard<std::mutex> g(shared);
            outbox.clear();
        }
        c.connected = false;
        if (cfg.forget && Clock::now() > forgetUntil) break;
        // In MQTT 3.1.1 codes 4 and 5 mean a bad user name or password and not authorised; those
        // become refused, every other code an unreachable with the code.
        if (c.refusal == 4 || c.refusal == 5)
            addEvent({ClientEvent::Kind::refused, {}});
        else if (c.refusal != 0)
            addEvent({ClientEvent::Kind::unreachable, "refused (code " + std::to_string(c.refusal) + ")"});
        else
            addEvent({ClientEvent::Kind::unreachable, rc == MOSQ_ERR_TIMEOUT ? "no answer" : reasonFor(c, rc, err)});
        wakeMain(c);
        // This sleep does not watch appRunning, so stopping can wait out up to one back-off
        // interval.
        std::this_thread::sleep_for(retry);
        retry = std::min<std::chrono::seconds>(retry * 2, longestRetry);
    }
    // The thread is detached and the only owner of c, so both the connection and the Client end
    // here.
    c.L->destroy(c.m);
    delete cp;
}

}  // namespace

void startClient(const Mosquitto* library, ClientConfig config) {
    auto* c = new Client;
    c->L = library;
    c->config = std::move(config);
    // The Client passes to the detached thread, which deletes it.
    std::thread(run, c).detach();
}

void handOver(std::vector<Message> messages) {
    std::lock_guard<std::mutex> g(shared);
    // With 500 queued and 20 handed over, 520 exceeds 512: the 500 are dropped and only the 20
    // kept.
    if (outbox.size() + messages.size() > maxOutbox) outbox.clear();   // a stuck client: the states come again
    for (Message& m : messages) outbox.push_back(std::move(m));
}

std::vector<ClientEvent> takeEvents() {
    std::lock_guard<std::mutex> g(shared);
    std::vector<ClientEvent> out(events.begin(), events.end());
    events.clear();
    return out;
}

void addEvent(ClientEvent event) {
    std::lock_guard<std::mutex> g(shared);
    // At 16 events the oldest one is dropped to make room.
    if (events.size() >= maxEvents) events.pop_front();
    events.push_back(std::move(event));
}

// exchange reads and clears in one step, so a request set between a read and a clear cannot be
// lost.
bool takeConfigsWanted() { return configsWanted.exchange(false); }
bool takeStatesWanted() { return statesWanted.exchange(false); }

}  // namespace lv::mqtt
