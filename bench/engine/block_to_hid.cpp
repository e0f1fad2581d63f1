// Delay from a sound block being complete to its HID reports being written,
// through the live analysis and output threads and simulated light devices.
//
// Blocks alternate between broadband noise and digital silence (with the
// fastest fall), so every block changes the levels and so the reports. For
// each block: t0 = the block handed to storeSampleBlock; "first" = the first
// report, to any device, that differs from the one before it for the same
// device and group; "complete" = the group-2 report to the last device that
// ends that same pass; "network" = the first DDP packet (of a 300-pixel
// strip, beside a sACN output, both to 127.0.0.1) that differs from the one
// before it, as a receiving socket takes it. Prints median, p99 and maximum.
//
//   bench_block_to_hid [blocks] [devices]     (defaults 600 and 2)
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "analysis/analysis_thread.h"
#include "analysis/fourier.h"
#include "analysis/sample_handoff.h"
#include "app/parameters.h"
#include "app/state.h"
#include "devices/detection.h"
#include "devices/hid_sim.h"
#include "devices/output.h"
#include "network/network.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Write {
    Clock::time_point at;
    int device;
    std::array<uint8_t, 9> bytes;
};

std::mutex writesLock;
std::vector<Write> writes;

// The strip's first packets as a receiver on 127.0.0.1 takes them.
struct Packet {
    Clock::time_point at;
    std::vector<uint8_t> data;
};
std::vector<Packet> packets;   // the receiver thread's until it is joined

int localSocket(int* port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    *port = ntohs(a.sin_port);
    return fd;
}

void receive(int fd, const std::atomic<bool>* stop) {
    uint8_t buf[1500];
    while (!stop->load()) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        const auto at = Clock::now();
        if (n > 10 && buf[4] == 0 && buf[5] == 0 && buf[6] == 0 && buf[7] == 0)   // offset 0: a frame's first packet
            packets.push_back(Packet{at, std::vector<uint8_t>(buf + 10, buf + n)});
    }
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void summary(const char* name, std::vector<double> v) {
    if (v.empty()) {
        std::printf("%-9s no samples\n", name);
        return;
    }
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))]; };
    std::printf("%-9s median %.3f ms  p99 %.3f ms  max %.3f ms  (%zu blocks)\n", name, at(0.5), at(0.99),
                v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const int devices = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 6) : 2;

    lv::resetState();
    lv::knobAngleRight = 100.0f;                      // full brightness
    lv::paramSliderPos[21 - lv::firstParamSlider] = 63;  // fastest fall
    lv::recomputeAllParameters();
    lv::useSimulatedHid();
    std::vector<int> ids;
    for (int d = 0; d < devices; ++d) {
        ids.push_back(lv::simPlugLightDevice("LED-18"));
        lv::usbEnabled[d] = 1;
    }
    lv::detectionTick();   // opens the slots
    writes.reserve(400000);
    lv::simSetWriteHook([](int id, const uint8_t* data, int length) {
        Write w{Clock::now(), id, {}};
        std::copy_n(data, std::min(length, 9), w.bytes.begin());
        std::lock_guard<std::mutex> g(writesLock);
        writes.push_back(w);
    });

    // One block of noise (fixed seed) and one of silence, s16le stereo.
    std::vector<int16_t> noise(2 * lv::blockFrames), silence(2 * lv::blockFrames, 0);
    std::mt19937 random(7);
    std::normal_distribution<double> gauss(0.0, 6000.0);
    for (auto& s : noise) s = static_cast<int16_t>(std::clamp(gauss(random), -32768.0, 32767.0));

    // The network outputs: a 300-pixel DDP strip and a sACN universe.
    int ddpPort = 0, sacnPort = 0;
    const int ddpFd = localSocket(&ddpPort);
    const int sacnFd = localSocket(&sacnPort);
    if (ddpFd < 0 || sacnFd < 0) {
        std::fprintf(stderr, "cannot open the receiving sockets on 127.0.0.1\n");
        return 1;
    }
    lv::networkOutputLines[0].set("ddp 127.0.0.1:" + std::to_string(ddpPort) + " pixels=300");
    lv::networkOutputLines[1].set("sacn 127.0.0.1:" + std::to_string(sacnPort) + " universe=1");
    lv::networkOutputsChanged();
    lv::levelSetTap.store(lv::net::offerLevels);
    lv::levelSetsDone.store(lv::net::levelSetsDone);
    lv::net::startNetworkOutputs();
    packets.reserve(100000);
    std::atomic<bool> stopReceiving{false};
    std::thread receiver(receive, ddpFd, &stopReceiving);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the sender takes the outputs

    lv::prepareFourier(10);
    std::atomic<bool> stop{false};
    std::thread analysis(lv::analysisThread, &stop);
    std::thread output(lv::outputThread, &stop);

    std::vector<Clock::time_point> handed;
    const auto period = std::chrono::microseconds(23220);
    auto next = Clock::now() + std::chrono::milliseconds(100);
    for (int i = 0; i < blocks; ++i) {
        while (lv::sampleReady.load() != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_until(next);
        next += period;
        const auto t0 = Clock::now();
        lv::storeSampleBlock(i % 2 ? silence.data() : noise.data(), lv::blockBytes);
        if (lv::sampleReady.load() == 1) handed.push_back(t0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    analysis.join();
    output.join();
    lv::simSetWriteHook({});
    stopReceiving = true;
    receiver.join();

    // The first strip frame after each block that differs from the one before.
    std::vector<double> network;
    size_t p = 0;
    std::vector<uint8_t> shown;
    for (size_t b = 0; b < handed.size(); ++b) {
        const auto limit = b + 1 < handed.size() ? handed[b + 1] : Clock::time_point::max();
        for (; p < packets.size() && packets[p].at < handed[b]; ++p) shown = packets[p].data;
        for (; p < packets.size() && packets[p].at < limit; ++p) {
            const bool differs = packets[p].data != shown;
            shown = packets[p].data;
            if (differs) {
                network.push_back(ms(packets[p].at - handed[b]));
                ++p;
                break;
            }
        }
    }

    // Walk the writes once, remembering each device's last report per group.
    std::vector<double> first, complete;
    std::vector<std::array<std::array<uint8_t, 9>, 3>> last(ids.back() + 1);
    size_t w = 0;
    for (size_t b = 0; b < handed.size(); ++b) {
        const auto t0 = handed[b];
        const auto limit = b + 1 < handed.size() ? handed[b + 1] : Clock::time_point::max();
        for (; w < writes.size() && writes[w].at < t0; ++w)
            last[writes[w].device][writes[w].bytes[2] % 3] = writes[w].bytes;
        size_t changed = writes.size();
        for (size_t k = w; k < writes.size() && writes[k].at < limit; ++k) {
            auto& previous = last[writes[k].device][writes[k].bytes[2] % 3];
            const bool differs = previous != writes[k].bytes;
            previous = writes[k].bytes;
            if (differs) {
                changed = k;
                break;
            }
        }
        if (changed == writes.size()) continue;
        first.push_back(ms(writes[changed].at - t0));
        for (size_t k = changed; k < writes.size() && writes[k].at < limit; ++k)
            if (writes[k].device == ids.back() && writes[k].bytes[2] == 2) {
                complete.push_back(ms(writes[k].at - t0));
                break;
            }
        w = changed + 1;
    }
    std::printf("block complete -> HID reports, %d simulated level devices\n", devices);
    summary("first", first);
    summary("complete", complete);
    std::printf("block complete -> first network packet (DDP, 300 pixels, beside a sACN output)\n");
    summary("network", network);
    close(ddpFd);
    close(sacnFd);
    return 0;
}
