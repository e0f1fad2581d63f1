// The control page's server against plain and hostile clients, without a
// browser: the engine plays music from a file and sends its frames to a
// pseudo-terminal while the page is asked, refused and attacked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/e2e/e2e_support.h"
#include "tests/network/udp_receiver.h"
#include "tools/test_music.h"
#include "web_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::Clock;
using e2e::Frame;
using e2e::readFile;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";

using e2e::waitUntil;

using e2e::dark;

// The engine with music from a file, frames on a pty and the page on a port.
struct Engine {
    e2e::ScratchDir scratch;
    std::string work;
    e2e::FrameCollector serial;
    int port = webtest::freePort();
    std::string host;
    std::string origin;
    e2e::Child child;

    explicit Engine(const std::vector<std::string>& extra = {}) {
        work = scratch.path();
        host = "127.0.0.1:" + std::to_string(port);
        origin = "http://" + host;
        lv::media::writeMusic(work + "/song.wav", {{20.0, true}});
        std::ofstream(work + "/settings.ini") << "Language = English\r\nRSenabled = 1\r\nConnect = " << serial.slavePath()
                                              << "\r\nKnobR = 100\r\nMode = 1\r\n";
        std::vector<std::string> args = {lumivexor, "--headless", "--quiet", "--input", work + "/song.wav", "--loop",
                                         "--web", std::to_string(port)};
        args.insert(args.end(), extra.begin(), extra.end());
        child = e2e::Child(args, {"XDG_RUNTIME_DIR=" + work}, work, work + "/engine.log");
    }
    std::string log() const { return "engine log:\n" + readFile(work + "/engine.log"); }
    bool up() { return waitUntil([&] { return webtest::listening(port) && serial.count() > 10; }, 20s); }
};

// Frames of a stretch of time: how many, and the longest gap between two.
struct Cadence {
    size_t count = 0;
    std::chrono::milliseconds longestGap{0};
};
Cadence cadence(const std::vector<Frame>& frames, Clock::time_point from, Clock::time_point to) {
    Cadence c;
    Clock::time_point last = from;
    for (const Frame& f : frames) {
        if (f.at < from || f.at > to) continue;
        ++c.count;
        c.longestGap = std::max(c.longestGap, std::chrono::duration_cast<std::chrono::milliseconds>(f.at - last));
        last = f.at;
    }
    return c;
}

TEST(WebServer, AnswersItsOwnPageAndRefusesStrangers) {
    Engine e;
    ASSERT_TRUE(e.up()) << e.log();
    EXPECT_NE(readFile(e.work + "/engine.log").find("web page: http://127.0.0.1:" + std::to_string(e.port) + "/"),
              std::string::npos)
        << e.log();

    // The page and its parts, with the headers that keep it private.
    for (const char* path : {"/", "/page.js", "/page.css", "/icon.svg", "/session"}) {
        const std::string a = webtest::get(e.port, path, e.host);
        EXPECT_EQ(webtest::status(a), 200) << path << "\n" << a.substr(0, 300);
        EXPECT_NE(a.find("cache-control: no-store"), std::string::npos) << path;
        EXPECT_NE(a.find("x-content-type-options: nosniff"), std::string::npos) << path;
        EXPECT_NE(a.find("content-security-policy: default-src 'none'; script-src 'self'"), std::string::npos) << path;
    }
    EXPECT_NE(webtest::get(e.port, "/session", e.host).find("\"auth\":true"), std::string::npos);
    EXPECT_NE(webtest::get(e.port, "/session", "localhost:" + std::to_string(e.port)).find("\"auth\":true"), std::string::npos);

    // Another name for this machine (DNS rebinding), a missing page, a
    // change by another method, another site's log-in: refused.
    struct Case {
        std::string raw;
        int status;
    };
    const std::string length = "Content-Length: 12\r\n\r\npassword=ab";
    const Case refused[] = {
        {"GET / HTTP/1.1\r\nHost: evil.example:" + std::to_string(e.port) + "\r\n\r\n", 421},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", 421},
        {"GET /settings.ini HTTP/1.1\r\nHost: " + e.host + "\r\n\r\n", 404},
        {"GET /../settings.ini HTTP/1.1\r\nHost: " + e.host + "\r\n\r\n", 404},
        {"POST /login HTTP/1.1\r\nHost: " + e.host + "\r\nOrigin: http://evil.example\r\n" + length + "c", 403},
        {"POST /login HTTP/1.1\r\nHost: " + e.host + "\r\n" + length + "c", 403},
        {"POST /login HTTP/1.1\r\nHost: " + e.host + "\r\nOrigin: " + e.origin + "\r\nContent-Length: 100000\r\n\r\n", 413},
        {"PUT / HTTP/1.1\r\nHost: " + e.host + "\r\nContent-Length: 0\r\n\r\n", 405},
    };
    for (const Case& c : refused) {
        const std::string a = webtest::request(e.port, c.raw);
        const int s = webtest::status(a);
        // lws itself may already refuse what it cannot take (a closed connection).
        EXPECT_TRUE(s == c.status || (c.status == 405 && (s == 0 || s >= 400))) << c.raw << "\n" << a.substr(0, 200);
    }

    // WebSocket: only our own page's origin, under our own name.
    EXPECT_LT(webtest::openSocket(e.port, e.host, "http://evil.example"), 0);
    EXPECT_LT(webtest::openSocket(e.port, e.host, ""), 0);
    EXPECT_LT(webtest::openSocket(e.port, "evil.example:" + std::to_string(e.port), "http://evil.example:" + std::to_string(e.port)), 0);
    const int ws = webtest::openSocket(e.port, e.host, e.origin);
    ASSERT_GE(ws, 0);

    // The controls first, then live levels; a command acts on the lights.
    const std::string first = webtest::readFrame(ws, 5s);
    EXPECT_EQ(first.rfind("{\"t\":\"controls\"", 0), 0u) << first.substr(0, 200);
    EXPECT_NE(first.find("\"modes\":[\"Normal mode >\""), std::string::npos) << first.substr(0, 400);
    ASSERT_TRUE(waitUntil([&] { return webtest::readFrame(ws, 2s).rfind("{\"t\":\"live\"", 0) == 0; }, 10s));
    ASSERT_TRUE(webtest::sendFrame(ws, "c=brightness&v=0"));
    ASSERT_TRUE(waitUntil([&] {
        const auto f = e.serial.frames();
        return f.size() > 30 && std::all_of(f.end() - 25, f.end(), dark);
    }, 10s)) << e.log();
    ASSERT_TRUE(webtest::sendFrame(ws, "c=brightness&v=64"));
    ASSERT_TRUE(waitUntil([&] { return !dark(e.serial.frames().back()); }, 10s));
    ASSERT_TRUE(webtest::sendFrame(ws, "c=mode&v=7"));
    std::string seen;
    ASSERT_TRUE(waitUntil([&] {
        seen = webtest::readFrame(ws, 2s);
        return seen.find("\"m\":7,") != std::string::npos;
    }, 10s)) << seen;
    close(ws);

    e.child.signal(SIGTERM);
    EXPECT_EQ(e.child.wait(15s), 0) << e.log();
    const std::string ini = readFile(e.work + "/settings.ini");
    EXPECT_NE(ini.find("\r\nMode = 7\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\r\nWeb = " + std::to_string(e.port) + "\r\n"), std::string::npos) << ini;
}

// A network output shows on the page with the sender's state, and the
// page's switch turns it off: the packets stop, the state says so, and the
// line keeps enabled=0 in settings.ini.
TEST(WebServer, SwitchesANetworkOutputOffAndShowsItsState) {
    lv::net::test::UdpReceiver lights;
    ASSERT_TRUE(lights.ok());
    const std::string line = "ddp 127.0.0.1:" + std::to_string(lights.port()) + " pixels=18";
    Engine e({"--output", line});
    ASSERT_TRUE(e.up()) << e.log();
    ASSERT_TRUE(waitUntil([&] { return lights.count() > 5; }, 20s)) << e.log();

    const int ws = webtest::openSocket(e.port, e.host, e.origin);
    ASSERT_GE(ws, 0);
    const std::string listed = "{\"g\":1,\"n\":\"Output1: ddp 127.0.0.1:" + std::to_string(lights.port()) + "\",";
    auto controlsWith = [&](const std::string& part) {
        std::string seen;
        const bool found = waitUntil([&] {
            const std::string f = webtest::readFrame(ws, 2s);
            if (f.rfind("{\"t\":\"controls\"", 0) == 0) seen = f;
            return seen.find(part) != std::string::npos;
        }, 15s);
        const size_t at = seen.find("\"outputs\":[");
        return found ? std::string() : "no " + part + " in " + (at == std::string::npos ? seen : seen.substr(at, 300));
    };
    EXPECT_EQ(controlsWith(listed + "\"s\":\"sending\",\"ok\":true,\"e\":1}"), "");

    // A slot without an output changes nothing; the output's own switch
    // turns it off, and it stays the only one.
    ASSERT_TRUE(webtest::sendFrame(ws, "c=output&g=2&v=0"));
    ASSERT_TRUE(webtest::sendFrame(ws, "c=output&g=1&v=0"));
    EXPECT_EQ(controlsWith("\"outputs\":[" + listed + "\"s\":\"off\",\"ok\":true,\"e\":0}]"), "") << e.log();
    // The sender has stopped: once what was under way has arrived, nothing
    // more comes while the serial line goes on (counted in its frames).
    auto serialFrames = [&](size_t n) {
        const size_t from = e.serial.count();
        return waitUntil([&] { return e.serial.count() > from + n; }, 30s);
    };
    ASSERT_TRUE(serialFrames(40));
    const size_t stopped = lights.count();
    ASSERT_TRUE(serialFrames(80));
    EXPECT_EQ(lights.count(), stopped);
    close(ws);

    e.child.signal(SIGTERM);
    EXPECT_EQ(e.child.wait(15s), 0) << e.log();
    const std::string ini = readFile(e.work + "/settings.ini");
    EXPECT_NE(ini.find("\r\nOutput1 = " + line + " enabled=0\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("\r\nOutput2 ="), std::string::npos) << ini;
}

// A thousand connections, junk frames, slow and oversized headers: the
// engine keeps its 24 ms frames, its memory stays bounded, and the page
// answers again afterwards.
TEST(WebServer, HostileClientsNeverStallTheEngine) {
    Engine e;
    ASSERT_TRUE(e.up()) << e.log();
    std::this_thread::sleep_for(1s);
    {   // a client that watched once, so that the page's buffers exist
        const int ws = webtest::openSocket(e.port, e.host, e.origin);
        ASSERT_GE(ws, 0);
        webtest::readFrame(ws, 3s);
        close(ws);
    }
    std::this_thread::sleep_for(500ms);
    const long before = webtest::residentKb(e.child.pid());
    ASSERT_GT(before, 0);
    const auto start = Clock::now();

    // Slow-loris: header bytes one at a time, never finished.
    std::vector<int> slow;
    for (int i = 0; i < 30; ++i) {
        const int fd = webtest::connectTo(e.port);
        if (fd >= 0 && webtest::sendAll(fd, "GET / HTTP/1.1\r\nHost: " + e.host + "\r\nX-A: ")) slow.push_back(fd);
    }
    // 1000 connections opened and dropped, some half-way through a request.
    for (int i = 0; i < 1000; ++i) {
        const int fd = webtest::connectTo(e.port);
        if (fd < 0) continue;
        if (i % 3 == 1) webtest::sendAll(fd, "GET / HTTP/1.1\r\nHost: " + e.host + "\r\n");
        if (i % 3 == 2) webtest::sendAll(fd, std::string(2000, 'x'));
        close(fd);
    }
    // Oversized headers: refused or closed, never kept.
    {
        const std::string a = webtest::request(e.port, "GET / HTTP/1.1\r\nHost: " + e.host + "\r\nX-Big: " +
                                                           std::string(64 * 1024, 'b') + "\r\n\r\n");
        EXPECT_NE(webtest::status(a), 200) << a.substr(0, 200);
    }
    // Junk on WebSockets: binary frames, broken UTF-8, unknown commands,
    // an oversized message, raw garbage. Each connection is closed.
    const std::vector<std::pair<std::string, bool>> junk = {
        {"\x01\x02\x03", true}, {"c=mode&v=\xff\xfe", false}, {"c=exit", false}, {"c=mode&v=99", false},
        {std::string(5000, 'a'), false}, {"", false},
    };
    for (const auto& [payload, binary] : junk) {
        // Right after the flood the connection limit may still be full of
        // the dropped ones the server has not seen go yet.
        int ws = -1;
        ASSERT_TRUE(waitUntil([&] { return (ws = webtest::openSocket(e.port, e.host, e.origin)) >= 0; }, 15s));
        webtest::readFrame(ws, 2s);
        if (payload.empty())
            webtest::sendAll(ws, std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 10));
        else
            webtest::sendFrame(ws, payload, binary);
        // The server closes: reading ends (close frame or end of stream).
        const auto until = Clock::now() + 10s;
        std::string got = "x";
        while (!got.empty() && Clock::now() < until) got = webtest::readFrame(ws, 1s);
        EXPECT_TRUE(got.empty()) << "still open after " << payload.substr(0, 20);
        close(ws);
    }
    // The slow headers are cut off by the server's time-out.
    for (int fd : slow) {
        const auto until = Clock::now() + 20s;
        bool closed = false;
        while (!closed && Clock::now() < until) {
            webtest::sendAll(fd, "a");
            closed = webtest::receiveAll(fd, 500ms).size() > 0 || !webtest::sendAll(fd, "b");
            char c;
            if (recv(fd, &c, 1, MSG_DONTWAIT) == 0) closed = true;
        }
        EXPECT_TRUE(closed);
        close(fd);
    }
    const auto end = Clock::now();

    // 24 ms frames throughout. A loaded machine delays some (the figures are
    // recorded); a stalled engine would miss seconds of them.
    const Cadence c = cadence(e.serial.frames(), start, end);
    const double seconds = std::chrono::duration<double>(end - start).count();
    RecordProperty("frames_per_second", std::to_string(c.count / seconds));
    RecordProperty("longest_gap_ms", std::to_string(c.longestGap.count()));
    EXPECT_GE(c.count / seconds, 0.5 * (1000.0 / 24)) << c.count << " frames in " << seconds << " s";
    EXPECT_LE(c.longestGap, 2000ms);
    EXPECT_EQ(e.serial.badFrames(), 0);

    // The page answers again and the memory grew by less than 10 MB.
    EXPECT_EQ(webtest::status(webtest::get(e.port, "/", e.host)), 200);
    const long after = webtest::residentKb(e.child.pid());
    RecordProperty("memory_growth_kb", std::to_string(after - before));
    EXPECT_LT(after - before, 10 * 1024) << before << " kB before, " << after << " kB after";
    e.child.signal(SIGTERM);
    EXPECT_EQ(e.child.wait(15s), 0) << e.log();
}

// A request head too large for the page is answered "431 Request Header
// Fields Too Large", whether one field or many make it so and whether it
// asks for a page or a WebSocket; a large head within the limit is served.
TEST(WebServer, OversizedHeadersAreAnswered431) {
    Engine e;
    ASSERT_TRUE(e.up()) << e.log();
    std::string manyFields;
    for (int i = 0; i < 300; ++i) manyFields += "X-Field-" + std::to_string(i) + ": v\r\n";
    const std::string upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: lumivexor\r\nOrigin: " + e.origin + "\r\n";
    struct Case {
        std::string what;
        std::string raw;
        int status;
    };
    const Case cases[] = {
        {"one 64 kB field", "GET / HTTP/1.1\r\nHost: " + e.host + "\r\nX-Big: " + std::string(64 * 1024, 'b') + "\r\n\r\n", 431},
        {"300 small fields", "GET /session HTTP/1.1\r\nHost: " + e.host + "\r\n" + manyFields + "\r\n", 431},
        {"a WebSocket with a 20 kB cookie",
         "GET /ws HTTP/1.1\r\nHost: " + e.host + "\r\n" + upgrade + "Cookie: a=" + std::string(20 * 1024, 'c') + "\r\n\r\n", 431},
        {"a 6 kB field", "GET /session HTTP/1.1\r\nHost: " + e.host + "\r\nX-Fine: " + std::string(6000, 'f') + "\r\n\r\n", 200},
    };
    for (const Case& c : cases) {
        const std::string a = webtest::request(e.port, c.raw);
        EXPECT_EQ(webtest::status(a), c.status) << c.what << "\n" << a.substr(0, 200);
        if (c.status == 431) {
            EXPECT_EQ(a.rfind("HTTP/1.1 431 Request Header Fields Too Large\r\n", 0), 0u) << a.substr(0, 200);
        }
    }
    // The page goes on answering, the frames go on.
    EXPECT_EQ(webtest::status(webtest::get(e.port, "/", e.host)), 200);
    const size_t frames = e.serial.count();
    EXPECT_TRUE(waitUntil([&] { return e.serial.count() > frames + 10; }, 10s));
    e.child.signal(SIGTERM);
    EXPECT_EQ(e.child.wait(15s), 0) << e.log();
}

// A client's frame without the mask bit closes its connection with a
// Close frame (status 1002, protocol error) and is not obeyed; masked frames
// on the same page go on working.
TEST(WebServer, UnmaskedClientFramesCloseTheConnection) {
    Engine e;
    ASSERT_TRUE(e.up()) << e.log();
    const int ws = webtest::openSocket(e.port, e.host, e.origin);
    ASSERT_GE(ws, 0);
    ASSERT_EQ(webtest::readFrame(ws, 5s).rfind("{\"t\":\"controls\"", 0), 0u);
    // The command unmasked; below, the same masked on another connection.
    std::string unmasked = "\x81";
    unmasked += static_cast<char>(10);
    unmasked += "c=mode&v=7";
    const unsigned char key[4] = {1, 2, 3, 4};
    std::string masked = "\x81";
    masked += static_cast<char>(0x80 | 10);
    masked.append(reinterpret_cast<const char*>(key), 4);
    for (size_t i = 0; i < 10; ++i) masked += static_cast<char>("c=mode&v=4"[i] ^ key[i % 4]);
    ASSERT_TRUE(webtest::sendAll(ws, unmasked));
    // What comes until the server closes: whole frames, the last a Close
    // with status 1002.
    const std::string got = webtest::receiveAll(ws, 10s);
    char byte;
    EXPECT_EQ(recv(ws, &byte, 1, MSG_DONTWAIT), 0) << "the connection is still open";
    int lastOpcode = -1;
    std::string lastPayload;
    for (size_t at = 0; at + 2 <= got.size();) {
        size_t length = static_cast<unsigned char>(got[at + 1]) & 0x7f;
        size_t head = 2;
        if (length == 126 && at + 4 <= got.size()) {
            length = (static_cast<unsigned char>(got[at + 2]) << 8) | static_cast<unsigned char>(got[at + 3]);
            head = 4;
        }
        if (at + head + length > got.size()) break;
        lastOpcode = got[at] & 0x0f;
        lastPayload = got.substr(at + head, length);
        EXPECT_EQ(lastPayload.find("\"m\":7,"), std::string::npos) << lastPayload;
        at += head + length;
    }
    EXPECT_EQ(lastOpcode, 8) << got.size() << " bytes before the end";
    EXPECT_EQ(lastPayload.substr(0, 2), std::string("\x03\xea", 2));
    close(ws);

    // Another page's masked command works; mode 7 was never taken.
    const int ws2 = webtest::openSocket(e.port, e.host, e.origin);
    ASSERT_GE(ws2, 0);
    ASSERT_TRUE(webtest::sendAll(ws2, masked));
    std::string seen;
    bool sawSeven = false;
    ASSERT_TRUE(waitUntil([&] {
        seen = webtest::readFrame(ws2, 2s);
        sawSeven = sawSeven || seen.find("\"m\":7,") != std::string::npos;
        return seen.find("\"m\":4,") != std::string::npos;
    }, 10s)) << seen;
    EXPECT_FALSE(sawSeven);
    // The engine stops cleanly with a page still connected.
    e.child.signal(SIGTERM);
    EXPECT_EQ(e.child.wait(15s), 0) << e.log();
    close(ws2);
    EXPECT_NE(readFile(e.work + "/settings.ini").find("\r\nMode = 4\r\n"), std::string::npos);
}

// Another address than loopback: no page without a password; with one,
// only a log-in opens it.
TEST(WebServer, NetworkAddressNeedsThePassword) {
    e2e::ScratchDir scratch;
    const std::string work = scratch.path();
    const int port = webtest::freePort();
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string origin = "http://" + host;
    lv::media::writeMusic(work + "/song.wav", {{5.0, true}});
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + work};
    const std::vector<std::string> args = {lumivexor, "--headless", "--quiet", "--input", work + "/song.wav", "--loop",
                                           "--web", "0.0.0.0:" + std::to_string(port)};
    {
        e2e::Child engine(args, env, work, work + "/first.log");
        ASSERT_TRUE(waitUntil([&] { return readFile(work + "/first.log").find("password") != std::string::npos; }, 15s));
        const std::string said = readFile(work + "/first.log");
        EXPECT_NE(said.find("needs a password first: set one with 'lumivexor --web-password'"), std::string::npos) << said;
        EXPECT_FALSE(webtest::listening(port));
        EXPECT_TRUE(engine.running());   // the engine runs on without its page
        engine.signal(SIGTERM);
        EXPECT_EQ(engine.wait(15s), 0);
    }
    // The password: only its salted hash is stored, for the owner only.
    ASSERT_EQ(e2e::run({"sh", "-c", "cd '" + work + "' && printf 'short\\n' | '" + lumivexor + "' --web-password"}, env), 1);
    ASSERT_EQ(e2e::run({"sh", "-c", "cd '" + work + "' && printf 'secret words\\n' | '" + lumivexor + "' --web-password"}, env), 0);
    const std::string stored = readFile(work + "/web-password");
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(work + "/web-password").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    e2e::Child engine(args, env, work, work + "/engine.log");
    ASSERT_TRUE(waitUntil([&] { return webtest::listening(port); }, 15s)) << readFile(work + "/engine.log");
    EXPECT_NE(webtest::get(port, "/session", host).find("\"auth\":false"), std::string::npos);
    EXPECT_LT(webtest::openSocket(port, host, origin), 0);   // no WebSocket before the log-in

    auto login = [&](const std::string& password, const std::string& from) {
        const std::string body = "password=" + password;
        return webtest::request(port, "POST /login HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + from +
                                          "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                          std::to_string(body.size()) + "\r\n\r\n" + body);
    };
    EXPECT_EQ(webtest::status(login("secret+words", "http://evil.example")), 403);
    EXPECT_EQ(webtest::status(login("wrong", origin)), 403);
    // Right away again: slowed down for a second, even with the right
    // password (checked when the machine was quick enough to ask within it).
    const auto refusedAt = Clock::now();
    const int again = webtest::status(login("secret+words", origin));
    if (Clock::now() - refusedAt < 800ms) {
        EXPECT_EQ(again, 429);
    }
    std::string ok;
    ASSERT_TRUE(waitUntil([&] {
        ok = login("secret+words", origin);
        return webtest::status(ok) == 200;
    }, 10s)) << ok;
    const size_t at = ok.find("set-cookie: lv_session_" + std::to_string(port) + "=");
    ASSERT_NE(at, std::string::npos) << ok;
    const std::string line = ok.substr(at, ok.find("\r\n", at) - at);
    EXPECT_NE(line.find("HttpOnly"), std::string::npos) << line;
    EXPECT_NE(line.find("SameSite=Strict"), std::string::npos) << line;
    const std::string cookie = line.substr(12, line.find(';') - 12);

    EXPECT_NE(webtest::get(port, "/session", host, "Cookie: " + cookie + "\r\n").find("\"auth\":true"), std::string::npos);
    EXPECT_LT(webtest::openSocket(port, host, origin, "lv_session_" + std::to_string(port) + "=0123456789abcdef0123456789abcdef"), 0);
    EXPECT_LT(webtest::openSocket(port, host, "http://evil.example", cookie), 0);
    const int ws = webtest::openSocket(port, host, origin, cookie);
    ASSERT_GE(ws, 0);
    EXPECT_EQ(webtest::readFrame(ws, 5s).rfind("{\"t\":\"controls\"", 0), 0u);
    close(ws);
    engine.signal(SIGTERM);
    EXPECT_EQ(engine.wait(15s), 0);
}

}  // namespace
