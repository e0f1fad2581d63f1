// The global key state of an X11 desktop: the keys down right now, whatever
// window has the focus (XQueryKeymap). The display is opened once, on the
// first look; where none can be opened (Wayland without X, no desktop) the
// state reports nothing and the window's own keys are all there is.
#include <X11/Xlib.h>

#include <chrono>

#include "devices/keystate.h"

namespace lv {

namespace {

Display* display = nullptr;
bool tried = false;
// One query serves every look within a few milliseconds: a tick looks at
// some fifty keys, and each query is a round trip to the X server.
char keymap[32];
std::chrono::steady_clock::time_point queriedAt;
constexpr auto keymapLife = std::chrono::milliseconds(10);

Display* openDisplay() {
    if (!tried) {
        tried = true;
        display = XOpenDisplay(nullptr);
    }
    return display;
}

// The key code of a keysym, or of the key's place on a standard keyboard
// when the layout has no such keysym (a Cyrillic-only layout has no 'q').
KeyCode keyCodeOf(Display* d, int vk, int side) {
    const unsigned long sym = virtualKeySym(vk, side);
    KeyCode code = sym ? XKeysymToKeycode(d, sym) : 0;
    if (code == 0 && side == 0) code = static_cast<KeyCode>(virtualKeyPlace(vk));
    return code;
}

bool isDown(const char (&keys)[32], KeyCode code) {
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

bool x11Available() { return openDisplay() != nullptr; }

bool x11KeyDown(int vk) {
    Display* d = openDisplay();
    if (!d) return false;
    const auto now = std::chrono::steady_clock::now();
    if (queriedAt == std::chrono::steady_clock::time_point{} || now - queriedAt > keymapLife) {
        XQueryKeymap(d, keymap);
        queriedAt = now;
    }
    const char (&keys)[32] = keymap;
    // Shift, Ctrl and Alt count on either side.
    return isDown(keys, keyCodeOf(d, vk, 0)) || isDown(keys, keyCodeOf(d, vk, 1));
}

constexpr KeyStateBackend x11Backend{x11Available, x11KeyDown};

}  // namespace

const KeyStateBackend& platformKeyState() { return x11Backend; }

}  // namespace lv
