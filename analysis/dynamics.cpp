/*
 * Turns one block's band peaks into display levels. A divisor jumps up to any overload and then
 * falls back linearly. Each slot is divided by it, put through a power curve and capped at 254.
 * Held levels jump up to new peaks and otherwise drop by fallSpeed. levelDynamics expects slot
 * channelCount to hold the block maximum.
 */
#include "analysis/dynamics.h"

#include <cmath>

#include "app/rounding.h"

namespace lv {

namespace {
constexpr float fullScale = 254.0f;
constexpr float curveFactor = 280.0f;
constexpr float curveOffset = -20.0f;
constexpr float agcFloor = 0.02f;
}  // namespace

float blockMaximum(const BandPeaks& slots) {
    float m = slots[0];
    for (int i = 1; i < channelCount; ++i)
        if (slots[i] > m) m = slots[i];
    return m;
}

void applyMasterBrightness(const ChannelLevels& levels, float masterBrightness, ChannelLevels& out) {
    for (int i = 0; i < channelCount; ++i) out[i] = roundToInt(static_cast<float>(levels[i]) * masterBrightness);
}

DisplayLevels levelDynamics(AnalysisState& state, const AnalysisParams& params, BandPeaks& slots) {
    const float blockMax = slots[channelCount];
    // overloadRatio changes only above full scale and otherwise keeps its last value; blockMax 508
    // gives 2.
    if (blockMax > fullScale) state.overloadRatio = blockMax / fullScale;

    // Divisor 1 against ratio 2 becomes 2 at once, then drops by agcSpeed per block while above
    // agcFloor.
    if (state.agcDivisor < state.overloadRatio)
        state.agcDivisor = state.overloadRatio;              // instant attack
    else if (state.agcDivisor > agcFloor)
        state.agcDivisor = state.agcDivisor - params.agcSpeed;   // linear release

    const float divisor = state.agcDivisor;
    for (int i = 0; i < channelCount; ++i) {
        float v = slots[i];
        if (divisor > 0.0f) v = v / divisor;
        const float x = v / fullScale;
        // x = 1 gives 280 - 20 = 260, capped to 254; x = 0 gives -20.
        v = curveFactor * std::pow(x, params.compressionLevel) + curveOffset;
        if (v > fullScale) v = fullScale;
        slots[i] = v;

        const int32_t level = roundToInt(v);
        int32_t& held = state.fallLevels[i];
        if (held < level) {
            held = level;
        } else {
            // A held level falls by fallSpeed per block, never below 0.
            held = roundToInt(static_cast<float>(held) - params.fallSpeed);
            if (held < 0) held = 0;
        }
    }
    applyMasterBrightness(state.fallLevels, params.masterBrightness, state.channelOut);
    return DisplayLevels{roundToInt(params.masterBrightness * fullScale),
                         roundToInt(static_cast<float>(params.tailBrightness) * params.masterBrightness)};
}

}  // namespace lv
