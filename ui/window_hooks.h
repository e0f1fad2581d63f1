// The engine's interface hooks for the window. The engine calls them from
// its own threads (the analysis and the effect player up to ~200 times a
// second); everything reaches the widgets on the main thread. Level sets are
// coalesced: the hook only keeps the newest set, and the indicator is
// repainted at most once per frame of the screen, however fast sets arrive.
#pragma once

#include <cstdint>
#include <string>

namespace lv {

struct WindowHookTargets {
    // Main thread. The newest level set (18 levels, in display order).
    void (*paintLevels)(const int32_t* levels) = nullptr;
    void (*notice)(const std::string& text, uint32_t rgb) = nullptr;
    void (*name)(const std::string& text, uint32_t rgb, int delayMs) = nullptr;
    void (*remote)(int present) = nullptr;
    void (*error)(const std::string& title, const std::string& text) = nullptr;
};

// Fills the engine's hook table. Needs the QApplication.
void installWindowHooks(const WindowHookTargets& targets);

// The ticker of the notice area just showed a frame (main thread): a
// waiting level set is shown with it, so the main thread wakes once for
// both. While frames come, the level hook does not wake the main thread.
void tickerFrameShown();

// Repaints of the levels so far (tests and measurements).
long long levelPaints();

// Milliseconds between two level repaints: one frame of the screen.
int levelFrameMs();

}  // namespace lv
