// Knob arithmetic: angles in degrees, screen y axis pointing down, the dot of
// a knob at angle a lying in the direction a - 45 degrees clockwise from the
// positive x axis. Usable angles are [170, 359) and [0, 100]; (100, 170) is
// the dead zone at the bottom. Full turns count as 359 degrees.
#pragma once

namespace lv {

// Ranges of the two knobs' values.
constexpr int leftKnobMin = -2;    // gadget 10, effect speed
constexpr int leftKnobMax = 28;
constexpr int rightKnobMin = -7;   // gadget 11, overall brightness
constexpr int rightKnobMax = 72;

// x wrapped into [min(low, high), max(low, high)); low == high gives high.
float wrapAngle(float x, float low, float high);

// The dead-zone rule: a new angle inside (100, 170) snaps to 170 when it is
// not above the stored angle, else to 100.
float applyDeadZone(float newAngle, float storedAngle);

// A knob angle as read from the settings, as the knob takes it when it is
// set: a non-finite or absurd value (beyond a million degrees) gives the
// default 180; whole turns are removed into [0, 360); the dead-zone rule then
// applies against a knob that holds 170, as a new knob does.
float savedKnobAngle(double angle);

// v mapped from inLow..inHigh onto outLow..outHigh, rounded, clamped.
int mapRange(float v, float inLow, float inHigh, int outLow, int outHigh);

// The value a knob with this range reports at this angle.
int knobValue(float angle, int minValue, int maxValue);

// Angle of the pointer (px, py) around the centre (cx, cy), before the
// knob's 136-degree offset.
float cursorAngle(int px, int py, int cx, int cy);

// The angle a drag step stores for a pointer at (px, py) around (cx, cy),
// given the stored angle. Returns the stored angle unchanged when the pointer
// is exactly at the centre.
float knobDragAngle(int px, int py, int cx, int cy, float storedAngle);

// Radius of the dot's circle for a knob area of this width (20 for 88).
int dotRadius(int width);

// Centre of the dot for a knob at angle a around (cx, cy) with radius r.
struct Point {
    int x;
    int y;
};
Point dotCentre(float angle, int cx, int cy, int r);

}  // namespace lv
