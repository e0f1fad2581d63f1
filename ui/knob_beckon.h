// A knob that asks to be turned: on a first start the brightness knob
// (gadget 11) wears a soft ring that slowly swells and fades, so that a new
// user finds what makes the dark display light, until its angle first
// changes (mouse, wheel, keys or the web page alike). Main thread only.
#pragma once

class QWidget;

namespace lv {

// The ring round knob `gadget` (over the main window, never taking the
// mouse) until the knob's angle changes; then it goes and turned() is called
// once. A ring already shown is replaced.
void beckonKnob(int gadget, void (*turned)());
// Takes the ring away without calling turned().
void stopBeckoning();
// The ring's widget while it shows, else null (tests, screenshots).
QWidget* beckonRing();
// How strongly the ring shows at `ms` since it began: 0.25..1, one breath
// every beckonPeriodMs, starting at its faintest.
double beckonStrength(long long ms);
constexpr int beckonPeriodMs = 1600;

}  // namespace lv
