// Starting another program that lives on by itself (POSIX): in a session of
// its own, not our child (so never a zombie of ours), with standard input
// and output on /dev/null and none of our other descriptors.
#pragma once

#include <string>
#include <vector>

namespace lv {

// The first "dir/name" along pathValue (a PATH-style list) that is a
// regular file we may execute. Relative and empty entries are skipped: a
// tool is never started from whatever the working directory is. A name with
// a '/' is not looked up. Empty when not found.
std::string findProgram(const std::string& name, const std::string& pathValue);

// findProgram along $PATH (the system's default path when PATH is unset).
std::string findProgramOnPath(const std::string& name);

// Starts the program at path with the arguments (argv[0] is the path) and
// returns without waiting for it. True when the program was executed.
bool startDetached(const std::string& path, const std::vector<std::string>& args);

}  // namespace lv
