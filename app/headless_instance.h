// Single instance: an exclusive lock on a file in a folder only the user can
// write. The system drops the lock when the process ends, however it ends.
#pragma once

#include <string>

namespace lv {

// The lock file: in $XDG_RUNTIME_DIR when that is an absolute folder;
// otherwise in "lumivexor-" + the user's number under the temporary folder
// ($TMPDIR or /tmp), created 0700 on first use. Then "/Lumivexor-" + the
// user's name (or number) + ".lock". Empty when the folder under the
// temporary folder is not a real folder of the user's own, closed to others
// (someone else made it first, or planted a link).
std::string instanceLockPath();

// Takes the lock and keeps it until the process ends. False only when
// another process holds it; a lock that cannot be taken for any other reason
// (no path, a link in its place, no permission) does not stop the program.
bool acquireInstanceLock(const std::string& path);

}  // namespace lv
