/*
 * Runs a private olad for the tests. The constructor makes a scratch folder under /tmp. start
 * writes one config file per plugin into it, gives the files to the olad user, forks and runs olad
 * through setpriv, then polls ola_dev_info until the E1.31, ArtNet and Dummy devices are listed.
 * patch shells out to ola_patch with a device id read from ola_dev_info, and fetch asks the daemon
 * through an OLA client whose loop ends on the reply or after 5 s. pid_ links start and stop, and
 * the destructor stops the daemon before deleting the folder.
 */
#include "tests/network/ola_daemon.h"

#include <ola/DmxBuffer.h>
#include <ola/Logging.h>
#include <ola/client/ClientWrapper.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace lv::net::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs a command, its standard output in *out; the exit code or -1.
int capture(const std::string& command, std::string* out) {
    // popen runs the command through the shell, so redirections such as 2>/dev/null inside it take
    // effect.
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    out->clear();
    // Appends exactly n bytes per read, so a short last chunk is kept whole; the loop ends when
    // fread returns 0.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
    const int rc = pclose(p);
    // pclose gives a wait status; a child ended by a signal maps to -1 like a failed popen, so
    // callers treat only 0 as success.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The plugins olad 0.10 writes configs for; all off but the three we use.
const char* const plugins[] = {"artnet", "dummy", "e131", "espnet", "ftdidmx", "gpio", "karate", "kinet",
                               "milinst", "opendmx", "openpixelcontrol", "osc", "pathport", "renard", "sandnet",
                               "shownet", "spi", "stageprofi", "uartdmx", "usbdmx", "usbserial"};

}  // namespace

OlaDaemon::OlaDaemon() {
    // mkdtemp rewrites the X's in place; on failure dir_ stays empty, which unavailable reports
    // and the destructor skips.
    char tmpl[] = "/tmp/lv-olad-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
    ola::InitLogging(ola::OLA_LOG_NONE, ola::OLA_LOG_STDERR);
}

OlaDaemon::~OlaDaemon() {
    stop();
    if (!dir_.empty()) fs::remove_all(dir_);
}

std::string OlaDaemon::unavailable() const {
    // The checks run in order and the first failing one is the reason returned.
    if (access("/usr/bin/olad", X_OK) != 0) return "olad is not installed (apt-get install ola)";
    if (!getpwnam("olad")) return "there is no olad user (the ola package makes it)";
    if (geteuid() != 0) return "starting olad as the olad user needs root";
    if (dir_.empty()) return "no scratch folder";
    return {};
}

bool OlaDaemon::start() {
    if (!unavailable().empty()) return false;
    const passwd* user = getpwnam("olad");
    for (const char* p : plugins) {
        std::ofstream f(dir_ + "/ola-" + p + ".conf");
        const std::string name = p;
        // Every listed plugin gets a file; only e131, artnet and dummy are enabled.
        f << "enabled = " << (name == "e131" || name == "artnet" || name == "dummy" ? "true" : "false") << "\n";
        if (name == "e131" || name == "artnet") f << "ip = 127.0.0.1\n";
        if (name == "artnet") f << "use_loopback = true\n";
        if (name == "dummy") f << "dummy_device_count = 1\nnetwork_device_count = 0\n";
    }
    // The child runs as the olad user, so the configs and the folder it is pointed at are handed
    // to that user first.
    for (const auto& e : fs::directory_iterator(dir_)) chown(e.path().c_str(), user->pw_uid, user->pw_gid);
    chown(dir_.c_str(), user->pw_uid, user->pw_gid);
    pid_ = fork();
    if (pid_ == 0) {
        const std::string log = dir_ + "/olad.log";
        // In the child, both streams append to olad.log in the scratch folder, the log the tests
        // point to on failure.
        freopen(log.c_str(), "a", stdout);
        freopen(log.c_str(), "a", stderr);
        // setpriv sets the olad uid and the nogroup gid, drops supplementary groups, then runs
        // olad on the scratch config with no HTTP server and log level 3.
        execl("/usr/bin/setpriv", "setpriv", "--reuid=olad", "--regid=nogroup", "--clear-groups", "/usr/bin/olad",
              "-c", dir_.c_str(), "--no-http", "-l", "3", static_cast<char*>(nullptr));
        // Reached only if execl failed; _exit skips the parent's atexit handlers and destructors
        // in the child.
        _exit(127);
    }
    if (pid_ < 0) return false;
    const auto end = std::chrono::steady_clock::now() + 30s;
    std::string out;
    while (std::chrono::steady_clock::now() < end) {
        // A child that already exited is reaped here and pid_ cleared, so a later stop does
        // nothing.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        // Ready only when ola_dev_info exits 0 and names all three devices.
        if (capture("ola_dev_info 2>/dev/null", &out) == 0 && out.find("E1.31") != std::string::npos &&
            out.find("ArtNet") != std::string::npos && out.find("Dummy") != std::string::npos)
            return true;
        std::this_thread::sleep_for(100ms);
    }
    // On timeout pid_ stays set, so stop or the destructor still ends the process.
    return false;
}

void OlaDaemon::stop() {
    if (pid_ <= 0) return;
    // SIGTERM first, polled every 20 ms; after 10 s SIGKILL and a blocking wait.
    kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (waitpid(pid_, nullptr, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    pid_ = -1;
}

bool OlaDaemon::patch(const std::string& device, int port, bool input, unsigned universe) {
    std::string out;
    if (capture("ola_dev_info 2>/dev/null", &out) != 0) return false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        int id = 0;
        char name[64] = {};
        // For a line such as "Device 3: E1.31 …", %63s takes only the first word, and
        // rfind(device, 0) is a prefix test. The first matching device is patched.
        if (std::sscanf(line.c_str(), "Device %d: %63s", &id, name) == 2 && std::string(name).rfind(device, 0) == 0) {
            const std::string cmd = "ola_patch -d " + std::to_string(id) + " -p " + std::to_string(port) +
                                    (input ? " -i" : "") + " -u " + std::to_string(universe) + " >/dev/null 2>&1";
            return std::system(cmd.c_str()) == 0;
        }
    }
    // No listed device name starts with device.
    return false;
}

bool OlaDaemon::fetch(unsigned universe, std::vector<uint8_t>* slots) {
    // false turns off the wrapper's auto-start, so fetch only reaches an olad that is already
    // running.
    ola::client::OlaClientWrapper wrapper(false);
    if (!wrapper.Setup()) return false;
    bool ok = false;
    struct Got {
        bool* ok;
        std::vector<uint8_t>* slots;
        ola::io::SelectServer* ss;
        // Records the result, copies the buffer's raw bytes into *slots and ends the loop.
        void done(const ola::client::Result& r, const ola::client::DMXMetadata&, const ola::DmxBuffer& b) {
            *ok = r.Success();
            slots->assign(b.GetRaw(), b.GetRaw() + b.Size());
            ss->Terminate();
        }
    } got{&ok, slots, wrapper.GetSelectServer()};
    wrapper.GetClient()->FetchDMX(universe, ola::NewSingleCallback(&got, &Got::done));
    // If no reply comes within 5000 ms, this ends Run and ok stays false.
    wrapper.GetSelectServer()->RegisterSingleTimeout(
        5000, ola::NewSingleCallback(wrapper.GetSelectServer(), &ola::io::SelectServer::Terminate));
    wrapper.GetSelectServer()->Run();
    return ok;
}

}  // namespace lv::net::test
