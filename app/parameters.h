// Control-panel parameters: knob and slider positions to the values the
// analysis, output and effect player read.
#pragma once

#include <string>

namespace lv {

// Recomputes all fourteen slider parameters from paramSliderPos, the two knob
// parameters from the knob angles and the 18 channel gains from
// channelSliderPos.
void recomputeAllParameters();

// Recomputes the parameter of one parameter slider (gadget 20..33) from its
// position in paramSliderPos.
void recomputeSliderParameter(int gadget);

// Knob values: effectSpeed from the left knob's angle, masterBrightness from
// the right knob's angle.
void recomputeKnobParameters();

// Channel sliders of the current mode: loadModeSliders takes the positions
// from modeSliderPositions[currentMode] into channelSliderPos and recomputes
// the gains; storeModeSliders writes them back.
void loadModeSliders();

// The "<" / ">" rule: while effects play, ask the effect player for the
// previous (direction -1) or next effect and return true; otherwise false
// (the caller steps the display mode).
bool requestEffectStep(int direction);
// The display mode one step from mode, wrapping within 0..29.
int steppedMode(int mode, int direction);
void storeModeSliders();
void resetChannelSliders();

// Gain of a channel slider at position y: 16^((33 - y) / 32).
float channelGainFor(int y);

}  // namespace lv
