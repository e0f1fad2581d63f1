// The X display probe: a display answers when XOpenDisplay connects to it
// (whatever form DISPLAY has: local socket, TCP, with its authority file).
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "app/display_probe.h"

namespace lv {

namespace {

constexpr int tries = 10;
constexpr auto pause = std::chrono::milliseconds(100);

Display* held = nullptr;

void x11Release() {
    if (held) XCloseDisplay(held);
    held = nullptr;
}

bool x11Answers(const std::string& display) {
    x11Release();
    for (int n = 0; n < tries && !held; ++n) {
        if (n > 0) std::this_thread::sleep_for(pause);
        held = XOpenDisplay(display.c_str());
    }
    return held != nullptr;
}

constexpr DisplayBackend x11Backend{x11Answers, x11Release};

}  // namespace

const DisplayBackend& platformDisplay() { return x11Backend; }

}  // namespace lv
