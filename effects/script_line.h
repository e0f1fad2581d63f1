// What one line of an effect body means: pure functions over the line text
// and the values it depends on. The player (effects/player.h) applies them.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/state.h"

namespace lv {

constexpr int maxScriptSpeed = 16;
constexpr int maxEffectColour = 63;
constexpr int maxHoldMs = 10000;

// "speed=": the number from position 7, at most 16 (and at least INT32_MIN).
int32_t speedOfLine(std::string_view line);

// "color=": the low 8 bits of the number from position 7, above 63 -> 63.
uint8_t colourOfLine(std::string_view line);

// The two bounds of a colour range directive: the two characters at
// firstChar (0-based) and the last two characters of the line, each read as
// a number and cut to a signed byte.
struct ColourBounds {
    int first;
    int last;
};
ColourBounds colourBounds(std::string_view line, std::size_t firstChar);

// "random color from ": a value between the two bounds (either order);
// random(n) returns 0..n.
uint8_t randomColourOfLine(std::string_view line, int (*random)(int n));

// "color+ from " / "color- from ": the colour (a signed byte) stepped up or
// down by one within the bounds, wrapping to the other end.
uint8_t colourUp(std::string_view line, uint8_t colour);
uint8_t colourDown(std::string_view line, uint8_t colour);

// A level line: field k (characters 4k+1 .. 4k+3) times brightness, rounded
// to the nearest integer, halves to even; missing fields read 0. Entry 18
// stays 0.
ChannelLevels levelsOfLine(std::string_view line, float brightness);

// Hold time of a level line in ms: (effectSpeed x 8 + 24) x (17 - speed),
// rounded half to even and kept within 1 .. maxHoldMs, so that values
// outside the knob and script ranges (a negative "speed=" lengthens the
// hold) still give a sane sleep.
int holdTimeMs(float effectSpeed, int32_t speed);

}  // namespace lv
