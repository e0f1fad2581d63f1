// The frame clock: a thread of its own that makes and writes the serial
// frames and owns the data port.
//
// It sleeps on deadlines of the monotonic clock, 24 ms apart, so a frame
// costs one wake-up however busy the main thread is. Nothing runs while
// serial output is off. While it is on, the clock either sends frames (the
// port is open) or tries the wanted port again every 2 s (absent at start,
// or gone away). The main thread only posts what changed; the port's
// reports go back to it through its event loop.
#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/state.h"
#include "devices/serial.h"
#include "devices/serial_report.h"

namespace lv {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto framePeriod = std::chrono::milliseconds(24);
constexpr auto reconnectPeriod = std::chrono::milliseconds(2000);

struct Request {
    enum Kind { open, close, settings } kind;
    std::string name;
};

// What the main thread tells the clock, in order.
std::mutex requestLock;
std::condition_variable requestCame;
std::deque<Request> requests;
bool stopAsked = false;

// The clock's end, for a bounded wait.
std::mutex endLock;
std::condition_variable endCame;
bool clockEnded = false;

std::atomic<bool> framesRunning{false};
std::atomic<bool> reconnecting{false};

// Main thread only.
std::thread clockThread;
int generation = 0;
std::string seenPortName;   // without a clock: the name last applied

thread_local bool onClock = false;

// The port's reports, made on the clock, are told on the main thread.
void routeReport(const SerialReport& report) {
    if (!onClock) {
        if (serialReportHook) serialReportHook(report);
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app, [report] {
            if (serialReportHook) serialReportHook(report);
        },
        Qt::QueuedConnection);
}

void post(Request r) {
    {
        std::lock_guard<std::mutex> g(requestLock);
        requests.push_back(std::move(r));
    }
    requestCame.notify_one();
}

// A changed portName re-opens a wanted port; true when it did.
bool followName(const std::string& name, std::string& seen) {
    if (name == seen) return false;
    seen = name;
    if (!serialPortWanted()) return false;
    openDataPort(name);
    return true;
}

void runClock(std::string seenName) {
    nameThisThread("lv-serial");
    onClock = true;
    bool frames = false;
    bool retry = false;
    Clock::time_point nextFrame{};
    Clock::time_point nextTry{};
    for (;;) {
        std::deque<Request> todo;
        {
            std::lock_guard<std::mutex> g(requestLock);
            if (stopAsked) break;
            todo.swap(requests);
        }
        bool tryNow = false;
        for (const Request& r : todo) {
            switch (r.kind) {
            case Request::open: openDataPort(r.name); break;
            case Request::close: closeDataPort(); break;
            case Request::settings:
                // Switched on with the port away: tried at once, not in 2 s.
                if (!followName(r.name, seenName) && !retry) tryNow = true;
                break;
            }
        }
        const bool enabled = serialEnabled.load() == 1;
        const bool wasFrames = frames;
        const bool wasRetry = retry;
        frames = enabled && serialOpen.load() == 1;
        retry = enabled && serialOpen.load() != 1 && serialPortWanted();
        framesRunning = frames;
        reconnecting = retry;
        const auto now = Clock::now();
        if (frames && !wasFrames) nextFrame = now + framePeriod;
        if (retry && !wasRetry) nextTry = tryNow ? now : now + reconnectPeriod;
        if (frames && now >= nextFrame) {
            serialTick();
            nextFrame += framePeriod;
            // Far behind (a suspended machine): on from now, without a burst.
            if (nextFrame <= now) nextFrame = now + framePeriod;
            if (serialOpen.load() != 1) continue;   // the line went away
        }
        if (retry && now >= nextTry) {
            openDataPort(serialWantedName());
            nextTry = now + reconnectPeriod;
            continue;
        }
        const auto until = [] { return stopAsked || !requests.empty(); };
        std::unique_lock<std::mutex> u(requestLock);
        if (frames || retry) {
            const auto deadline = frames && retry ? std::min(nextFrame, nextTry) : frames ? nextFrame : nextTry;
            requestCame.wait_until(u, deadline, until);
        } else {
            requestCame.wait(u, until);
        }
    }
    closeDataPort();   // gives the port up for the next program at once
    framesRunning = false;
    reconnecting = false;
    {
        std::lock_guard<std::mutex> g(endLock);
        clockEnded = true;
    }
    endCame.notify_all();
}

}  // namespace

void startSerialService(QObject* owner) {
    stopSerialService();
    {
        std::lock_guard<std::mutex> g(requestLock);
        requests.clear();
        stopAsked = false;
    }
    {
        std::lock_guard<std::mutex> g(endLock);
        clockEnded = false;
    }
    serialReportRoute = routeReport;
    const int mine = ++generation;
    clockThread = std::thread(runClock, portName.get());
    if (owner) {
        QObject::connect(owner, &QObject::destroyed, [mine] {
            if (mine == generation) stopSerialService();
        });
    }
}

void stopSerialService(int limitMs) {
    if (!clockThread.joinable()) return;
    {
        std::lock_guard<std::mutex> g(requestLock);
        stopAsked = true;
    }
    requestCame.notify_all();
    bool ended = false;
    {
        std::unique_lock<std::mutex> u(endLock);
        ended = endCame.wait_for(u, std::chrono::milliseconds(limitMs), [] { return clockEnded; });
    }
    if (ended) {
        clockThread.join();
        serialReportRoute = nullptr;
    } else {
        clockThread.detach();   // stuck in a driver: it ends with the process
    }
    ++generation;
}

void useDataPort(const std::string& name) {
    if (clockThread.joinable())
        post({Request::open, name});
    else
        openDataPort(name);
}

void releaseDataPort() {
    if (clockThread.joinable())
        post({Request::close, {}});
    else
        closeDataPort();
}

void serialSettingsChanged() {
    if (clockThread.joinable())
        post({Request::settings, portName.get()});
    else
        followName(portName.get(), seenPortName);
}

bool serialFramesRunning() { return framesRunning.load(); }

bool serialReconnecting() { return reconnecting.load(); }

}  // namespace lv
