// Support for the end-to-end tests: child processes, a private PulseAudio
// daemon, a pseudo-terminal that collects serial frames, generated music.
#pragma once

#include <sys/types.h>

#include <csignal>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;

// A child process; killed (SIGKILL) and reaped when the object goes unless
// it was waited for.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& workDir, const std::string& outputFile);
    Child(Child&& o) noexcept : pid_(o.pid_) { o.pid_ = -1; }
    Child& operator=(Child&& o) noexcept;
    ~Child();
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    void signal(int sig) const;
    // Waits at most `limit`; the exit code, 128 + signal, or -1 on time-out.
    int wait(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
};

// Runs a command to its end (at most `limit`); its exit code or -1.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        std::chrono::milliseconds limit = std::chrono::seconds(20));

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

// A scratch folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A PulseAudio daemon of our own: a null sink whose monitor is remapped as
// the default source, on a unix socket in dir.
class PulseDaemon {
public:
    explicit PulseDaemon(const std::string& dir);
    bool start();   // waits until it answers
    void kill();    // by its PID
    void freeze(bool frozen) const { daemon_.signal(frozen ? SIGSTOP : SIGCONT); }   // a hung server
    // Environment entries that point clients at this daemon.
    std::vector<std::string> clientEnv() const;
    int recordStreams() const;   // source outputs (record streams) attached

private:
    std::string dir_;
    Child daemon_;
};

// One serial frame: the 18 channel bytes and the tail byte.
struct Frame {
    Clock::time_point at;
    std::array<int, 18> levels;
    int tail;
};

// A pseudo-terminal whose master side collects 20-byte frames on a thread.
class FrameCollector {
public:
    FrameCollector();
    ~FrameCollector();
    const std::string& slavePath() const { return slavePath_; }
    std::vector<Frame> frames() const;
    size_t count() const;
    int badFrames() const { return bad_.load(); }   // a marker missing after 19 bytes

private:
    void loop();
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::atomic<bool> stop_{false};
    std::atomic<int> bad_{0};
    mutable std::mutex m_;
    std::vector<Frame> frames_;
    std::thread thread_;
};

// Looks at `done` every 20 ms until it holds (true) or `limit` has passed
// (false).
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Starts Xvfb (1024x768, 24 bits) on a display it picks itself, its output
// in DIR/xvfb.out; the display (":N") once it is up, empty when it did not
// start within 10 s.
std::string startXvfb(const std::string& dir, Child* xvfb);

// What a shell command prints on standard output; empty when it cannot run.
std::string commandOutput(const std::string& command);

// Every level of the frame is 0.
bool dark(const Frame& f);

// Makes DIR/pulse (for a PulseDaemon) and DIR/work, the engine's working
// folder, with our effect file in it; the working folder's path.
std::string makeEngineFolders(const std::string& dir);

// settings.ini text for an engine whose pauses show quickly: English,
// effect "Running 1LED", mode 1, serial frames to `port`, fastest effects at
// full brightness, the background light (colour 2 on channels 3, 9, 15) soon
// after a silence starts, effects after about 2.5 s, no output curve.
std::string quickPauseSettings(const std::string& port);

}  // namespace e2e
