/*
 * Turns one line of an effect body into a value: a script speed, a colour, a colour from a range,
 * the channel levels or a hold time. Each function reads numbers at fixed character positions
 * through utf8Mid, utf8Right and readNumber, then clamps, wraps or cuts the result to its range.
 * No state is kept between calls, so the player can apply them in any order; the two step
 * directives share orderedBounds so both see their range low to high.
 */
#include "effects/script_line.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/rounding.h"
#include "effects/effect_text.h"

namespace lv {

namespace {
constexpr std::size_t numberStart = 6;        // after "speed=" and "color="
constexpr std::size_t randomBoundsAt = 18;    // after "random color from "
constexpr std::size_t stepBoundsAt = 12;      // after "color+ from "

// Keeps the low 8 bits and reads them as two's complement: 200 gives -56, 0x1FF gives -1, 5 stays
// 5.
int signedByte(int64_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF)); }

// Bounds of a step directive in ascending order.
ColourBounds orderedBounds(std::string_view line) {
    ColourBounds b = colourBounds(line, stepBoundsAt);
    // Bounds read as 40 and 10 become 10 and 40, so colourUp and colourDown can test c against
    // first as the low end.
    if (b.first > b.last) std::swap(b.first, b.last);
    return b;
}
}  // namespace

int32_t speedOfLine(std::string_view line) {
    const int64_t v = readNumber(utf8Mid(line, numberStart, std::string_view::npos));
    // Only the top is cut to 16, which makes the factor (17 - speed) in holdTimeMs at least 1; the
    // bottom limit only keeps the cast in range.
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), maxScriptSpeed));
}

uint8_t colourOfLine(std::string_view line) {
    // The number is masked before the cap, so 300 gives 300 & 0xFF = 44 and stays 44, while 70
    // gives 63.
    const auto v = static_cast<uint8_t>(readNumber(utf8Mid(line, numberStart, std::string_view::npos)) & 0xFF);
    return std::min<uint8_t>(v, maxEffectColour);
}

ColourBounds colourBounds(std::string_view line, std::size_t firstChar) {
    // The first bound is the two characters starting at firstChar, the second the line's last two
    // characters, whatever lies between.
    return {signedByte(readNumber(utf8Mid(line, firstChar, 2))), signedByte(readNumber(utf8Right(line, 2)))};
}

uint8_t randomColourOfLine(std::string_view line, int (*random)(int n)) {
    const ColourBounds b = colourBounds(line, randomBoundsAt);
    int low = b.first;
    int span = b.last - b.first;
    // Bounds 20 and 5 give span -15, turned into span 15 from low 5, so random(15) picks 0..15 and
    // the result lies in 5..20.
    if (span < 0) span = -span, low = b.last;
    return static_cast<uint8_t>(low + random(span));
}

uint8_t colourUp(std::string_view line, uint8_t colour) {
    const ColourBounds b = orderedBounds(line);
    // With bounds 10..20, colour 20 steps to 21, above the range, and wraps to 10; colour 3 steps
    // to 4, below it, and jumps to 10.
    int c = static_cast<int8_t>(colour) + 1;
    if (c < b.first) c = b.first;
    if (c > b.last) c = b.first;
    return static_cast<uint8_t>(c);
}

uint8_t colourDown(std::string_view line, uint8_t colour) {
    const ColourBounds b = orderedBounds(line);
    // With bounds 10..20, colour 10 steps to 9 and wraps to 20; colour 25 steps to 24 and is
    // pulled down to 20.
    int c = static_cast<int8_t>(colour) - 1;
    if (c > b.last) c = b.last;
    if (c < b.first) c = b.last;
    return static_cast<uint8_t>(c);
}

ChannelLevels levelsOfLine(std::string_view line, float brightness) {
    ChannelLevels out{};
    const double factor = brightness;
    for (int k = 0; k < channelCount; ++k) {
        // Field k starts at character 4k and is three characters long: k = 0 reads characters
        // 0..2, k = 1 reads 4..6, leaving one separator between fields.
        const auto field = static_cast<double>(readNumber(utf8Mid(line, 4 * static_cast<std::size_t>(k), 3)));
        out[k] = roundToInt(field * factor);
    }
    return out;
}

int holdTimeMs(float effectSpeed, int32_t speed) {
    // For effectSpeed 1 and speed 10: (8 + 24) x 7 = 224 ms; speed 16 gives 32 ms, speed -10 gives
    // 32 x 27 = 864 ms.
    const int32_t ms = roundToInt((static_cast<double>(effectSpeed) * 8.0 + 24.0) * (17.0 - speed));
    if (ms < 1) return 1;  // also NaN
    return ms > maxHoldMs ? maxHoldMs : ms;
}

}  // namespace lv
