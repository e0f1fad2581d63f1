/*
 * Reads a secret with terminal echo turned off and stores it by writing a 0600 file beside the
 * target, syncing it and renaming it over the target.
 */
#include "app/secret_file.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace lv {

bool readHiddenLine(const char* prompt, std::string* out) {
    const bool terminal = isatty(STDIN_FILENO);
    termios old{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH drops input typed ahead of the prompt; the old settings are restored after the
        // read even when it fails, so echo comes back.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, *out));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // The Enter key was not echoed, so the line break is written here.
        std::fputs("\n", stderr);
    }
    if (!out->empty() && out->back() == '\r') out->pop_back();
    return ok;
}

bool writeOwnerOnlyLine(const std::string& path, const std::string& text, std::string* error) {
    const std::string temp = path + ".new";
    // A .new left by an earlier failed write would make the O_EXCL open fail, so it is removed
    // first.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const std::string line = text + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
    const int err = errno;
    close(fd);
    if (!written || rename(temp.c_str(), path.c_str()) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(written ? errno : err);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace lv
