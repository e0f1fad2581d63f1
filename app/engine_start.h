// The engine's start and end, shared by the headless program and the
// window: the sound source, the worker threads, the exit paths.
#pragma once

#include <string>

namespace lv {

// Prepares the transform and the capture format (1024-frame blocks,
// 44100 Hz, 16 bits, stereo) for the next start of capture.
void prepareCapture();

// prepareCapture, then starts capture from the sound server (source name, or the default source when empty); the
// capture thread opens the stream and keeps trying every 2 s, so nothing
// here waits for the server.
void startServerCapture(const char* sourceName);

// Starts capture from the source the "Source" setting names (a first
// start: what the computer plays), without waiting for the server.
void startChosenCapture();

// Another source chosen (window menu, page): stored in "Source" at once;
// the capture is stopped and started again on a thread of its own, so the
// caller (the main thread) never waits for a slow or hung sound server.
// Quick changes in a row end on the last one.
void changeCaptureSource(const std::string& setting);

// The four workers: analysis, output, effect player, remote poller, and
// the network outputs' sender. They run until the process ends and are
// never joined.
void startWorkerThreads();

// The effects started or ended since the last call (main thread): 1 when
// they started, -1 when they ended, 0 when nothing changed.
int effectsChange();

// Ends the process with code 0: closes the data port, stops capture, runs
// `last` (the interface's own last words) and exits without joining any
// thread.
[[noreturn]] void finalExit(void (*last)() = nullptr);

// The normal way out: save the settings as every way out does
// (saveSettingsAtExit, unless `save` is false),
// appRunning = 0, 300 ms for the output thread to switch the on/off
// devices dark, then finalExit(last).
[[noreturn]] void exitApplication(bool save, void (*last)() = nullptr);

}  // namespace lv
