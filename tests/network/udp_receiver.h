// A UDP receiver on 127.0.0.1 for the tests: collects every datagram with
// its arrival time on a thread of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lv::net::test {

using Clock = std::chrono::steady_clock;

struct Datagram {
    Clock::time_point at;
    std::vector<uint8_t> bytes;
};

class UdpReceiver {
public:
    // port 0: any free port.
    explicit UdpReceiver(int port = 0) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Room for a burst while this thread is not scheduled (the forced
        // size needs root; otherwise the system's maximum).
        const int room = 4 << 20;
        if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~UdpReceiver() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    int port() const { return port_; }

    std::vector<Datagram> all() {
        std::lock_guard<std::mutex> g(lock_);
        return got_;
    }
    size_t count() {
        std::lock_guard<std::mutex> g(lock_);
        return got_.size();
    }
    // Waits until pred(all datagrams so far) holds, at most `limit`.
    bool waitFor(const std::function<bool(const std::vector<Datagram>&)>& pred,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> g(lock_);
        return cv_.wait_for(g, limit, [&] { return pred(got_); });
    }

private:
    void run() {
        uint8_t buf[2048];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n < 0) continue;
            {
                std::lock_guard<std::mutex> g(lock_);
                got_.push_back(Datagram{Clock::now(), std::vector<uint8_t>(buf, buf + n)});
            }
            cv_.notify_all();
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable cv_;
    std::vector<Datagram> got_;
};

}  // namespace lv::net::test
