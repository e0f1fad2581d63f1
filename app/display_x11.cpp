// The X display probe: a display answers when XOpenDisplay connects to it
// (whatever form DISPLAY has: local socket, TCP, with its authority file).
#include <X11/Xlib.h>

#include "app/display_probe.h"

namespace lv {

namespace {

bool x11Answers(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

constexpr DisplayBackend x11Backend{x11Answers};

}  // namespace

const DisplayBackend& platformDisplay() { return x11Backend; }

}  // namespace lv
