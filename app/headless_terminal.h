// Terminal face of the headless engine: notices as lines on stdout, error
// messages on stderr and, when stdout is a terminal, one live line redrawn
// in place with the 18 channels as bars in their channel colours, the stage
// (music, background, effects) and the mode's name.
//
// The level hook only stores the levels (it is called about 200 times a
// second from the analysis thread); the main thread redraws the line from
// them at most every 40 ms, and only when something changed.
#pragma once

#include <array>
#include <string>

namespace lv {

struct PreviewState {
    std::array<int, 18> levels{};
    int stage = 0;         // 0 music, 1 background, 2 effects, 3 no sound input
    int mode = 0;
    std::string modeName;  // as the window names the mode; empty: "mode N"
    bool remote = false;   // remote-control receiver present
};

// The live line's text (ANSI 24-bit colours, no carriage return).
std::string previewLine(const PreviewState& state);

// Fills the interface hooks for the terminal. With preview, notices are
// written above the live line, which redrawPreview keeps up to date.
void installTerminalHooks(bool preview);

// Main thread, every 40 ms: redraws the live line if anything changed.
void redrawPreview();

// Ends the live line so that whatever follows starts on a fresh line.
void finishPreview();

}  // namespace lv
