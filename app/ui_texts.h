// The interface texts: 91 slots filled from the language file, with Russian
// built-in texts. Slots 29, 30, 31, 58, 59 and 90 carry nothing shown.
// Main thread only.
#pragma once

#include <array>
#include <string>

namespace lv {

constexpr int uiTextCount = 91;
constexpr int firstModeNameSlot = 60;   // slot 60 + m names display mode m

extern std::array<std::string, uiTextCount> uiTexts;

// The language-file key of a slot ("mark_17", "modemark_3"); empty for a
// slot without one.
const char* uiTextKey(int slot);
// The built-in (Russian) text of a slot; empty for a slot without one.
const char* builtInUiText(int slot);
// Every slot back to its built-in text.
void useBuiltInUiTexts();

}  // namespace lv
