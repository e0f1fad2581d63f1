// While a knob or a slider moves (mouse, wheel or key), the name line of
// the notice shows the control and its value in the user's terms for the
// usual hold time: "Brightness 62 %", "Effect speed 12", "Fall speed 12",
// "Repeats ∞", "Key repeat speed 330 ms", "Channel 7 +6 dB". The names
// are the panel labels (and a few texts of their own) in the chosen
// language. Main thread only.
#pragma once

#include <string>

namespace lv {

// The text for knob 10 or 11 or slider 20..51 as it stands now; empty for
// any other gadget.
std::string controlValueText(int gadget);

// A channel slider's gain in whole decibels with its sign ("+6", "0",
// "-24") for position p (1..64).
std::string channelDecibels(int position);

// Shows controlValueText(gadget) in the name line (as a mode name is shown).
void showControlValue(int gadget);

}  // namespace lv
