// The key state common to every back end: the window's own keys and the
// choice of back end. virtualKeySym is a plain table (keysym values are
// those of X11's keysymdef.h) so that any back end and the window can use it.
#include "devices/keystate.h"

#include <array>

namespace lv {

namespace {

constexpr int vkCount = 256;
std::array<bool, vkCount> windowHeld{};
std::array<bool, vkCount> windowPressed{};
const KeyStateBackend* chosen = nullptr;

const KeyStateBackend& backend() { return chosen ? *chosen : platformKeyState(); }

bool validKey(int vk) { return vk >= 0 && vk < vkCount; }

}  // namespace

void setKeyStateBackend(const KeyStateBackend* b) { chosen = b; }

bool keyStateAvailable() { return backend().available(); }

bool globalKeyDown(int vk) { return backend().available() && backend().keyDown(vk); }

bool keyDown(int vk) {
    if (!validKey(vk)) return false;
    const bool latched = windowHeld[vk] || windowPressed[vk];
    windowPressed[vk] = false;
    return latched || backend().keyDown(vk);
}

void noteWindowKey(int vk, bool down) {
    if (!validKey(vk)) return;
    windowHeld[vk] = down;
    if (down) windowPressed[vk] = true;
}

void clearWindowKeys() {
    windowHeld.fill(false);
    windowPressed.fill(false);
}

unsigned long virtualKeySym(int vk, int side) {
    switch (vk) {
    case 16: return side ? 0xffe2 : 0xffe1;   // Shift_R, Shift_L
    case 17: return side ? 0xffe4 : 0xffe3;   // Control_R, Control_L
    case 18: return side ? 0xffea : 0xffe9;   // Alt_R, Alt_L
    default: break;
    }
    if (side) return 0;
    if (vk >= 48 && vk <= 57) return static_cast<unsigned long>(vk);          // 0..9
    if (vk >= 65 && vk <= 90) return static_cast<unsigned long>(vk + 32);     // a..z
    if (vk >= 112 && vk <= 135) return 0xffbe + static_cast<unsigned long>(vk - 112);   // F1..F24
    if (vk >= 96 && vk <= 105) return 0xffb0 + static_cast<unsigned long>(vk - 96);     // KP_0..KP_9
    switch (vk) {
    case 8: return 0xff08;     // BackSpace
    case 9: return 0xff09;     // Tab
    case 13: return 0xff0d;    // Return
    case 27: return 0xff1b;    // Escape
    case 32: return 0x20;      // space
    case 33: return 0xff55;    // Prior (Page Up)
    case 34: return 0xff56;    // Next (Page Down)
    case 35: return 0xff57;    // End
    case 36: return 0xff50;    // Home
    case 37: return 0xff51;    // Left
    case 38: return 0xff52;    // Up
    case 39: return 0xff53;    // Right
    case 40: return 0xff54;    // Down
    case 45: return 0xff63;    // Insert
    case 46: return 0xffff;    // Delete
    case 186: return 0x3b;     // semicolon
    case 187: return 0x3d;     // equal
    case 188: return 0x2c;     // comma
    case 189: return 0x2d;     // minus
    case 190: return 0x2e;     // period
    case 191: return 0x2f;     // slash
    case 192: return 0x60;     // grave
    case 219: return 0x5b;     // bracketleft
    case 220: return 0x5c;     // backslash
    case 221: return 0x5d;     // bracketright
    case 222: return 0x27;     // apostrophe
    default: return 0;
    }
}

int virtualKeyPlace(int vk) {
    // Rows of a standard keyboard, as X key codes (evdev code + 8).
    static constexpr char letters[] = "QWERTYUIOP";
    static constexpr char home[] = "ASDFGHJKL";
    static constexpr char bottom[] = "ZXCVBNM";
    for (int i = 0; letters[i]; ++i)
        if (vk == letters[i]) return 24 + i;
    for (int i = 0; home[i]; ++i)
        if (vk == home[i]) return 38 + i;
    for (int i = 0; bottom[i]; ++i)
        if (vk == bottom[i]) return 52 + i;
    if (vk >= 49 && vk <= 57) return 10 + (vk - 49);   // 1..9
    switch (vk) {
    case 48: return 19;    // 0
    case 189: return 20;   // minus
    case 187: return 21;   // equal
    case 219: return 34;   // bracketleft
    case 221: return 35;   // bracketright
    case 186: return 47;   // semicolon
    case 222: return 48;   // apostrophe
    case 192: return 49;   // grave
    case 220: return 51;   // backslash
    case 188: return 59;   // comma
    case 190: return 60;   // period
    case 191: return 61;   // slash
    default: return 0;
    }
}

}  // namespace lv
