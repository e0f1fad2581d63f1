// Secrets typed at the terminal and kept in owner-only files: the page's
// password hash and the MQTT broker's password.
#pragma once

#include <string>

namespace lv {

// One line from standard input, after the prompt and with echo off when it
// is a terminal; a trailing CR is dropped. False at the end of input.
bool readHiddenLine(const char* prompt, std::string* out);

// Replaces the file at path with text and a line end, readable by its owner
// only (written beside it, synced, renamed over it). False with *error set
// in words when it cannot be written; the old file then stays.
bool writeOwnerOnlyLine(const std::string& path, const std::string& text, std::string* error);

}  // namespace lv
