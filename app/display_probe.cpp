/*
 * Decides whether a Qt window could open by reading four environment variables and probing the
 * display they name. A QT_QPA_PLATFORM entry other than xcb or a wayland name skips probing.
 * Otherwise X is tried through the build's probe, then Wayland by connecting to its unix socket,
 * and the first to answer wins.
 */
#include "app/display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>


namespace lv {

namespace {

std::string variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The platforms named in QT_QPA_PLATFORM ("xcb", "wayland;xcb",
// "offscreen:fontengine=freetype"): whether one needs no display server.
bool platformOfItsOwn(const std::string& list) {
    size_t from = 0;
    while (from < list.size()) {
        size_t end = list.find(';', from);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(from, end - from);
        name = name.substr(0, name.find(':'));
        // Only the part before ':' is the platform. "offscreen:fontengine=freetype" gives
        // offscreen and returns true, while "wayland;xcb" returns false. Any name starting with
        // wayland counts as Wayland.
        if (!name.empty() && name != "xcb" && name.rfind("wayland", 0) != 0) return true;
        from = end + 1;
    }
    return false;
}

bool names(const std::string& list, const char* platform) {
    // An empty list lets Qt choose, so every platform counts as named; otherwise a substring match
    // is enough.
    return list.empty() || list.find(platform) != std::string::npos;
}

std::string waylandSocket(const DisplayEnvironment& env) {
    // This is called only with a non-empty WAYLAND_DISPLAY. An absolute one is the socket itself;
    // a relative one needs XDG_RUNTIME_DIR.
    if (env.wayland[0] == '/') return env.wayland;
    return env.runtimeDir.empty() ? std::string() : env.runtimeDir + "/" + env.wayland;
}

}  // namespace

DisplayEnvironment displayEnvironment() {
    return {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("XDG_RUNTIME_DIR")};
}

bool displayNamed(const DisplayEnvironment& env) { return !env.x11.empty() || !env.wayland.empty(); }

bool windowCanOpen(const DisplayEnvironment& env, bool (*xAnswers)(const std::string&),
                   bool (*waylandAnswers)(const std::string&), std::string* reason) {
    if (platformOfItsOwn(env.qtPlatform)) return true;
    const bool x = names(env.qtPlatform, "xcb") && !env.x11.empty();
    const bool wayland = names(env.qtPlatform, "wayland") && !env.wayland.empty();
    if (x && xAnswers(env.x11)) return true;
    if (wayland) {
        const std::string socket = waylandSocket(env);
        if (!socket.empty() && waylandAnswers(socket)) return true;
    }
    // When both X and Wayland were tried, the X reason is the one reported.
    if (x)
        *reason = "the display '" + env.x11 + "' (DISPLAY) does not answer";
    else if (wayland)
        *reason = "the Wayland display '" + env.wayland + "' (WAYLAND_DISPLAY) does not answer";
    else
        *reason = "no display is set (DISPLAY or WAYLAND_DISPLAY)";
    return false;
}

bool windowCanOpenHere(std::string* reason) {
    return windowCanOpen(displayEnvironment(), platformDisplay().xAnswers, unixSocketAnswers, reason);
}

bool unixSocketAnswers(const std::string& path) {
    sockaddr_un address{};
    // The path plus its terminating null must fit in sun_path, since the memcpy below copies both.
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

}  // namespace lv
