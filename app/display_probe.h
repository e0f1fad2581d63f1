// Whether the window can open here: the display the environment names
// answers. Asked before the window program is chosen or started, since Qt
// ends a program (abort) whose display cannot be reached.
#pragma once

#include <string>

namespace lv {

// What the environment says about the display.
struct DisplayEnvironment {
    std::string qtPlatform;   // QT_QPA_PLATFORM
    std::string x11;          // DISPLAY
    std::string wayland;      // WAYLAND_DISPLAY
    std::string runtimeDir;   // XDG_RUNTIME_DIR (where a Wayland socket lives)
};

DisplayEnvironment displayEnvironment();

// Whether a display is named at all (DISPLAY or WAYLAND_DISPLAY set).
bool displayNamed(const DisplayEnvironment& env);

// The choice: true when the window can open. A Qt platform of its own
// (offscreen, vnc, eglfs: QT_QPA_PLATFORM other than xcb or wayland) needs
// no display; otherwise the X display (DISPLAY) or the Wayland socket
// (WAYLAND_DISPLAY, under XDG_RUNTIME_DIR unless absolute) must answer, as
// the two probes say. False with the reason for the user in *reason.
bool windowCanOpen(const DisplayEnvironment& env, bool (*xAnswers)(const std::string& display),
                   bool (*waylandAnswers)(const std::string& socketPath), std::string* reason);

// windowCanOpen with this environment and the real probes.
bool windowCanOpenHere(std::string* reason);

// The X display probe of this build (libX11 where found; without it no X
// display answers). An X server resets itself when its last client goes,
// and refuses connections for that moment: the probe tries for about a
// second before it counts a display as not answering, and keeps the
// connection that answered open until release, so that the server has a
// client while the window connects (call release once it has).
struct DisplayBackend {
    bool (*xAnswers)(const std::string& display);
    void (*release)();
};
const DisplayBackend& platformDisplay();

// Whether something accepts connections on the unix socket at path.
bool unixSocketAnswers(const std::string& path);

}  // namespace lv
