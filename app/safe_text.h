// Outside text (file names, device names, options, a display's name) made
// safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace lv {

// Text from outside as it may be shown on a terminal: control characters
// (C0, DEL, C1) and bytes that are no valid UTF-8 become "?", so no escape
// sequence can pass; valid UTF-8 stays.
std::string terminalSafe(std::string_view text);

// Writes "program: text" and a line break to standard error at once, the
// text through terminalSafe: the messages of the start, before (or without)
// the terminal preview.
void sayOnStderr(const std::string& program, const std::string& text);

}  // namespace lv
