// The part that "set a password" commands (--web-password, --mqtt-password)
// share: the options, the user's folder and the asking.
#pragma once

#include <functional>
#include <string>

namespace lv {

// The asking part of a "set a password" command, lumivexor OPTION
// [--user-dir]: takes --user-dir (and enters the user's folder), reads the
// password after prompt, refuses it with the words problem() gives (empty
// when it is fine), and at a terminal asks for it again. 0 with *password
// set; otherwise the exit code, after saying why on standard error.
int askNewPassword(int argc, char** argv, const char* option, const char* prompt,
                   const std::function<std::string(const std::string&)>& problem, std::string* password);

}  // namespace lv
