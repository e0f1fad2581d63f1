// The XDG autostart entry (Linux desktops): a Desktop Entry file
// "<config folder>/autostart/<name>.desktop" that runs this program.
#pragma once

#include <string>

namespace lv::xdg {

// The program path as one Exec argument: double-quoted, with '"', '`', '$'
// and '\' escaped for the quoting rule and '%' doubled for the field-code
// rule, then escaped as a Desktop Entry string value ('\' -> "\\", newline,
// tab and carriage return as \n \t \r). Empty when the path cannot be put in
// a Desktop Entry at all (not UTF-8, or other control characters).
std::string execArgument(const std::string& path);

// A path as a plain Desktop Entry string value (the TryExec key): only the
// string escapes. Empty when the path cannot be represented.
std::string stringValue(const std::string& path);

// The whole entry for a program path and entry name; empty when the path
// cannot be represented.
std::string entryText(const std::string& programPath, const std::string& name);

// "$XDG_CONFIG_HOME/autostart/" when that variable is set and absolute,
// otherwise "$HOME/.config/autostart/" (the password database's home when
// HOME is unset or relative). Empty when no home folder is known.
std::string autostartFolder();

// Writes (on = 1) or removes the entry for the running program.
// Returns false when something failed (used by tests only).
bool setEntry(int on, const std::string& name);

}  // namespace lv::xdg
