// The keyboard as the key commands see it: whether a key (Windows
// virtual-key code) is down.
//
// Two sources, either of which may report a key:
//  - the desktop's global key state (X11: the keys down right now, whichever
//    program has the focus), behind a small back-end table chosen at build
//    time (keystate_x11.cpp, or keystate_none.cpp where there is no X11);
//  - the keys the window itself received while it had the focus
//    (noteWindowKey), for desktops without a global state (Wayland without
//    X, no display at all). A press is latched until the next look at that
//    key, so a press and release between two ticks still counts once.
// Main thread only.
#pragma once

namespace lv {

// A global key-state back end.
struct KeyStateBackend {
    // Whether the state can be read here (opens its connection on the
    // first call, once).
    bool (*available)();
    // Whether the key is down now; false when unavailable.
    bool (*keyDown)(int vk);
};

// The back end built in (X11 where found), and the one in use (tests may
// put another in; null restores the built-in one).
const KeyStateBackend& platformKeyState();
void setKeyStateBackend(const KeyStateBackend* backend);

// Whether the global key state works here.
bool keyStateAvailable();

// Down now in the global state, or pressed in the window since the last
// look at this key (the look takes the latched press).
bool keyDown(int vk);

// Down now in the global state alone (a latched press does not count);
// false where there is none.
bool globalKeyDown(int vk);

// A key press (down) or release the window received.
void noteWindowKey(int vk, bool down);
// Forgets every key the window noted (tests).
void clearWindowKeys();

// The X keysym of a virtual key: side 0 the key (the left one of Shift,
// Ctrl and Alt), side 1 the right one of those three (0 for other keys).
// 0 for a virtual key without one.
unsigned long virtualKeySym(int vk, int side = 0);

// The key's place on a standard (evdev, US) keyboard as an X key code, for
// layouts that have no Latin keysym on it (Cyrillic only); 0 for keys
// without a fixed place in this table.
int virtualKeyPlace(int vk);

}  // namespace lv
