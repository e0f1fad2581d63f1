// The engine's only way to reach the interface.
//
// The window fills this table at start-up; headless mode fills it with
// terminal output; the tests fill it with recorders. Every hook may be called
// from any thread: an implementation that touches widgets must hand the call
// to the main thread. Unset hooks do nothing.
#pragma once

#include <cstdint>
#include <string>

namespace lv {

struct InterfaceHooks {
    // Replace the scrolling notice with text in colour 0xRRGGBB.
    void (*showNotice)(const std::string& text, uint32_t rgb) = nullptr;
    // Announce a name (mode or effect) at once; the scrolling notice takes it
    // over after delayMs.
    void (*showName)(const std::string& text, uint32_t rgb, int delayMs) = nullptr;
    // The remote-control indicator: 1 receiver present, 0 absent.
    void (*setRemoteIndicator)(int present) = nullptr;
    // An error message box (title, text).
    void (*errorBox)(const std::string& title, const std::string& text) = nullptr;
    // The level indicator and tray icon: 19 levels, channels in 0..17.
    void (*refreshIndicator)(const int32_t* levels) = nullptr;
    // Connection dialog: whether it is open, its title, a slot check box text.
    int (*dialogOpen)() = nullptr;
    void (*setDialogTitle)(const std::string& text) = nullptr;
    void (*setDialogSlotText)(int slot, const std::string& text) = nullptr;
    // A network light output changed its state (text for the user; trouble
    // 1 when it needs attention). Unset: the notice shows it.
    void (*outputStateChanged)(const std::string& text, int trouble) = nullptr;
    // What the sound capture says of its source: `what` an AudioNotice
    // (analysis/audio_notices.h), a1 and a2 the names in it.
    void (*soundNotice)(int what, const std::string& a1, const std::string& a2) = nullptr;
};

extern InterfaceHooks hooks;
// A second listener: the control page in the browser (web/). The callers
// below call it after the first; it never blocks the caller.
extern InterfaceHooks pageHooks;

// Convenience callers that skip unset hooks.
void notify(const std::string& text, uint32_t rgb);
void announceName(const std::string& text, uint32_t rgb, int delayMs);
void showRemoteIndicator(int present);
void reportError(const std::string& title, const std::string& text);
void indicate(const int32_t* levels);
int connectionDialogOpen();
void setConnectionDialogTitle(const std::string& text);
void setConnectionDialogSlot(int slot, const std::string& text);

}  // namespace lv
