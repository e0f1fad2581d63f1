// Who gets the control page and who does not, tried with raw sockets the
// way a hostile network would: sockets that ask for the server's internal
// protocol, one address or one browser holding every connection, wrong
// passwords from another machine, a second engine on the same host, a new
// password, start-up on addresses that cannot work, host names a loopback
// page must not answer to. Other machines are loopback addresses of their
// own (127.0.0.2 ...), which the server sees as different peers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/e2e_support.h"
#include "tools/test_music.h"
#include "web_client.h"

namespace {

using namespace std::chrono_literals;
using e2e::Clock;
using e2e::readFile;
using e2e::waitUntil;

const std::string lumivexor = LV_BINARY_DIR "/app/lumivexor";

// An engine in a folder of its own, with music from a file, frames on a pty
// and the page where `web` says.
struct Page {
    e2e::ScratchDir scratch;
    std::string work = scratch.path();
    e2e::FrameCollector serial;
    int port = webtest::freePort();
    std::string host = "127.0.0.1:" + std::to_string(port);
    std::string origin = "http://" + host;
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + work};
    e2e::Child child;

    explicit Page(const std::string& language = "English") {
        lv::media::writeMusic(work + "/song.wav", {{20.0, true}});
        std::ofstream(work + "/settings.ini") << "\xEF\xBB\xBFLanguage = " << language << "\r\nRSenabled = 1\r\nConnect = "
                                              << serial.slavePath() << "\r\nKnobR = 100\r\nMode = 1\r\n";
    }
    bool setPassword(const std::string& words) {
        return e2e::run({"sh", "-c", "cd '" + work + "' && printf '" + words + "\\n' | '" + lumivexor + "' --web-password"},
                        env) == 0;
    }
    void start(const std::string& web, const std::string& program = lumivexor) {
        child = e2e::Child({program, "--headless", "--quiet", "--input", work + "/song.wav", "--loop", "--web", web}, env,
                           work, work + "/engine.log");
    }
    std::string said() const { return readFile(work + "/engine.log"); }
    std::string log() const { return "engine log:\n" + said(); }
    bool up() { return waitUntil([&] { return webtest::listening(port) && serial.count() > 10; }, 20s); }
    std::string login(const std::string& password, const std::string& from = {}) const {
        const std::string body = "password=" + password;
        return webtest::request(port,
                                "POST /login HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + origin +
                                    "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body,
                                from);
    }
    void stop() {
        child.signal(SIGTERM);
        EXPECT_EQ(child.wait(15s), 0) << log();
    }
};

// "name=value" of the answer's set-cookie line.
std::string cookieOf(const std::string& answer) {
    const size_t at = answer.find("set-cookie: ");
    if (at == std::string::npos) return {};
    return answer.substr(at + 12, answer.find(';', at) - at - 12);
}

// Whether the server has closed the WebSocket (reads what comes meanwhile).
bool closedWithin(int fd, std::chrono::seconds limit) {
    return waitUntil([&] {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) return false;
        char buf[4096];
        return recv(fd, buf, sizeof buf, MSG_DONTWAIT) == 0;
    }, limit);
}

// Holds up to `count` connections from `from` open, each sending `opening`
// (half a request, or a whole WebSocket upgrade as another site's page in
// the owner's browser would), opening a new one for every one the server
// closes.
struct Crowd {
    std::atomic<bool> stop{false};
    std::atomic<int> held{0};
    std::atomic<int> opened{0};
    std::thread thread;
    Crowd(int port, const std::string& from, int count, const std::string& opening) {
        thread = std::thread([=, this] {
            std::vector<int> fds;
            while (!stop) {
                for (auto it = fds.begin(); it != fds.end();) {
                    char c;
                    const ssize_t n = recv(*it, &c, 1, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN)) {
                        close(*it);
                        it = fds.erase(it);
                    } else {
                        ++it;
                    }
                }
                while (static_cast<int>(fds.size()) < count && !stop) {
                    const int fd = webtest::connectTo(port, from);
                    if (fd < 0) break;
                    webtest::sendAll(fd, opening);
                    fds.push_back(fd);
                    ++opened;
                }
                held = static_cast<int>(fds.size());
                std::this_thread::sleep_for(20ms);
            }
            for (int fd : fds) close(fd);
        });
    }
    ~Crowd() {
        stop = true;
        thread.join();
    }
};

TEST(WebAccess, EveryUpgradeMeetsTheSameChecks) {
    Page page;
    page.start(std::to_string(page.port));
    ASSERT_TRUE(page.up()) << page.log();
    const std::string evil = "evil.example:" + std::to_string(page.port);
    // Whatever sub-protocol a socket asks for, a foreign Host or Origin gets no WebSocket.
    for (const char* protocol : {"lumivexor-timer", "lumivexor-internal", "http", "lumivexor", ""}) {
        EXPECT_LT(webtest::openSocket(page.port, evil, "http://" + evil, {}, protocol), 0) << protocol;
        EXPECT_LT(webtest::openSocket(page.port, page.host, "http://evil.example", {}, protocol), 0) << protocol;
        if (std::string(protocol) != "lumivexor") {
            EXPECT_LT(webtest::openSocket(page.port, page.host, page.origin, {}, protocol), 0) << protocol;
        }
    }
    const int ws = webtest::openSocket(page.port, page.host, page.origin);
    EXPECT_GE(ws, 0);
    if (ws >= 0) close(ws);
    page.stop();
}

// One address holding a hundred idle connections, and the owner's own
// browser crowded by another page's sockets: the owner's requests and
// WebSocket are answered all the same.
TEST(WebAccess, NoCrowdLocksTheOwnerOut) {
    Page page;
    page.start(std::to_string(page.port));
    ASSERT_TRUE(page.up()) << page.log();
    const int ws = webtest::openSocket(page.port, page.host, page.origin);
    ASSERT_GE(ws, 0);
    ASSERT_FALSE(webtest::readFrame(ws, 5s).empty());
    const std::string evil = "evil.example:" + std::to_string(page.port);
    const std::string upgrade = "GET /ws HTTP/1.1\r\nHost: " + page.host + "\r\nOrigin: http://" + evil +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Protocol: lumivexor-timer\r\n\r\n";
    const std::pair<std::string, std::string> crowds[] = {
        {"127.0.0.2", "GET / HTTP/1.1\r\nHost: " + page.host + "\r\n"},   // another machine, idle half-way
        {"127.0.0.1", upgrade},                                             // another site's page here
    };
    for (const auto& [crowdFrom, opening] : crowds) {
        Crowd crowd(page.port, crowdFrom, 100, opening);
        ASSERT_TRUE(waitUntil([&] { return crowd.held >= 60 && crowd.opened >= 150; }, 20s)) << crowd.held;
        // A crowd from the owner's own address shares the owner's share of
        // connections: a request of the owner's may be the one closed to
        // make room, and is then asked again, as a browser does when a
        // connection is reset before any answer (and the page when its
        // WebSocket closes). Every request must get through by the second try.
        const auto ownerGet = [&] {
            for (int attempt = 0; attempt < 2; ++attempt)
                if (webtest::status(webtest::get(page.port, "/session", page.host)) == 200) return true;
            return false;
        };
        int answered = 0;
        for (int i = 0; i < 20; ++i) answered += ownerGet();
        EXPECT_EQ(answered, 20) << "crowd from " << crowdFrom;
        int second = webtest::openSocket(page.port, page.host, page.origin);
        if (second < 0) second = webtest::openSocket(page.port, page.host, page.origin);
        EXPECT_GE(second, 0) << "crowd from " << crowdFrom;
        if (second >= 0) {
            EXPECT_FALSE(webtest::readFrame(second, 5s).empty());
            close(second);
        }
        // The logged-in page kept its WebSocket throughout.
        EXPECT_FALSE(webtest::readFrame(ws, 5s).empty()) << "crowd from " << crowdFrom;
    }
    close(ws);
    page.stop();
}

// Wrong passwords from another machine slow that machine down, not the
// owner; a slowed machine still gets in with the right password, checked
// at most once a second.
TEST(WebAccess, WrongPasswordsSlowOnlyTheirAddress) {
    Page page;
    ASSERT_TRUE(page.setPassword("secret words"));
    page.start("0.0.0.0:" + std::to_string(page.port));
    ASSERT_TRUE(page.up()) << page.log();
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::thread guesser([&] {
        while (!stop) {
            const int s = webtest::status(page.login("guess" + std::to_string(refused.load()), "127.0.0.2"));
            if (s == 403 || s == 429) ++refused;
            std::this_thread::sleep_for(200ms);
        }
    });
    ASSERT_TRUE(waitUntil([&] { return refused >= 10; }, 20s));
    const std::string owner = page.login("secret+words", "127.0.0.1");
    stop = true;
    guesser.join();
    EXPECT_EQ(webtest::status(owner), 200) << owner;

    // The guesser's address is slowed for 30 s now: a wrong try is told to
    // wait, and the right password a second later gets in.
    const auto wrongAt = Clock::now();
    const int wrong = webtest::status(page.login("wrong", "127.0.0.2"));
    EXPECT_TRUE(wrong == 403 || wrong == 429) << wrong;
    const auto early = page.login("secret+words", "127.0.0.2");
    if (wrong == 403 && Clock::now() - wrongAt < 900ms) {
        EXPECT_EQ(webtest::status(early), 429) << early;   // checked a moment ago: not again yet
    }
    std::string late;
    ASSERT_TRUE(waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        late = page.login("secret+words", "127.0.0.2");
        return webtest::status(late) == 200;
    }, 5s)) << late;
    EXPECT_LT(Clock::now() - wrongAt, 5s);
    page.stop();
}

// The log-in form's words go to /session whole, whatever they hold: a "}"
// or a text longer than any fixed buffer.
TEST(WebAccess, SessionTextsOfAnyShapeAndLength) {
    namespace fs = std::filesystem;
    Page page("Test");
    // A copy of the program with a language of the test's own beside it.
    const std::string bin = page.work + "/bin";
    fs::create_directories(bin + "/Files/Language");
    fs::copy_file(lumivexor, bin + "/lumivexor");
    for (const auto& entry : fs::directory_iterator(LV_BINARY_DIR "/app/Files"))
        if (entry.path().filename() != "Language") fs::create_symlink(entry.path(), bin + "/Files/" + entry.path().filename().string());
    const std::string braces = "Pass}word {x}";
    std::string longer;
    for (int i = 0; i < 300; ++i) longer += i ? " Подождите %s с" : "Подождите %s с";
    std::ofstream(bin + "/Files/Language/Test.lng") << "\xEF\xBB\xBFweb_password = " << braces << "\r\nweb_wait = " << longer
                                                    << "\r\n";
    page.start(std::to_string(page.port), bin + "/lumivexor");
    ASSERT_TRUE(page.up()) << page.log();
    std::string answer;
    ASSERT_TRUE(waitUntil([&] {
        answer = webtest::get(page.port, "/session", page.host);
        return answer.find(braces) != std::string::npos;
    }, 10s)) << answer.substr(0, 600);
    const std::string body = answer.substr(answer.find("\r\n\r\n") + 4);
    EXPECT_NE(answer.find("content-length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    EXPECT_NE(body.find("\"password\":\"" + braces + "\""), std::string::npos) << body.substr(0, 300);
    EXPECT_NE(body.find("\"wait\":\"" + longer + "\""), std::string::npos);
    EXPECT_EQ(body.substr(body.size() - 2), "}}");
    page.stop();
}

// Two engines on one host: each names its cookie after its port, so a
// browser keeps both log-ins.
TEST(WebAccess, EachPortHasItsOwnSessionCookie) {
    Page a, b;
    ASSERT_TRUE(a.setPassword("first words"));
    ASSERT_TRUE(b.setPassword("other words"));
    a.start("0.0.0.0:" + std::to_string(a.port));
    b.start("0.0.0.0:" + std::to_string(b.port));
    ASSERT_TRUE(a.up()) << a.log();
    ASSERT_TRUE(b.up()) << b.log();
    const std::string ca = cookieOf(a.login("first+words"));
    const std::string cb = cookieOf(b.login("other+words"));
    const std::string na = ca.substr(0, ca.find('=')), nb = cb.substr(0, cb.find('='));
    EXPECT_EQ(na, "lv_session_" + std::to_string(a.port));
    EXPECT_EQ(nb, "lv_session_" + std::to_string(b.port));
    // A browser sends both cookies to both (cookies do not keep to a port).
    const std::string both = "Cookie: " + ca + "; " + cb + "\r\n";
    EXPECT_NE(webtest::get(a.port, "/session", a.host, both).find("\"auth\":true"), std::string::npos);
    EXPECT_NE(webtest::get(b.port, "/session", b.host, both).find("\"auth\":true"), std::string::npos);
    EXPECT_GE(webtest::openSocket(a.port, a.host, a.origin, ca + "; " + cb), 0);
    a.stop();
    b.stop();
}

// lumivexor --web-password while the page runs: the old sessions end at
// once, their open pages are closed, the new password lets in.
TEST(WebAccess, ANewPasswordEndsTheOldSessions) {
    Page page;
    ASSERT_TRUE(page.setPassword("secret words"));
    page.start("0.0.0.0:" + std::to_string(page.port));
    ASSERT_TRUE(page.up()) << page.log();
    const std::string cookie = cookieOf(page.login("secret+words"));
    ASSERT_FALSE(cookie.empty());
    const int ws = webtest::openSocket(page.port, page.host, page.origin, cookie);
    ASSERT_GE(ws, 0);
    ASSERT_FALSE(webtest::readFrame(ws, 5s).empty());
    ASSERT_TRUE(page.setPassword("new secret"));
    EXPECT_TRUE(closedWithin(ws, 10s));
    close(ws);
    EXPECT_NE(webtest::get(page.port, "/session", page.host, "Cookie: " + cookie + "\r\n").find("\"auth\":false"),
              std::string::npos);
    EXPECT_LT(webtest::openSocket(page.port, page.host, page.origin, cookie), 0);
    EXPECT_EQ(webtest::status(page.login("secret+words")), 403);
    std::string in;
    ASSERT_TRUE(waitUntil([&] {
        in = page.login("new+secret");
        return webtest::status(in) == 200;
    }, 10s)) << in;
    page.stop();
}

// The machine's name, and this machine's first address that is not loopback.
std::string machineName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}
std::string machineAddress() {
    ifaddrs* list = nullptr;
    std::string found;
    if (getifaddrs(&list) != 0) return found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        if (std::string(text).rfind("127.", 0) != 0) found = text;
    }
    freeifaddrs(list);
    return found;
}

// A page for this machine only answers to loopback names; one on every
// address (in any spelling) or on an interface answers to the machine's
// own address and shows real addresses for other machines.
TEST(WebAccess, HostNamesFollowWhereThePageListens) {
    {
        Page page;
        page.start(std::to_string(page.port));
        ASSERT_TRUE(page.up()) << page.log();
        const std::string p = ":" + std::to_string(page.port);
        for (const std::string& name : {machineName(), machineName() + ".local"})
            EXPECT_EQ(webtest::status(webtest::get(page.port, "/", name + p)), 421) << name;
        for (const std::string name : {"localhost", "127.0.0.1", "[::1]"})
            EXPECT_EQ(webtest::status(webtest::get(page.port, "/", name + p)), 200) << name;
        page.stop();
    }
    const std::string own = machineAddress();
    if (own.empty()) GTEST_SKIP() << "this machine has no address besides loopback";
    std::string interface;
    {
        ifaddrs* list = nullptr;
        getifaddrs(&list);
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
            if (text == own) interface = a->ifa_name;
        }
        freeifaddrs(list);
    }
    for (const std::string& any : std::vector<std::string>{"0.0.0.0", "[::]", "[0::0]", interface}) {
        Page page;
        ASSERT_TRUE(page.setPassword("secret words"));
        page.start(any + ":" + std::to_string(page.port));
        const std::string p = ":" + std::to_string(page.port);
        const bool onLoopback = any != interface;   // the interface's address only
        ASSERT_TRUE(waitUntil([&] { return page.said().find("web page: ") != std::string::npos; }, 20s)) << any << page.log();
        const std::string said = page.said();
        EXPECT_NE(said.find("from other machines: http://" + own + p + "/"), std::string::npos) << any << said;
        EXPECT_EQ(said.find("0.0.0.0"), std::string::npos) << said;
        EXPECT_EQ(said.find("[::]"), std::string::npos) << said;
        // The machine's own address in the Host header, as a phone would send it.
        const std::string raw = "GET /session HTTP/1.1\r\nHost: " + own + p + "\r\nConnection: close\r\n\r\n";
        if (onLoopback) {
            EXPECT_EQ(webtest::status(webtest::request(page.port, raw)), 200) << any;
        }
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(page.port));
        inet_pton(AF_INET, own.c_str(), &a.sin_addr);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << any;
        webtest::sendAll(fd, raw);
        EXPECT_EQ(webtest::status(webtest::receiveAll(fd, 5s)), 200) << any;
        close(fd);
        page.stop();
    }
}

// A page that cannot listen says why, in the user's language, is not
// saved, and the engine runs on; a name for loopback listens.
TEST(WebAccess, StartFailuresAreSaidAndNotSaved) {
    const int taken = webtest::freePort();
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(taken));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(holder, 4), 0);
    struct Case {
        std::string web;        // "" : --web PORT of the page
        std::string language;
        std::string said;
    };
    const std::vector<Case> cases = {
        {std::to_string(taken), "English", "port " + std::to_string(taken) + " is already in use by another program"},
        {std::to_string(taken), "Русский", "порт " + std::to_string(taken) + " уже занят другой программой"},
        {"10.9.9.9:PORT", "English", "10.9.9.9 is not an address of this computer"},
        {"10.9.9.9:PORT", "Українська", "10.9.9.9 — не адреса цього комп’ютера"},
        {"nosuchnet0:PORT", "English", "'nosuchnet0' is neither an address nor a network interface of this computer"},
    };
    for (const Case& c : cases) {
        Page page(c.language);
        ASSERT_TRUE(page.setPassword("secret words"));
        std::string web = c.web;
        if (const size_t at = web.find("PORT"); at != std::string::npos) web.replace(at, 4, std::to_string(page.port));
        page.start(web);
        EXPECT_TRUE(waitUntil([&] { return page.said().find(c.said) != std::string::npos; }, 15s)) << web << page.log();
        EXPECT_EQ(page.said().find("web page: "), std::string::npos) << page.log();
        EXPECT_FALSE(webtest::listening(page.port));
        const size_t frames = page.serial.count();
        EXPECT_TRUE(waitUntil([&] { return page.serial.count() > frames + 20; }, 10s)) << "the engine runs on";
        page.stop();
        EXPECT_EQ(readFile(page.work + "/settings.ini").find("\r\nWeb ="), std::string::npos) << web;
    }
    close(holder);
    // "localhost" is loopback: it listens, without a password, and is saved.
    Page page;
    page.start("localhost:" + std::to_string(page.port));
    ASSERT_TRUE(page.up()) << page.log();
    EXPECT_NE(page.said().find("web page: http://127.0.0.1:" + std::to_string(page.port) + "/"), std::string::npos)
        << page.log();
    EXPECT_EQ(webtest::status(webtest::get(page.port, "/session", page.host)), 200);
    page.stop();
    EXPECT_NE(readFile(page.work + "/settings.ini").find("\r\nWeb = localhost:" + std::to_string(page.port) + "\r\n"),
              std::string::npos);
}

// Ports below 1024 need root: run as nobody when the test runs as root.
TEST(WebAccess, APrivilegedPortIsSaidToNeedRights) {
    Page page;
    std::vector<std::string> as;
    if (geteuid() == 0) {
        if (e2e::run({"sh", "-c", "command -v setpriv"}, {}) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
        std::filesystem::permissions(page.work, std::filesystem::perms::all);
        std::filesystem::permissions(page.work + "/settings.ini", std::filesystem::perms::all);
        as = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all", "--bounding-set=-all"};
    }
    as.insert(as.end(), {lumivexor, "--headless", "--quiet", "--input", page.work + "/song.wav", "--loop", "--web", "80"});
    page.child = e2e::Child(as, page.env, page.work, page.work + "/engine.log");
    EXPECT_TRUE(waitUntil([&] { return page.said().find("ports below 1024, like 80, need administrator rights") !=
                                       std::string::npos; }, 15s)) << page.log();
    page.stop();
    EXPECT_EQ(readFile(page.work + "/settings.ini").find("\r\nWeb ="), std::string::npos);
}

}  // namespace
