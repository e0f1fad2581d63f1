// Starting the program when the user logs on. One back end per platform
// fills the table (autostart_xdg.cpp, autostart_windows.cpp); CMake compiles
// only the one for the platform.
#pragma once

#include <string>

namespace lv {

struct AutostartTable {
    // on = 1: make the entry named valueName start the running program at
    // log-on; otherwise remove it. Failures are silent: the caller's choice
    // stands whatever the system did.
    void (*set)(int on, const std::string& valueName);
};

extern AutostartTable autostartTable;

// The autostart button's action; "Lumivexor" is the entry name it passes.
inline void setAutostart(int on, const std::string& valueName) {
    if (autostartTable.set) autostartTable.set(on, valueName);
}

inline constexpr const char* autostartName = "Lumivexor";

}  // namespace lv
