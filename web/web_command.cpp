// lumivexor --web-password: sets the page's password.
#include <cstdio>
#include <string>

#include "app/password_command.h"
#include "web/web.h"
#include "web/web_password.h"

namespace lv::web {

namespace {

// The shortest password accepted, compared with std::string::size, which counts bytes.
constexpr size_t shortest = 8;

}  // namespace

int runWebPasswordCommand(int argc, char** argv) {
    std::string password;
    // askNewPassword does the prompting; the lambda returns an empty string to accept a password
    // or the reason to refuse it, and a non-zero result is passed straight back as the exit code.
    const int refused = askNewPassword(
        argc, argv, "--web-password", "Password for the web page: ",
        [](const std::string& p) {
            return p.size() < shortest ? "the password needs at least " + std::to_string(shortest) + " characters"
                                       : std::string();
        },
        &password);
    if (refused != 0) return refused;
    std::string error;
    const std::string hash = hashPassword(password);
    // An empty hash means hashing failed; the command returns 1 before the file is touched, so the
    // password stored before stays in force.
    if (hash.empty()) {
        std::fprintf(stderr, "lumivexor: cannot make the password's hash; nothing changed\n");
        return 1;
    }
    // The hash is written only once it has been made; writePasswordHash's reason is printed with
    // the program's prefix and the exit code is 1.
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
