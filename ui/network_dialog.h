// "Network lights…": the dialog of the network light outputs (pop-up menu
// entry 601). The outputs as rows (kind, host, universe or pixels, mode,
// delay, on, state), add, edit, remove, and "identify", which lights each run
// or fixture of the chosen output in turn for a second. Changes are in use
// at once and saved with the settings.
#pragma once

#include <string>

class QWidget;

namespace lv {

constexpr int menuNetworkLights = 601;   // beyond the ids of the other entries

// Opens the dialog, or raises it when it is open.
void openNetworkDialog();
// The dialog's window (null when closed), for tests and screenshots.
QWidget* networkDialogWindow();

// Where the lines go: the settings file saved after each change (tests
// point it elsewhere).
extern std::string networkSettingsFile;

}  // namespace lv
