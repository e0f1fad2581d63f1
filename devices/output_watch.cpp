// The stall watch: a timer armed per job, standby workers that take a job
// over from a worker whose write hangs, and the small pool they live in.
#include "devices/output_watch.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace lv {

namespace {

constexpr int notWriting = -1;
constexpr int takenOver = -2;
// How often a standby looks at the stop flag (tests; the engine has none).
constexpr int stopCheckMs = 50;

// The slot each worker is writing to, notWriting, or takenOver once a
// standby took the job from under its hanging write.
std::array<std::atomic<int>, outputWorkersMax> writing;
// Writes to the slot that hang in a worker that lost its job.
std::array<std::atomic<int>, usbSlots> hanging;
std::atomic<int> serving{0};
std::atomic<unsigned> progress{0};  // writes come back
std::atomic<unsigned> watched{0};   // progress when last looked at
std::atomic<int> standbys{0};
int timer = -1;
// Whether the timer runs; belongs to the job (the serving worker's).
bool armed = false;

std::mutex poolLock;  // guards the four below
std::vector<std::thread> pool;
int workers = 0;
bool closing = false;
OutputWorker workerBody = nullptr;
const std::atomic<bool>* stopFlag = nullptr;

void setTimer(int ms) {
    itimerspec t{};
    t.it_value.tv_sec = ms / 1000;
    t.it_value.tv_nsec = (ms % 1000) * 1000000L;
    t.it_interval = t.it_value;
    timerfd_settime(timer, 0, &t, nullptr);
}

// Starts a standby when none waits (the caller just stopped being one).
void ensureStandby() {
    std::lock_guard<std::mutex> g(poolLock);
    if (closing || timer < 0 || standbys.load() > 0 || workers >= outputWorkersMax) return;
    standbys.fetch_add(1);
    pool.emplace_back(workerBody, workers++, stopFlag);
}

bool stopped() { return stopFlag && stopFlag->load(); }

}  // namespace

void openOutputWatch(const std::atomic<bool>* stop, OutputWorker body) {
    for (auto& w : writing) w = notWriting;
    for (auto& h : hanging) h = 0;
    serving = 0;
    progress = 0;
    watched = 0;
    standbys = 0;
    armed = false;
    timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    {
        std::lock_guard<std::mutex> g(poolLock);
        pool.clear();
        pool.reserve(outputWorkersMax);
        workers = 1;  // the output thread itself
        closing = false;
        workerBody = body;
        stopFlag = stop;
    }
    ensureStandby();
}

void closeOutputWatch() {
    std::vector<std::thread> all;
    {
        std::lock_guard<std::mutex> g(poolLock);
        closing = true;
        all.swap(pool);
    }
    for (auto& t : all) t.join();
    if (timer >= 0) close(timer);
    timer = -1;
}

bool outputWrite(int me, int s, HidHandle handle, const uint8_t* data, int length) {
    if (hanging[s].load() > 0) return true;
    if (!armed && timer >= 0) {
        armed = true;
        watched = progress.load();
        setTimer(outputStallMs);
    }
    writing[me].store(s);
    hidWriteReport(handle, data, length);
    progress.fetch_add(1);
    int expected = s;
    if (writing[me].compare_exchange_strong(expected, notWriting)) return true;
    // A standby took the job over while this write hung; the job, the timer
    // and the serving role are its now.
    writing[me].store(notWriting);
    hanging[s].fetch_sub(1);
    standbys.fetch_add(1);
    return false;
}

void outputJobDone() {
    if (!armed) return;
    armed = false;
    setTimer(0);
}

int outputStandBy(int me) {
    while (!stopped()) {
        pollfd p{timer, POLLIN, 0};
        if (poll(&p, 1, stopFlag ? stopCheckMs : -1) <= 0) continue;
        uint64_t expirations = 0;
        // Another standby may have taken this expiry.
        if (read(timer, &expirations, sizeof expirations) != sizeof expirations) continue;
        const unsigned now = progress.load();
        if (now != watched.exchange(now)) continue;  // writes still come back
        const int from = serving.load();
        const int s = writing[from].load();
        if (s < 0) continue;
        int expected = s;
        if (!writing[from].compare_exchange_strong(expected, takenOver)) continue;  // it came back just now
        // The hanging worker uncounts this when its write returns, which
        // may be before it is counted: a moment below zero reads as free.
        hanging[s].fetch_add(1);
        serving = me;
        standbys.fetch_sub(1);
        ensureStandby();
        return s;
    }
    return -1;
}

}  // namespace lv
