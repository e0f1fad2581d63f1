// Lights on the network: every level set the serial frame and the USB
// devices get also goes to the network outputs (DDP, sACN, Art-Net, OLA),
// each after its own delay.
//
// The engine reaches this through three calls: offerLevels from the output
// thread, startNetworkOutputs once at start-up, and the status for the
// interfaces. The outputs themselves are the lines in networkOutputLines
// (app/state.h); whoever changes them bumps networkOutputsVersion and the
// sender applies them within a moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lv::net {

// Called by the output thread for every level set it takes (the curved
// levels the serial frame sends), and once with last = true (all dark) after
// the shutdown switch-off. Only copies the set (a set offered before is sent
// or handed on first): it never blocks and never allocates. Does nothing
// while no output is configured.
void offerLevels(const int32_t* levels, bool last);

// Called by the output thread once the light devices have their reports.
// Without USB light devices the set offered last is held until this call
// and goes out now, from that thread when every output sends without delay
// and the sender is not busy, else through the sender thread; with them it
// went to the sender at once, so that the network does not wait for their
// writes. Never blocks.
void levelSetsDone();

// Starts the sender thread (and its helpers) once; later calls do nothing.
void startNetworkOutputs();

// Wakes the sender to take changed lines at once (it looks at least once a
// second anyway).
void applyOutputsNow();

// What an output does, kept as a code and worded when shown (so that it
// follows a change of language).
enum class OutputState { none, sending, off, cannotResolve, unreachable, oladNotRunning, notUnderstood };

// Something to know about an output that is not its state: slots it shares
// with another output, a strip too short for its runs.
struct OutputNote {
    enum Kind { overlap, shortStrip } kind = overlap;
    int a = 0, b = 0, c = 0;   // overlap: first and last slot, the other output; shortStrip: pixels, runs, needed
};

// Makes the sACN source id ("SacnCid") when a line is an sACN output and
// there is none yet; true when it was made, and the caller saves the
// settings at once (every receiver knows the source by it from then on).
// Any thread.
bool makeSourceIdIfNeeded();

// Each configured output as the interfaces show it.
struct OutputStatus {
    int slot = 0;           // 1..8 ("Output1".."Output8")
    std::string line;       // the line as stored
    OutputState code = OutputState::none;
    std::string arg;        // cannotResolve: the host; notUnderstood: why
    std::string state;      // the state worded when it was set ("sending", "cannot resolve …", …)
    bool trouble = false;   // the state needs the user's attention
    std::vector<OutputNote> notes;
};
std::vector<OutputStatus> networkOutputStatus();

// The state and each note in the language now in use.
std::string stateWords(OutputState code, const std::string& arg);
std::string noteWords(const OutputNote& note);

// Lights the runs (pixels) or the fixtures (dimmers, rgb) of output `slot`
// (1..8) one after another, a second each, in place of the music; 0 stops.
// Used by the window's "identify" button.
void identifyOutput(int slot);

}  // namespace lv::net
