// What the PulseAudio back end and the source watch share: a context under
// our stable names, the server's problem in words, and one listing of the
// server's sources with the outputs they monitor.
#pragma once

#include <pulse/pulseaudio.h>

#include <string>
#include <vector>

#include "analysis/audio_backend.h"

namespace lv::pulse {

// A new context on loop, known to the server as "Lumivexor"; null when out
// of memory.
pa_context* newContext(pa_mainloop_api* api);

// Why the server could not be used, in words. A server that is there but
// does not answer (stopped, hung) leaves no error code at all, which
// pa_strerror would call "OK".
std::string serverProblem(pa_context* context);

// Runs loop once, waiting at most timeoutUs; false when it failed.
bool iterate(pa_mainloop* loop, int timeoutUs);

// Connects context and waits (at most 3 s) until it is ready.
bool connectAndWait(pa_context* context, pa_mainloop* loop);

// The server's sources and outputs at one moment.
struct ServerDevices {
    std::vector<AudioSource> sources;   // outputs' monitors first, then inputs
    std::string defaultSource;
    std::string defaultSink;
    std::string defaultSinkMonitor;     // the default output's monitor source
    std::string defaultSinkDescription;
    std::vector<std::string> sinks;     // the outputs' names
};

// Lists the sources of a ready context (at most 3 s). False when the
// server did not answer in time.
bool listServerDevices(pa_context* context, pa_mainloop* loop, ServerDevices* devices);

// The same over a connection of its own.
bool listServerDevices(ServerDevices* devices, std::string* error);

}  // namespace lv::pulse
