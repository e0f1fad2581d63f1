#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace e2e {

using namespace std::chrono_literals;

namespace {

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

int run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        std::chrono::milliseconds limit) {
    Child c(argv, env, {}, {});
    return c.wait(limit);
}

ScratchDir::ScratchDir() {
    char pattern[] = "/tmp/lv-e2e-XXXXXX";
    if (char* p = mkdtemp(pattern)) path_ = p;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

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
    return {"PULSE_SERVER=unix:" + dir_ + "/native", "XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_};
}

bool PulseDaemon::start() {
    daemon_ = Child({"pulseaudio", "-n", "-F", dir_ + "/test.pa", "--daemonize=no", "--exit-idle-time=-1",
                     "--log-target=file:" + dir_ + "/pulse.log"},
                    clientEnv(), dir_, dir_ + "/pulse.out");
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
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    slavePath_ = name;
    termios t{};
    tcgetattr(slave_, &t);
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
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        const auto now = Clock::now();
        pending.insert(pending.end(), buffer, buffer + n);
        size_t i = 0;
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

std::vector<Frame> FrameCollector::frames() const {
    std::lock_guard<std::mutex> g(m_);
    return frames_;
}

size_t FrameCollector::count() const {
    std::lock_guard<std::mutex> g(m_);
    return frames_.size();
}

bool writeMusic(const std::string& path, const std::vector<Section>& sections) {
    constexpr int rate = 44100;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // Four chords (C, Am, F, G), a new one every half second, a bass beat
    // on every quarter second.
    const double chords[4][3] = {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6},
                                 {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    std::vector<short> frames;
    double t = 0;
    for (const Section& s : sections) {
        const long n = std::lround(s.seconds * rate);
        for (long i = 0; i < n; ++i, t += 1.0 / rate) {
            double l = 0, r = 0;
            if (s.music) {
                const auto& c = chords[static_cast<int>(t * 2) % 4];
                const double beat = std::fmod(t, 0.25);
                const double env = 0.5 + 0.5 * std::exp(-beat * 12);
                for (int k = 0; k < 3; ++k) {
                    const double v = std::sin(2 * M_PI * c[k] * t) * env / 4;
                    l += v;
                    r += k == 1 ? v * 0.6 : v;
                }
                const double bass = std::sin(2 * M_PI * 55 * t) * std::exp(-beat * 20) * 0.2;
                const double hat = std::sin(2 * M_PI * 6000 * t) * std::exp(-beat * 60) * 0.1;
                l += bass + hat;
                r += bass - hat;
            }
            frames.push_back(static_cast<short>(std::lround(l * 32767 * 0.9)));
            frames.push_back(static_cast<short>(std::lround(r * 32767 * 0.9)));
        }
    }
    const sf_count_t written = sf_writef_short(f, frames.data(), static_cast<sf_count_t>(frames.size() / 2));
    sf_close(f);
    return written == static_cast<sf_count_t>(frames.size() / 2);
}

}  // namespace e2e
