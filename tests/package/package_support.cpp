/*
 * Wraps the shell and the file system for the package test. run executes a command through popen
 * with standard error merged and returns its exit code and output. The text helpers read whole
 * files, split them into lines and pick a key's value out of INI-style text.
 */
#include "tests/package/package_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace lvpkg {

Result run(const std::string& command) {
    Result r;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    const int status = pclose(pipe);
    // A shell exiting with 3 gives 3; a failed pclose or a command ended by a signal gives -1.
    r.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool haveProgram(const std::string& name) { return run("command -v " + name + " >/dev/null").status == 0; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::string iniValue(const std::string& text, const std::string& key) {
    for (const std::string& line : lines(text))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

}  // namespace lvpkg
