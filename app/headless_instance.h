// Single instance: an exclusive lock on a file in the user's runtime folder.
// The system drops the lock when the process ends, however it ends.
#pragma once

#include <string>

namespace lv {

// $XDG_RUNTIME_DIR (or /tmp when that is unset or not a folder) +
// "/Lumivexor-" + the user's name (or number) + ".lock".
std::string instanceLockPath();

// Takes the lock and keeps it until the process ends. False only when
// another process holds it; a lock file that cannot be opened at all does
// not stop the program.
bool acquireInstanceLock(const std::string& path);

}  // namespace lv
