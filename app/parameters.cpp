/*
 * Turns control-panel positions held in the shared state into the numbers the analysis, output and
 * effects read. Slider and knob parameters are recomputed one gadget at a time or all together.
 * Channel sliders are kept per mode as comma-separated text in modeSliderPositions.
 * loadModeSliders unpacks them into channelSliderPos and channelGain, and storeModeSliders packs
 * them back. recomputeAllParameters runs all three, so after the settings are read every derived
 * value matches the stored positions.
 */
#include "app/parameters.h"

#include <cmath>
#include <string>

#include "app/keyvalue.h"
#include "app/knob_math.h"
#include "app/rounding.h"
#include "app/state.h"

namespace lv {

namespace {

// The mode whose channel positions the sliders show; a value outside the
// table (never stored by the settings reader) falls back to mode 1.
int sliderMode() {
    const int m = currentMode.load();
    return m < modeCount ? m : 1;
}

// Channel positions are 1..64 on the panel; a missing field reads as 0 and
// stays so. Anything further out would give gains that overflow.
int channelPosition(int y) { return y < 0 ? 0 : (y > 64 ? 64 : y); }

}  // namespace

float channelGainFor(int y) {
    // Position 33 gives gain 1, and each 32 steps lower multiplies it by 16: y = 1 gives 16, and y
    // = 64 gives about 0.068.
    return std::pow(16.0f, static_cast<float>(33 - y) / 32.0f);
}

void recomputeSliderParameter(int gadget) {
    const int index = gadget - firstParamSlider;
    // Gadgets outside 20..33 change nothing.
    if (index < 0 || index >= paramSliderCount) return;
    const int p = paramSliderPos[index];
    const float pf = static_cast<float>(p);
    switch (gadget) {
        case 20: agcSpeed = (pf + 1.0f) / 50.0f; break;
        case 21: fallSpeed = std::pow(pf, 2.5f) / 768.0f + 1.0f; break;
        case 22: compressionLevel = 1.0f - std::pow(pf, 0.5f) / 9.0f; break;
        case 23: effectDelay = pf * 0.27777f + 2.5f; break;
        case 24: effectRepeats = p + 1; break;
        case 25: pauseLevel = pf * 8.0f + 1.0f; break;
        case 26: backgroundDelay = pf * 0.03175f + 0.5f; break;
        case 27: backgroundRise = pf * 0.0285f + 0.2f; break;
        case 28: backgroundBrightness = roundToInt(p * 4.02 + 1.0); break;
        // Integer division: positions 0..9 give colour 0 and 10..19 give 1.
        case 29: backgroundColour = p / 10; break;
        // The interval falls as the slider rises: p = 0 gives 627 and p = 10 gives 537.
        case 30: keyRepeatInterval = 627 - 9 * p; break;
        case 31: onOffThreshold = roundToInt(p * 3.93 + 3.0); break;
        case 32: tailBrightness = roundToInt(p * 4.04); break;
        case 33: expansion = pf / 16.0f + 1.0f; break;
        default: break;
    }
}

void recomputeKnobParameters() {
    // The left knob's value is reversed: -2 gives speed 27 and 28 gives -3. The right knob's 72
    // gives brightness 1.125.
    effectSpeed = static_cast<float>(25 - knobValue(knobAngleLeft, leftKnobMin, leftKnobMax));
    masterBrightness = static_cast<float>(knobValue(knobAngleRight, rightKnobMin, rightKnobMax)) / 64.0f;
}

bool requestEffectStep(int direction) {
    if (effectsActive.load() != 1) return false;
    // Only effectsActive == 1 counts. A request of 2 means the previous effect and 1 the next.
    effectStepRequest.store(direction < 0 ? 2 : 1);
    return true;
}

int steppedMode(int mode, int direction) {
    mode += direction;
    // A step past either end lands on the opposite end, whatever its size.
    if (mode < 0) return modeCount - 1;
    if (mode >= modeCount) return 0;
    return mode;
}

void loadModeSliders() {
    const std::string& text = modeSliderPositions[sliderMode()];
    size_t pos = 0;
    for (int k = 0; k < channelCount; ++k) {
        int y = 0;
        // The <= test lets an empty last field after a trailing comma be read. Once pos passes the
        // end, the remaining channels get 0; for example, "40,20" gives 40, 20, then 0 for the
        // rest.
        if (pos <= text.size()) {
            size_t end = text.find(',', pos);
            if (end == std::string::npos) end = text.size();
            y = parseIntPrefix(std::string_view(text).substr(pos, end - pos));
            pos = end + 1;
        }
        channelSliderPos[k] = channelPosition(y);
        channelGain[k] = channelGainFor(channelSliderPos[k]);
    }
}

void storeModeSliders() {
    std::string text;
    for (int k = 0; k < channelCount; ++k) {
        if (k) text += ',';
        text += std::to_string(channelSliderPos[k]);
    }
    // Written to the same slot loadModeSliders reads, so an out-of-table currentMode writes mode
    // 1's text.
    modeSliderPositions[sliderMode()] = text;
}

void resetChannelSliders() {
    for (int k = 0; k < channelCount; ++k) {
        channelSliderPos[k] = 32;
        // Position 32 gives about 1.09, not exactly 1. The positions are then saved into the
        // current mode's text.
        channelGain[k] = channelGainFor(32);
    }
    storeModeSliders();
}

void recomputeAllParameters() {
    // The knob and channel values do not depend on the slider parameters, so the order of the
    // three steps does not matter.
    for (int g = firstParamSlider; g < firstParamSlider + paramSliderCount; ++g) recomputeSliderParameter(g);
    recomputeKnobParameters();
    loadModeSliders();
}

}  // namespace lv
