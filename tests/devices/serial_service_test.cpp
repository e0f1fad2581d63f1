// The frame clock over pseudo-terminals reached through a link name, the
// way a user's port name reaches an adapter that can be pulled and put back;
// and frames that keep coming while the main thread is held up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/state.h"
#include "devices/serial.h"
#include "qt_app.h"

namespace lv {
namespace {

using namespace std::chrono_literals;

// One pseudo-terminal; the program reaches its slave by name only.
struct Pty {
    int master = -1;
    std::string slave;
    std::vector<uint8_t> got;

    Pty() {
        int s = -1;
        char path[256] = {};
        if (openpty(&master, &s, path, nullptr, nullptr) != 0) return;
        close(s);
        slave = path;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() { hangUp(); }
    void hangUp() {
        if (master >= 0) close(master);
        master = -1;
    }
    void read() {
        uint8_t buf[4096];
        ssize_t n;
        while (master >= 0 && (n = ::read(master, buf, sizeof buf)) > 0) got.insert(got.end(), buf, buf + n);
    }
    // Whole frames received so far, if everything read is whole frames.
    int frames() const {
        for (std::size_t f = 0; f < got.size(); f += 20) {
            if (got[f] != 0xFF) return -1;
        }
        return static_cast<int>(got.size() / 20);
    }
};

class SerialService : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        resetState();
        char dir[] = "/tmp/lv-serial-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        link_ = dir_ + "/ttyLink";
        portName.set(link_);
        owner_ = std::make_unique<QObject>();
    }
    void TearDown() override {
        owner_.reset();  // the clock stops with its owner and closes the port
        closeDataPort();
        QCoreApplication::processEvents();
        unlink(link_.c_str());
        rmdir(dir_.c_str());
    }
    void linkTo(const Pty& p) {
        unlink(link_.c_str());
        ASSERT_EQ(symlink(p.slave.c_str(), link_.c_str()), 0);
    }
    // Runs the event loop until done() or the (generous) limit.
    template <typename F>
    bool runUntil(F done, std::chrono::milliseconds limit = 15s) {
        QEventLoop loop;
        QTimer poll;
        bool ok = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done()) {
                ok = true;
                loop.quit();
            }
        });
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        poll.start(5);
        loop.exec();
        return ok || done();
    }
    bool framesArrive(Pty& p, int count) {
        return runUntil([&] {
            p.read();
            return p.frames() >= count;
        });
    }
    std::string dir_;
    std::string link_;
    std::unique_ptr<QObject> owner_;
};

TEST_F(SerialService, LineThatComesBackResumesByItself) {
    Pty first;
    linkTo(first);
    serialEnabled = 1;
    startSerialService(owner_.get());
    useDataPort(link_);
    ASSERT_TRUE(framesArrive(first, 2));

    // The adapter is pulled: its terminal hangs up and its name goes; then
    // it is put back and the same name leads to its new terminal.
    first.hangUp();
    unlink(link_.c_str());
    Pty second;
    linkTo(second);
    EXPECT_TRUE(framesArrive(second, 2));
    EXPECT_EQ(serialOpen.load(), 1);
    EXPECT_EQ(second.frames(), static_cast<int>(second.got.size() / 20));
}

TEST_F(SerialService, PortAbsentAtStartOpensWhenItAppears) {
    serialEnabled = 1;
    startSerialService(owner_.get());
    useDataPort(link_);
    EXPECT_TRUE(runUntil([] { return serialReconnecting(); }));
    EXPECT_FALSE(serialFramesRunning());
    Pty p;
    linkTo(p);
    EXPECT_TRUE(framesArrive(p, 2));
}

TEST_F(SerialService, TimersFollowTheSwitchAndThePort) {
    Pty p;
    linkTo(p);
    startSerialService(owner_.get());
    useDataPort(link_);
    ASSERT_TRUE(runUntil([] { return serialOpen.load() == 1; }));
    struct Step {
        const char* what;
        std::function<void()> act;
        bool frames, reconnecting, open;
    };
    const std::vector<Step> steps{
        {"off at start", [] {}, false, false, true},
        {"switched on", [] { serialEnabled = 1; serialSettingsChanged(); }, true, false, true},
        {"closed on purpose", [] { releaseDataPort(); }, false, false, false},
        {"opened again", [this] { useDataPort(link_); }, true, false, true},
        {"switched off, port stays", [] { serialEnabled = 0; serialSettingsChanged(); }, false, false, true},
        {"absent port while off", [this] { useDataPort(dir_ + "/none"); }, false, false, false},
        {"absent port while on", [] { serialEnabled = 1; serialSettingsChanged(); }, false, true, false},
        {"unusable name", [] { useDataPort("../x"); }, false, false, false},
    };
    // The clock takes each change in its own time: until it shows.
    for (const auto& s : steps) {
        s.act();
        EXPECT_TRUE(runUntil([&] {
            return serialFramesRunning() == s.frames && serialReconnecting() == s.reconnecting &&
                   serialOpen.load() == (s.open ? 1 : 0);
        })) << s.what;
    }
}

TEST_F(SerialService, NewPortNameReopens) {
    Pty a, b;
    linkTo(a);
    serialEnabled = 1;
    startSerialService(owner_.get());
    useDataPort(link_);
    ASSERT_TRUE(framesArrive(a, 1));
    portName.set(b.slave);
    serialSettingsChanged();
    EXPECT_TRUE(framesArrive(b, 2));
    EXPECT_EQ(serialWantedName(), b.slave);
}

// The main thread held up for a second (as a slow dialog or a file read
// would): the frames come all the same, 24 ms apart, from the clock's own
// thread.
TEST_F(SerialService, FramesKeepComingWhileTheMainThreadIsHeld) {
    Pty p;
    linkTo(p);
    serialEnabled = 1;
    startSerialService(owner_.get());
    useDataPort(link_);
    ASSERT_TRUE(framesArrive(p, 2));

    // A reader of its own notes when each frame arrives.
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        std::size_t bytes = 0;
        while (!done.load()) {
            pollfd f{p.master, POLLIN, 0};
            if (poll(&f, 1, 5) <= 0) continue;
            uint8_t buf[256];
            const ssize_t n = ::read(p.master, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i)
                if (++bytes % 20 == 0) arrivals.push_back(std::chrono::steady_clock::now());
        }
    });
    std::this_thread::sleep_for(100ms);   // the reader is at the line's pace
    const auto from = std::chrono::steady_clock::now();
    QTimer::singleShot(0, [] { std::this_thread::sleep_for(1s); });   // the held main thread
    QCoreApplication::processEvents();
    const auto to = std::chrono::steady_clock::now();
    done = true;
    reader.join();

    std::vector<double> gaps;
    int during = 0;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        if (arrivals[i] < from || arrivals[i] > to) continue;
        ++during;
        if (i > 0 && arrivals[i - 1] >= from)
            gaps.push_back(std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
    }
    EXPECT_GE(to - from, 1s);
    EXPECT_GE(during, 35) << "frames while the main thread was held";
    // Evenly: no gap near what the held thread would have made (bounds a
    // loaded machine meets; the benchmark reports the real figures).
    for (double g : gaps) EXPECT_LT(g, 250.0);
}

}  // namespace
}  // namespace lv
