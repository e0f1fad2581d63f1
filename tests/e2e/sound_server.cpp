/*
 * Runs a private sound server under dir for the end-to-end tests. The constructor writes its
 * configuration, start() launches the processes and waits until each one answers, and every pactl
 * call uses clientEnv() so that it reaches this server's sockets and folders. Failures leave their
 * reason in why_. kill() and freeze() act only on pulse_, the process that serves PulseAudio
 * clients.
 */
#include "sound_server.h"

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace e2e {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

SoundServer::SoundServer(ServerKind kind, const std::string& dir) : kind_(kind), dir_(dir), runtime_(dir + "/run") {
    fs::create_directories(runtime_);
    // The runtime folder is made owner-only, as an XDG_RUNTIME_DIR is meant to be.
    chmod(runtime_.c_str(), 0700);
    fs::create_directories(dir_ + "/state");
    if (kind_ == ServerKind::pulseaudio) {
        // For PulseAudio, the script passed with -F creates lvsink, mic and the socket at
        // runtime_/native, and sets both defaults, so nothing more is written.
        std::ofstream(dir_ + "/test.pa")
            << "load-module module-null-sink sink_name=lvsink rate=44100 channels=2 "
               "sink_properties=device.description=LvSink\n"
               "load-module module-null-source source_name=mic\n"
               "load-module module-native-protocol-unix auth-anonymous=1 socket="
            << runtime_ << "/native\nset-default-sink lvsink\nset-default-source mic\n";
        return;
    }
    // The output is PipeWire's own object, so that it outlives a restart of
    // the PulseAudio service.
    fs::create_directories(dir_ + "/config/pipewire/pipewire.conf.d");
    // For PipeWire, only the output is configured here; start() adds mic through pactl once
    // pipewire-pulse answers.
    std::ofstream(dir_ + "/config/pipewire/pipewire.conf.d/10-lvsink.conf")
        << "context.objects = [ { factory = adapter args = { factory.name = support.null-audio-sink "
           "node.name = \"lvsink\" node.description = \"LvSink\" media.class = \"Audio/Sink\" "
           "audio.position = [ FL FR ] monitor.channel-volumes = true object.linger = true } } ]\n";
}

std::vector<std::string> SoundServer::clientEnv() const {
    // PulseAudio's socket is the one test.pa names; pipewire-pulse puts its socket under
    // runtime_/pulse. HOME, config, state and the D-Bus address all point inside dir.
    const std::string socket = kind_ == ServerKind::pulseaudio ? runtime_ + "/native" : runtime_ + "/pulse/native";
    return {"PULSE_SERVER=unix:" + socket, "XDG_RUNTIME_DIR=" + runtime_, "HOME=" + dir_,
            "XDG_CONFIG_HOME=" + dir_ + "/config", "XDG_STATE_HOME=" + dir_ + "/state",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime_ + "/bus"};
}

std::string SoundServer::pactl(const std::vector<std::string>& args) const {
    // The counter is shared by all instances, so each call writes its own file; the third call,
    // for example, writes pactl3.txt.
    static int n = 0;
    const std::string out = dir_ + "/pactl" + std::to_string(++n) + ".txt";
    std::vector<std::string> argv{"pactl"};
    argv.insert(argv.end(), args.begin(), args.end());
    Child c(argv, clientEnv(), {}, out);
    // A non-zero exit or a timeout gives "", which callers read as failure.
    const bool ok = c.wait(10s) == 0;
    std::string text = ok ? readFile(out) : std::string();
    fs::remove(out);
    return text;
}

std::string SoundServer::addSource(const std::string& name) const {
    std::string index =
        kind_ == ServerKind::pulseaudio
            ? pactl({"load-module", "module-null-source", "source_name=" + name})
            : pactl({"load-module", "module-null-sink", "media.class=Audio/Source/Virtual", "sink_name=" + name,
                     "channel_map=front-left,front-right"});
    while (!index.empty() && (index.back() == '\n' || index.back() == ' ')) index.pop_back();
    return index;
}

std::vector<std::string> SoundServer::recordSources() const {
    // Joins the two listings. A source-output line "12 3 ..." with a source line "3 mic ..." gives
    // "mic"; an index with no listed source gives "#3".
    std::map<std::string, std::string> names;   // source index -> name
    std::istringstream sources(pactl({"list", "short", "sources"}));
    for (std::string line; std::getline(sources, line);) {
        std::istringstream f(line);
        std::string index, name;
        if (f >> index >> name) names[index] = name;
    }
    std::vector<std::string> found;
    std::istringstream outputs(pactl({"list", "short", "source-outputs"}));
    for (std::string line; std::getline(outputs, line);) {
        std::istringstream f(line);
        std::string index, source;
        if (f >> index >> source) found.push_back(names.count(source) ? names[source] : "#" + source);
    }
    return found;
}

bool SoundServer::waitForDefaults() {
    std::string info;
    const bool ok = waitUntil([&] {
        info = pactl({"info"});
        return info.find("Default Sink: lvsink") != std::string::npos &&
               info.find("Default Source: mic") != std::string::npos;
    }, 20s);
    // The last pactl info output is kept to show what the defaults were.
    if (!ok) why_ = std::string(name()) + " did not take lvsink and mic as its defaults; pactl info said:\n" + info;
    return ok;
}

bool SoundServer::start(bool withoutSessionManager) {
    const std::vector<std::string> env = clientEnv();
    if (kind_ == ServerKind::pulseaudio) {
        pulse_ = Child({"pulseaudio", "-n", "-F", dir_ + "/test.pa", "--daemonize=no", "--exit-idle-time=-1",
                        "--use-pid-file=no", "--log-target=file:" + dir_ + "/pulse.log"},
                       env, dir_, dir_ + "/pulse.out");
        // The defaults are checked only after pactl info first succeeds, that is, once the daemon
        // takes connections.
        if (!waitUntil([&] { return run({"pactl", "info"}, env, 5s) == 0; }, 15s)) {
            why_ = "cannot start a private PulseAudio daemon:\n" + readFile(dir_ + "/pulse.log");
            return false;
        }
        return waitForDefaults();
    }
    // Returns true and sets why_ when `command -v` cannot find the program.
    auto missing = [&](const char* program) {
        if (run({"sh", "-c", std::string("command -v ") + program}, {}, 5s) == 0) return false;
        why_ = std::string(program) + " is not installed (scripts/test installs pipewire, pipewire-pulse, "
                                      "wireplumber and dbus)";
        return true;
    };
    for (const char* p : {"dbus-daemon", "pipewire", "pipewire-pulse", "wireplumber"})
        if (missing(p)) return false;
    // Each daemon starts only if it is not running, so start() after kill() reuses the bus and
    // pipewire and replaces only pulse_.
    if (!bus_.running()) {
        bus_ = Child({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + runtime_ + "/bus"}, env, dir_,
                     dir_ + "/dbus.log");
        // Readiness is the socket file appearing.
        if (!waitUntil([&] { return fs::exists(runtime_ + "/bus"); }, 10s)) {
            why_ = "the private D-Bus session did not start:\n" + readFile(dir_ + "/dbus.log");
            return false;
        }
    }
    if (!pipewire_.running()) {
        pipewire_ = Child({"pipewire"}, env, dir_, dir_ + "/pipewire.log");
        if (!waitUntil([&] { return fs::exists(runtime_ + "/pipewire-0"); }, 10s)) {
            why_ = "pipewire did not start:\n" + readFile(dir_ + "/pipewire.log");
            return false;
        }
    }
    if (!withoutSessionManager && !sessionManager_.running())
        sessionManager_ = Child({"wireplumber"}, env, dir_, dir_ + "/wireplumber.log");
    pulse_ = Child({"pipewire-pulse"}, env, dir_, dir_ + "/pipewire-pulse.log");
    if (!waitUntil([&] { return run({"pactl", "info"}, env, 5s) == 0; }, 15s)) {
        why_ = "pipewire-pulse does not answer:\n" + readFile(dir_ + "/pipewire-pulse.log");
        return false;
    }
    // Without a session manager, start() adds no microphone and does not check the defaults.
    if (withoutSessionManager) return true;
    if (addSource("mic").empty()) {
        why_ = "pactl could not add the microphone to PipeWire";
        return false;
    }
    // The new source is made the default explicitly before waitForDefaults checks it.
    pactl({"set-default-source", "mic"});
    if (!waitForDefaults()) {
        why_ += "\nwireplumber said:\n" + readFile(dir_ + "/wireplumber.log");
        return false;
    }
    return true;
}

void SoundServer::kill() {
    // The wait reaps the killed child before a later start() replaces pulse_.
    pulse_.signal(SIGKILL);
    pulse_.wait(5s);
}

// SIGSTOP leaves the process alive, holding its socket, but silent; SIGCONT resumes it.
void SoundServer::freeze(bool frozen) const { pulse_.signal(frozen ? SIGSTOP : SIGCONT); }

}  // namespace e2e
