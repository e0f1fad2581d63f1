// lumivexor --web-password: sets the page's password.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/secret_file.h"
#include "app/user_dir.h"
#include "web/web.h"
#include "web/web_password.h"

namespace lv::web {

namespace {

constexpr size_t shortest = 8;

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
    if (!readHiddenLine("Password for the web page: ", &first)) {
        std::fprintf(stderr, "lumivexor: no password given; nothing changed\n");
        return 1;
    }
    if (first.size() < shortest) {
        std::fprintf(stderr, "lumivexor: the password needs at least %zu characters; nothing changed\n", shortest);
        return 1;
    }
    if (isatty(STDIN_FILENO)) {
        if (!readHiddenLine("The same again: ", &second) || second != first) {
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
