// The serial service over pseudo-terminals reached through a link name, the
// way a user's port name reaches an adapter that can be pulled and put back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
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
        closeDataPort();
        owner_.reset();  // the service's timers go with it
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
    ASSERT_TRUE(openDataPort(link_));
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
    EXPECT_FALSE(openDataPort(link_));
    EXPECT_FALSE(serialFramesRunning());
    Pty p;
    linkTo(p);
    EXPECT_TRUE(framesArrive(p, 2));
}

TEST_F(SerialService, TimersFollowTheSwitchAndThePort) {
    Pty p;
    linkTo(p);
    startSerialService(owner_.get());
    ASSERT_TRUE(openDataPort(link_));
    struct Step {
        const char* what;
        std::function<void()> act;
        bool frames, reconnecting, open;
    };
    const std::vector<Step> steps{
        {"off at start", [] {}, false, false, true},
        {"switched on", [] { serialEnabled = 1; serialSettingsChanged(); }, true, false, true},
        {"closed on purpose", [] { closeDataPort(); }, false, false, false},
        {"opened again", [this] { openDataPort(link_); }, true, false, true},
        {"switched off, port stays", [] { serialEnabled = 0; serialSettingsChanged(); }, false, false, true},
        {"absent port while off", [this] { openDataPort(dir_ + "/none"); }, false, false, false},
        {"absent port while on", [] { serialEnabled = 1; serialSettingsChanged(); }, false, true, false},
        {"unusable name", [] { openDataPort("../x"); }, false, false, false},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(serialFramesRunning(), s.frames) << s.what;
        EXPECT_EQ(serialReconnecting(), s.reconnecting) << s.what;
        EXPECT_EQ(serialOpen.load(), s.open ? 1 : 0) << s.what;
    }
}

TEST_F(SerialService, NewPortNameReopens) {
    Pty a, b;
    linkTo(a);
    serialEnabled = 1;
    startSerialService(owner_.get());
    ASSERT_TRUE(openDataPort(link_));
    ASSERT_TRUE(framesArrive(a, 1));
    portName.set(b.slave);
    serialSettingsChanged();
    EXPECT_EQ(serialWantedName(), b.slave);
    EXPECT_TRUE(framesArrive(b, 2));
}

}  // namespace
}  // namespace lv
