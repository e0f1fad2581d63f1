// settings.ini changed by the user while the headless engine runs: read
// again and put in use, so that the save at exit keeps the user's edit.
// The 500 ms tick looks at the file's stamp (one stat); a change is taken
// once the file has stood still for a tick with nobody writing it (an
// editor that writes in several steps is not caught half-way). Our own
// saves do not count; the save at exit takes a last edit itself
// (saveSettingsAtExit).
#pragma once

#include <string>

namespace lv {

// Remembers the file as it is now (call after reading or saving it).
void settingsFileKnown(const std::string& path);

// The 500 ms tick: true when the file was read again.
bool settingsWatchTick();

}  // namespace lv
