// A desktop's sound server of the test's own, PulseAudio or PipeWire (with
// its PulseAudio service and WirePlumber), as laptops have them: an output
// "lvsink" (LvSink) and a microphone "mic" that is the default source, so
// that capturing "the monitor" is told apart from capturing the default
// source. Everything runs in dir: its own XDG_RUNTIME_DIR, config and state
// folders and, for PipeWire, a D-Bus session of its own.
#pragma once

#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {

enum class ServerKind { pulseaudio, pipewire };

class SoundServer {
public:
    SoundServer(ServerKind kind, const std::string& dir);
    const char* name() const { return kind_ == ServerKind::pulseaudio ? "PulseAudio" : "PipeWire"; }
    ServerKind kind() const { return kind_; }
    // Starts what is not running (PipeWire: pipewire, wireplumber unless
    // withoutSessionManager, pipewire-pulse) and adds the microphone; waits
    // until the server answers with lvsink and mic as its defaults. False
    // with the reason in why().
    bool start(bool withoutSessionManager = false);
    const std::string& why() const { return why_; }
    // The PulseAudio server (PipeWire: its PulseAudio service) killed, or
    // stopped and continued: a hung server.
    void kill();
    void freeze(bool frozen) const;
    std::vector<std::string> clientEnv() const;
    // pactl with these arguments; its standard output ("" on failure).
    std::string pactl(const std::vector<std::string>& args) const;
    // A source named `name` (a microphone); the module's number.
    std::string addSource(const std::string& name) const;
    // The sources our record streams take sound from, by name.
    std::vector<std::string> recordSources() const;
    // The properties of the record streams, as pactl lists them.
    std::string recordStreams() const { return pactl({"list", "source-outputs"}); }

private:
    bool waitForDefaults();
    ServerKind kind_;
    std::string dir_;
    std::string runtime_;
    std::string why_;
    Child bus_, pipewire_, sessionManager_, pulse_;
};

}  // namespace e2e
