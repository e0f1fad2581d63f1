/*
 * Asks for a new password for a password command. It checks the options after the command, enters
 * the per-user folder when asked and reads the password hidden. The caller's problem function may
 * reject it, and on a terminal the password is asked for a second time. Returns 0 with *password
 * set, or 2 for an unknown option and 1 for any other failure, with a message on stderr and
 * *password untouched.
 */
#include "app/password_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/secret_file.h"
#include "app/user_dir.h"

namespace lv {

int askNewPassword(int argc, char** argv, const char* option, const char* prompt,
                   const std::function<std::string(const std::string&)>& problem, std::string* password) {
    bool userDir = false;
    // Starts at 2 because argv[1] is the command itself.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--user-dir") == 0) {
            userDir = true;
        } else {
            std::fprintf(stderr, "lumivexor: unknown option '%s' for %s (see lumivexor --help)\n", argv[i], option);
            return 2;
        }
    }
    std::string error;
    if (userDir && !enterUserFolder(&error)) {
        std::fprintf(stderr, "lumivexor: %s\n", error.c_str());
        return 1;
    }
    std::string first, second;
    if (!readHiddenLine(prompt, &first) || first.empty()) {
        std::fprintf(stderr, "lumivexor: no password given; nothing changed\n");
        return 1;
    }
    // An empty string from problem means the password is accepted.
    const std::string wrong = problem(first);
    if (!wrong.empty()) {
        std::fprintf(stderr, "lumivexor: %s; nothing changed\n", wrong.c_str());
        return 1;
    }
    // The second prompt comes only on a terminal, so a password piped on standard input is read
    // once.
    if (isatty(STDIN_FILENO)) {
        if (!readHiddenLine("The same again: ", &second) || second != first) {
            std::fprintf(stderr, "lumivexor: the two passwords differ; nothing changed\n");
            return 1;
        }
    }
    *password = std::move(first);
    return 0;
}

}  // namespace lv
