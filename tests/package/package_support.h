// Small helpers of the package test: running a shell command, reading files.
#pragma once

#include <string>
#include <vector>

namespace lvpkg {

struct Result {
    int status = -1;       // exit code; -1 when it did not exit normally
    std::string output;    // standard output and standard error together
};

// Runs `command` with /bin/sh and waits for it.
Result run(const std::string& command);

// Whether a program of this name is on PATH.
bool haveProgram(const std::string& name);

// The whole file; empty when it cannot be read.
std::string readFile(const std::string& path);

// The lines of `text`, without their line ends.
std::vector<std::string> lines(const std::string& text);

// The value of `key` in an INI-style text (the first "key=value" line), or
// empty.
std::string iniValue(const std::string& text, const std::string& key);

}  // namespace lvpkg
