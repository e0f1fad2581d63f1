// The system's own sound tools, opened from the window: the recording
// control, where the user picks the source the program listens to. One back
// end per platform fills the table (system_tools_pulse.cpp on Linux,
// system_tools_windows.cpp); CMake compiles only the one for the platform.
#pragma once

namespace lv {

struct SystemToolsTable {
    // Opens the recording-level control and returns at once; false when
    // the platform has none (not installed).
    bool (*openRecordingControl)();
};

extern SystemToolsTable systemToolsTable;

// The mixer button's and the M key's action.
// False when there is none to open.
inline bool openRecordingControl() {
    return systemToolsTable.openRecordingControl && systemToolsTable.openRecordingControl();
}

}  // namespace lv
