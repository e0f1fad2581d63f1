// "settings.ini": reading and saving the user's settings.
#pragma once

#include <string>
#include <string_view>

#include "app/safe_file.h"

namespace lv {

// Reads every key from the file at path into the shared values, the window
// keys included, then derives all control-panel parameters. A missing or
// unreadable file gives the defaults. Only a regular file is read (a FIFO,
// device or directory counts as unreadable), and at most its first MiB. A
// file that exists but cannot be read is reported through the error hook and
// is never saved over afterwards. Saved knob angles are taken as the knobs
// take them (savedKnobAngle). Returns false when the file could not be read.
bool readSettings(const std::string& path = "settings.ini");

// What readSettings does with the bytes of a file it could read (empty
// bytes: the defaults), without the file: every key into the shared values,
// then all control-panel parameters derived.
void readSettingsBytes(std::string_view bytes);

// The text saveSettings writes (UTF-8 with its byte-order mark, CR LF).
std::string settingsText();

// Writes every key anew. The file is written beside the old one (beside the
// file a link of the user's own points to) under a temporary name and
// renamed over it once complete, so an interrupted save never leaves a
// truncated file; it keeps its permissions, owner and group. A link that
// another user made, or that leads to another user's file or to nothing, is
// neither read nor written through. Only the version of the file that was
// read (or last saved) is replaced: a change another program made since is
// kept (said once through the error hook). A failed save is reported
// through the error hook and leaves the old file. Returns false when nothing
// was written, and refuses (silently: the read said so) to write over a
// file that could not be read.
bool saveSettings(const std::string& path = "settings.ini");

// The save of every way out (the power button, the quit key, the remote,
// SIGTERM, closing the window). A file unchanged since it was read is saved
// at once. A file changed since (the user's edit) is read again once it has
// stood still (nobody writing it, the same for a moment), so the edit is
// what gets saved; one that is still changing after about 3 s is left as it
// is, and that is said on standard error. Blocks the caller that long at
// most.
bool saveSettingsAtExit(const std::string& path = "settings.ini");

// What the interface puts into the settings after an edit was read again at
// exit and before the save: the window's own position, height and toggles
// (null: nothing).
extern void (*interfaceStateAtExit)();

// The version of the file whose settings are in use (as read or last
// saved); for a path not read, what is there now.
FileVersion settingsStampInUse(const std::string& path);

// The saved window position brought back onto a virtual screen of
// screenWidth x screenHeight pixels: an x beyond the right edge less 220 or
// left of -220 becomes the right edge less 220; likewise y with 100. A window
// saved while minimised (x = -32000) so reopens at the right edge.
void clampWindowPosition(int& x, int& y, int screenWidth, int screenHeight);

}  // namespace lv
