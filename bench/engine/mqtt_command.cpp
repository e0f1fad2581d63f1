// How long a command from the broker takes to reach the serial frame:
//   bench_mqtt_command PORT [ROUNDS]
// A headless engine (music from a file, frames on a pseudo-terminal) is
// connected to the mosquitto broker on 127.0.0.1:PORT. Each round turns the
// lights off or on again through MQTT (alternately), and the time runs from
// the broker's delivery (this program subscribes to the command topic too:
// the broker sends the message to both at once) to the first serial frame
// that shows it: all dark after off, any light after on.
// The frames go every 24 ms, so up to 24 ms of it is the wait for the next
// frame. Prints the median and the 99th percentile.
#include <mosquitto.h>
#include <signal.h>

#include <atomic>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "mqtt/mqtt_protocol.h"
#include "tests/e2e/e2e_support.h"
#include "tools/test_music.h"

using namespace std::chrono_literals;
using e2e::Clock;

namespace {


std::atomic<int64_t> deliveredAt{0};   // steady clock, ns

void onMessage(mosquitto*, void*, const mosquitto_message*) {
    deliveredAt.store(Clock::now().time_since_epoch().count());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_mqtt_command PORT [ROUNDS]\n");
        return 2;
    }
    const std::string port = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 100;
    e2e::ScratchDir scratch;
    const std::string work = scratch.path();
    e2e::FrameCollector serial;
    lv::media::writeMusic(work + "/song.wav", {{20.0, true}});
    std::ofstream(work + "/settings.ini") << "Language = English\r\nRSenabled = 1\r\nConnect = " << serial.slavePath()
                                          << "\r\nKnobR = 100\r\nMode = 1\r\n";
    e2e::Child engine({LV_BINARY_DIR "/app/lumivexor", "--headless", "--quiet", "--input", work + "/song.wav", "--loop",
                       "--mqtt", "127.0.0.1:" + port},
                      {"XDG_RUNTIME_DIR=" + work}, work, work + "/engine.log");
    const std::string topic = [] {
        char name[256] = {};
        gethostname(name, sizeof name - 1);
        return "lumivexor/" + lv::mqtt::topicLevel(name) + "/light/set";
    }();
    if (!e2e::waitUntil([&] { return e2e::readFile(work + "/engine.log").find("connected to the broker") != std::string::npos; },
                        20s)) {
        std::fprintf(stderr, "the engine did not connect:\n%s", e2e::readFile(work + "/engine.log").c_str());
        return 1;
    }
    mosquitto_lib_init();
    mosquitto* client = mosquitto_new(nullptr, true, nullptr);
    mosquitto_message_callback_set(client, onMessage);
    if (mosquitto_connect(client, "127.0.0.1", std::stoi(port), 30) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "cannot connect to the broker\n");
        return 1;
    }
    mosquitto_subscribe(client, nullptr, topic.c_str(), 0);
    mosquitto_loop_start(client);
    std::this_thread::sleep_for(1s);
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        const bool off = r % 2 == 0;
        // Wait for the opposite state first, so the change is this round's.
        e2e::waitUntil([&] {
            const auto f = serial.frames();
            return !f.empty() && e2e::dark(f.back()) != off;
        }, 5s);
        const size_t framesBefore = serial.count();
        deliveredAt.store(0);
        const std::string payload = off ? "{\"state\":\"OFF\"}" : "{\"state\":\"ON\"}";
        mosquitto_publish(client, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 0, false);
        if (!e2e::waitUntil([] { return deliveredAt.load() != 0; }, 5s)) continue;
        const Clock::time_point delivered{Clock::duration(deliveredAt.load())};
        Clock::time_point shown{};
        e2e::waitUntil([&] {
            const auto f = serial.frames();
            for (size_t i = framesBefore; i < f.size(); ++i)
                if (f[i].at >= delivered && e2e::dark(f[i]) == off) {
                    shown = f[i].at;
                    return true;
                }
            return false;
        }, 5s);
        if (shown == Clock::time_point{}) continue;
        ms.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(shown - delivered).count()));
    }
    engine.signal(SIGTERM);
    engine.wait(10s);
    if (ms.empty()) {
        std::fprintf(stderr, "no round completed\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
    std::printf("command -> serial frame over %zu rounds: median %.1f ms, p99 %.1f ms, max %.1f ms (goal: 50 ms)\n",
                ms.size(), median, p99, ms.back());
    return 0;
}
