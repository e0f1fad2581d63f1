// lumivexor --web-password: sets the page's password.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/user_dir.h"
#include "web/web.h"
#include "web/web_password.h"

namespace lv::web {

namespace {

constexpr size_t shortest = 8;

// One line from standard input; with echo off when it is a terminal.
bool readLine(const char* prompt, std::string* out) {
    const bool terminal = isatty(STDIN_FILENO);
    termios old{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, *out));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fputs("\n", stderr);
    }
    if (!out->empty() && out->back() == '\r') out->pop_back();
    return ok;
}

}  // namespace

int runWebPasswordCommand(int argc, char** argv) {
    bool userDir = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--user-dir") == 0) {
            userDir = true;
        } else {
            std::fprintf(stderr, "lumivexor: unknown option '%s' for --web-password (see lumivexor --help)\n", argv[i]);
            return 2;
        }
    }
    std::string error;
    if (userDir && !enterUserFolder(&error)) {
        std::fprintf(stderr, "lumivexor: %s\n", error.c_str());
        return 1;
    }
    std::string first, second;
    if (!readLine("Password for the web page: ", &first)) {
        std::fprintf(stderr, "lumivexor: no password given; nothing changed\n");
        return 1;
    }
    if (first.size() < shortest) {
        std::fprintf(stderr, "lumivexor: the password needs at least %zu characters; nothing changed\n", shortest);
        return 1;
    }
    if (isatty(STDIN_FILENO)) {
        if (!readLine("The same again: ", &second) || second != first) {
            std::fprintf(stderr, "lumivexor: the two passwords differ; nothing changed\n");
            return 1;
        }
    }
    const std::string hash = hashPassword(first);
    if (hash.empty()) {
        std::fprintf(stderr, "lumivexor: cannot make the password's hash; nothing changed\n");
        return 1;
    }
    if (!writePasswordHash(passwordFile, hash, &error)) {
        std::fprintf(stderr, "lumivexor: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "lumivexor: the web page's password is set (only its hash is kept, in %s); a running engine "
                 "takes it within a second, and browsers logged in with the old one must log in again\n",
                 passwordFile);
    return 0;
}

}  // namespace lv::web
