// "settings.ini": reading and saving the user's settings.
#pragma once

#include <string>

namespace lv {

// Reads every key from the file at path into the shared values, the window
// keys included, then derives all control-panel parameters. A missing or
// unreadable file gives the defaults. Returns false when the file could not
// be read.
bool readSettings(const std::string& path = "settings.ini");

// Writes every key anew. The file is written beside the old one under a
// temporary name and renamed over it once complete, so an interrupted save
// never leaves a truncated file. Returns false when nothing could be written.
bool saveSettings(const std::string& path = "settings.ini");

}  // namespace lv
