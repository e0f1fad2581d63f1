/*
 * Helpers for end-to-end tests, which run real programs and watch what they do. Child forks a
 * program into its own process group, with stdin from /dev/null, output to a file and extra
 * environment entries on top, and kills and reaps it when replaced or destroyed. PulseDaemon
 * writes a startup script into a given folder, then start runs a private pulseaudio there and
 * waits until pactl reaches it; clientEnv points clients at it. FrameCollector opens a
 * pseudo-terminal to act as the serial device, and a background thread cuts what arrives into
 * 20-byte frames. The rest are polling, scratch-folder and file helpers.
 */
#include <algorithm>
#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {

using namespace std::chrono_literals;

namespace {

// The pointers refer into strings, so that vector must outlive the result and must not change
// size. The closing nullptr is the terminator that exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// The environment of this process with the given entries set on top.
std::vector<std::string> mergedEnv(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& x : extra)
            if (x.rfind(key, 0) == 0) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

}  // namespace

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

// Both arrays are built before fork, so the child only redirects and execs. setpgid gives the
// child a process group of its own. Exit code 126 means chdir failed and 127 means exec failed.
// Output is appended and shared with stderr.
Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& workDir, const std::string& outputFile) {
    std::vector<std::string> args = argv;
    std::vector<std::string> envs = mergedEnv(env);
    auto argp = pointers(args);
    auto envp = pointers(envs);
    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        const int out = open(outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                             O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execvpe(argp[0], argp.data(), envp.data());
        _exit(127);
    }
}

// Any child already held is killed and reaped first, so none is left running unowned. The source
// then gives up its pid so that its destructor does nothing.
Child& Child::operator=(Child&& o) noexcept {
    if (this != &o) {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = o.pid_;
        o.pid_ = -1;
    }
    return *this;
}

Child::~Child() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Child::signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
}

// Polls every 10 ms without blocking. It returns the exit code, or 128 plus the signal number, as
// a shell would. On timeout it returns -1 and leaves the child running and still owned. Once the
// child is reaped, pid_ is -1, so the destructor sends no kill.
int Child::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    const auto until = Clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return -1;
        }
        if (Clock::now() > until) return -1;
        std::this_thread::sleep_for(10ms);
    }
}

// A child still running at the limit is killed by the destructor when run returns.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        std::chrono::milliseconds limit) {
    Child c(argv, env, {}, {});
    return c.wait(limit);
}

// If mkdtemp fails, path_ stays empty and the destructor deletes nothing. The error_code overload
// keeps the destructor from throwing.
ScratchDir::ScratchDir() {
    char pattern[] = "/tmp/lv-e2e-XXXXXX";
    if (char* p = mkdtemp(pattern)) path_ = p;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// The script makes a 44100 Hz stereo null sink and a source remapped from its monitor, so what
// plays into the sink can be recorded. It serves anonymous clients on a socket inside dir. Nothing
// starts until start.
PulseDaemon::PulseDaemon(const std::string& dir) : dir_(dir) {
    std::ofstream pa(dir_ + "/test.pa");
    pa << "load-module module-null-sink sink_name=lvsink rate=44100 channels=2 "
          "sink_properties=device.description=LvSink\n"
          "load-module module-remap-source master=lvsink.monitor source_name=lvsrc "
          "source_properties=device.description=LvSource\n"
          "load-module module-native-protocol-unix auth-anonymous=1 socket="
       << dir_ << "/native\n"
       << "set-default-sink lvsink\nset-default-source lvsrc\n";
}

std::vector<std::string> PulseDaemon::clientEnv() const {
    // HOME and XDG_RUNTIME_DIR also point into dir, so neither the daemon nor its clients touch
    // the real user's state.
    return {"PULSE_SERVER=unix:" + dir_ + "/native", "XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_};
}

bool PulseDaemon::start() {
    // -n skips the default script and -F loads the one the constructor wrote.
    daemon_ = Child({"pulseaudio", "-n", "-F", dir_ + "/test.pa", "--daemonize=no", "--exit-idle-time=-1",
                     "--log-target=file:" + dir_ + "/pulse.log"},
                    clientEnv(), dir_, dir_ + "/pulse.out");
    // Ready means "pactl info" exits with 0. It is retried every 100 ms for up to 15 s, and each
    // attempt is itself cut off after 5 s.
    const auto until = Clock::now() + 15s;
    while (Clock::now() < until) {
        if (run({"pactl", "info"}, clientEnv(), 5s) == 0) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

void PulseDaemon::kill() {
    daemon_.signal(SIGKILL);
    daemon_.wait(5s);
}

// Counts the non-empty lines of the short source-output list, that is, the streams recording right
// now. Returns -1 if pactl fails or runs out of time.
int PulseDaemon::recordStreams() const {
    const std::string out = dir_ + "/outputs.txt";
    std::vector<std::string> env = clientEnv();
    Child c({"sh", "-c", "pactl list short source-outputs > '" + out + "'"}, env, {}, {});
    if (c.wait(5s) != 0) return -1;
    std::ifstream in(out);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) ++lines;
    return lines;
}

FrameCollector::FrameCollector() {
    char name[256] = {};
    // If openpty fails, slavePath_ stays empty and no thread starts.
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    // Programs started later must not hold the terminal open: the line
    // hangs up when the collector goes.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slavePath_ = name;
    termios t{};
    tcgetattr(slave_, &t);
    // Raw mode passes bytes such as 0xFF through unchanged and unbuffered by lines.
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    thread_ = std::thread([this] { loop(); });
}

FrameCollector::~FrameCollector() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

void FrameCollector::loop() {
    std::vector<uint8_t> pending;
    uint8_t buffer[512];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // The 50 ms poll limit bounds how long the destructor waits after setting stop_.
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        const auto now = Clock::now();
        pending.insert(pending.end(), buffer, buffer + n);
        size_t i = 0;
        // A frame is 0xFF, then 18 levels, then one tail byte that is stored but not checked.
        // Bytes before a 0xFF are counted as bad one by one. A rest shorter than 20 bytes waits
        // for the next read. Example: a read of 0x00 followed by 44 bytes that hold two frames and
        // 4 more bytes adds 1 bad byte and 2 frames, and keeps 4 bytes. Every frame from one read
        // gets the same time.
        while (pending.size() - i >= 20) {
            if (pending[i] != 0xFF) {
                ++bad_;
                ++i;
                continue;
            }
            Frame f;
            f.at = now;
            for (int k = 0; k < 18; ++k) f.levels[k] = pending[i + 1 + k];
            f.tail = pending[i + 19];
            {
                std::lock_guard<std::mutex> g(m_);
                frames_.push_back(f);
            }
            i += 20;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(i));
    }
}

// Returns a copy made under the lock, so callers may read it while the thread keeps appending.
std::vector<Frame> FrameCollector::frames() const {
    std::lock_guard<std::mutex> g(m_);
    return frames_;
}

size_t FrameCollector::count() const {
    std::lock_guard<std::mutex> g(m_);
    return frames_.size();
}

// A condition already true returns at once. Otherwise it is checked every 20 ms until it holds or
// the time is up.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Only the 18 levels count, not the tail byte.
bool dark(const Frame& f) {
    return std::all_of(f.levels.begin(), f.levels.end(), [](int v) { return v == 0; });
}

// create_directory leaves existing folders alone, and the copy overwrites, so the helper can run
// twice on the same folder.
std::string makeEngineFolders(const std::string& dir) {
    const std::string work = dir + "/work";
    std::filesystem::create_directory(dir + "/pulse");
    std::filesystem::create_directory(work);
    std::filesystem::copy_file(LV_SOURCE_DIR "/Files/effect.sdu", work + "/effect.sdu",
                               std::filesystem::copy_options::overwrite_existing);
    return work;
}

// Lines end in CRLF, and port becomes the Connect entry.
std::string quickPauseSettings(const std::string& port) {
    return "Language = English\r\nEffect = Running 1LED\r\nMode = 1\r\n"
           "RSenabled = 1\r\nConnect = " + port + "\r\n"
           "KnobL = 100\r\nKnobR = 100\r\n"                                       // fastest effects, full brightness
           "Pos_x_23 = 10\r\n"                                                     // effects after 5.28 clock units (about 2.5 s)
           "Pos_x_24 = 0\r\nPos_x_25 = 0\r\nPos_x_26 = 0\r\n"
           "Pos_x_27 = 63\r\nPos_x_28 = 50\r\nPos_x_29 = 20\r\nPos_x_33 = 0\r\n";
}

std::string startXvfb(const std::string& dir, Child* xvfb) {
    const std::string numberFile = dir + "/xvfb.out";
    *xvfb = Child({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, "", numberFile);
    std::string display;
    // The number comes as a line of digits of its own (complaints about
    // displays in use come on the same file).
    waitUntil([&] {
        std::istringstream lines(readFile(numberFile));
        // The eof check skips a last line that has no newline yet, so a number still being written
        // is not taken. If no number shows up within 10 s, the result is empty.
        for (std::string line; std::getline(lines, line) && !lines.eof();)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) display = ":" + line;
        return !display.empty();
    }, std::chrono::seconds(10));
    return display;
}

// Runs the command through the shell and returns all of its stdout. The exit status is ignored,
// and a failed popen gives an empty string.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace e2e
