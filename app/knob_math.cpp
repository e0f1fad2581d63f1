/*
 * Turns knob angles into values and pointer positions into angles, and keeps no state of its own.
 * A drag step runs through cursorAngle, the 136-degree offset and wrapAngle into [0, 359), then
 * applyDeadZone against the stored angle. knobValue wraps a stored angle the same way and maps it
 * onto the knob's integer range through mapRange. savedKnobAngle prepares a settings value before
 * it is stored. dotRadius and dotCentre place the drawn dot.
 */
#include "app/knob_math.h"

#include "app/rounding.h"

#include <algorithm>
#include <cmath>

namespace lv {

namespace {
constexpr float degreesPerRadian = 57.2958f;

}  // namespace

float wrapAngle(float x, float low, float high) {
    if (low == high) return high;
    const float a = std::min(low, high);
    const float b = std::max(low, high);
    // fmod keeps the sign of its first argument, so a negative remainder is moved up by one span:
    // x = -10 in [0, 359) gives -10, then 349.
    float r = std::fmod(x - a, b - a);
    if (r < 0.0f) r += b - a;
    return r + a;
}

float applyDeadZone(float newAngle, float storedAngle) {
    // Both bounds are open, so exactly 100 or 170 stays. With stored 180, new 120 is not above it
    // and gives 170; with stored 90, new 120 gives 100.
    if (newAngle > 100.0f && newAngle < 170.0f) return newAngle <= storedAngle ? 170.0f : 100.0f;
    return newAngle;
}

float savedKnobAngle(double angle) {
    if (!std::isfinite(angle) || std::fabs(angle) > 1e6) angle = 180.0;
    // For example, -30 becomes 330 after the correction below, and 450 becomes 90; neither is in
    // the dead zone.
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0) angle += 360.0;
    float a = static_cast<float>(angle);
    if (a >= 360.0f) a = 0.0f;   // a hair below a whole turn rounds up to it
    return applyDeadZone(a, 170.0f);
}

int mapRange(float v, float inLow, float inHigh, int outLow, int outHigh) {
    // The exact ends return the exact bounds, which also keeps v == inLow from dividing by zero in
    // s. For example, v = 179.5 on 0..359 to -2..28 gives s = 2, so mapped = -2 + 30 / 2 = 13.
    if (v == inLow) return outLow;
    if (v == inHigh) return outHigh;
    const float s = (inHigh - inLow) / (v - inLow);
    const float mapped = static_cast<float>(outLow) + static_cast<float>(outHigh - outLow) / s;
    const float lo = static_cast<float>(std::min(outLow, outHigh));
    const float hi = static_cast<float>(std::max(outLow, outHigh));
    if (!(mapped >= lo)) return std::min(outLow, outHigh);  // also catches NaN
    if (mapped > hi) return std::max(outLow, outHigh);
    return roundToInt(mapped);
}

int knobValue(float angle, int minValue, int maxValue) {
    if (!std::isfinite(angle)) angle = 180.0f;
    // For example, on the left knob, angle 180 becomes 44 after the offset, and 44 / 359 of the
    // span 30, minus 2, is about 1.68.
    const float w = wrapAngle(angle - 136.0f, 0.0f, 359.0f);
    return mapRange(w, 0.0f, 359.0f, minValue, maxValue);
}

float cursorAngle(int px, int py, int cx, int cy) {
    const float dx = static_cast<float>(cx - px);
    const float dy = static_cast<float>(cy - py);
    // dx and dy point from the pointer to the centre. acos gives 0..180 degrees without the side,
    // and the py < cy test restores the side. The length is zero at the centre, which
    // knobDragAngle returns early for.
    const float theta = std::acos(dx / std::sqrt(dx * dx + dy * dy)) * degreesPerRadian;
    return py < cy ? theta - 359.0f : -theta;
}

float knobDragAngle(int px, int py, int cx, int cy, float storedAngle) {
    if (px == cx && py == cy) return storedAngle;
    const float n = wrapAngle(cursorAngle(px, py, cx, cy) - 136.0f, 0.0f, 359.0f);
    return applyDeadZone(n, storedAngle);
}

int dotRadius(int width) { return roundToInt(width / 3.14 - 8.0); }

Point dotCentre(float angle, int cx, int cy, int r) {
    const float t = angle / degreesPerRadian;
    const float c = std::cos(t);
    const float s = std::sin(t);
    // r·(c + s) and r·(s − c) equal r·√2 along angle − 45 degrees, which puts the dot in the
    // direction the knob's angle convention names.
    return {roundToInt(cx + r * c + r * s), roundToInt(cy + r * s - r * c)};
}

}  // namespace lv
