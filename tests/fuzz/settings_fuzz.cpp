// The settings reader: any bytes as "settings.ini", then a save and a second
// read. What the first read took must come back the same from the saved
// text (knob angles to the six decimals they are saved with), a second save
// must write the same text, and everything must be finite and in range.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/knob_math.h"
#include "app/parameters.h"
#include "app/settings.h"
#include "app/state.h"
#include "fuzz_support.h"

namespace {

using lvfuzz::check;

// The values of one read that a save must carry back; colours are kept from index 1 up to the
// rounded skin count, so slot 0 and any slot past that count never take part in a comparison.
struct Snapshot {
    int windowX, windowY, windowHeight;
    int skins;
    std::array<std::string, lv::maxSkins + 1> colours;
    std::string effect, loaded, language, port, source;
    int mode, cover, serial, tips, autostart;
    float knobL, knobR;
    std::array<int, lv::usbSlots> usb, dip;
    std::array<std::string, lv::modeCount> modeSliders;
    std::array<int, lv::paramSliderCount> params;
};

// Rounds the skin count to the nearest whole number and clamps it to 0..maxSkins; NaN and anything
// not above zero give 0 because !(n > 0) is true for both. For example, 2.6 gives 3 and -1 gives
// 0.
int roundedSkins() {
    const double n = std::nearbyint(lv::skinCount);
    return !(n > 0) ? 0 : n > lv::maxSkins ? lv::maxSkins : static_cast<int>(n);
}

// Copies colours only up to roundedSkins(), so colours beyond the count a read ends with do not
// have to survive a save.
Snapshot snapshot() {
    Snapshot s;
    s.windowX = lv::windowX;
    s.windowY = lv::windowY;
    s.windowHeight = lv::windowHeight;
    s.skins = roundedSkins();
    for (int n = 1; n <= s.skins; ++n) s.colours[n] = lv::skinColours[n];
    s.effect = lv::effectName.get();
    s.loaded = lv::loadedEffectName.get();
    s.language = lv::languageName.get();
    s.port = lv::portName.get();
    s.source = lv::captureSource.get();
    s.mode = lv::currentMode;
    s.cover = lv::coverNumber;
    s.serial = lv::serialEnabled;
    s.tips = lv::tipsOn;
    s.autostart = lv::autostartOn;
    s.knobL = lv::knobAngleLeft;
    s.knobR = lv::knobAngleRight;
    for (int n = 0; n < lv::usbSlots; ++n) {
        s.usb[n] = lv::usbEnabled[n];
        s.dip[n] = lv::usbDipLeds[n];
    }
    for (int m = 0; m < lv::modeCount; ++m) s.modeSliders[m] = lv::modeSliderPositions[m];
    s.params = lv::paramSliderPos;
    return s;
}

bool finite(float v) { return std::isfinite(v); }

// Checks what any read must leave behind, whatever the bytes were.
void checkRanges() {
    check(lv::currentMode < lv::modeCount, "mode out of range");
    check(lv::skinCount <= lv::maxSkins, "skin count above the maximum");
    check(lv::coverNumber <= roundedSkins(), "cover names no skin");
    // Each knob must lie in 0..360 and outside the open 100..170 band, the same band the command
    // line fuzzer keeps brightness angles out of.
    for (float a : {lv::knobAngleLeft, lv::knobAngleRight}) {
        check(finite(a) && a >= 0.0f && a < 360.0f, "knob angle outside 0..360", std::to_string(a));
        check(!(a > 100.0f && a < 170.0f), "knob angle in the dead zone", std::to_string(a));
    }
    for (int p : lv::paramSliderPos) check(p >= 0 && p <= 63, "parameter slider outside 0..63");
    for (float v : {lv::agcSpeed.load(), lv::fallSpeed.load(), lv::compressionLevel.load(), lv::effectDelay.load(),
                    lv::pauseLevel.load(), lv::backgroundDelay.load(), lv::backgroundRise.load(),
                    lv::expansion.load(), lv::effectSpeed.load(), lv::masterBrightness.load()})
        check(finite(v), "parameter not finite");
    // The brightness bounds are the right knob's limits divided by 64, the same scale the effect
    // fuzzer uses for masterBrightness.
    check(lv::masterBrightness >= lv::rightKnobMin / 64.0f && lv::masterBrightness <= lv::rightKnobMax / 64.0f,
          "brightness out of range");
    check(lv::backgroundColour >= 0 && lv::backgroundColour <= 6, "background colour out of range");
    // The channel sliders of the mode, as the program takes them after a read.
    lv::loadModeSliders();
    for (int k = 0; k < lv::channelCount; ++k) {
        // 1..64 on the panel; a missing field reads as 0.
        check(lv::channelSliderPos[k] >= 0 && lv::channelSliderPos[k] <= 64, "channel slider outside 0..64");
        check(finite(lv::channelGain[k]) && lv::channelGain[k] > 0.0f, "channel gain not finite");
    }
}

void compare(const Snapshot& a, const Snapshot& b) {
    check(a.windowX == b.windowX && a.windowY == b.windowY && a.windowHeight == b.windowHeight, "window");
    check(a.skins == b.skins, "skin count");
    for (int n = 1; n <= a.skins; ++n) check(a.colours[n] == b.colours[n], "skin colour", a.colours[n]);
    // The first read's loaded effect must come back as both the effect name and the loaded name,
    // so the save writes the loaded name in the effect's place.
    check(a.loaded == b.effect && a.loaded == b.loaded, "effect", a.loaded + " / " + b.effect);
    check(a.language == b.language, "language");
    check(a.port == b.port, "port");
    check(a.source == b.source, "source");
    check(a.mode == b.mode && a.cover == b.cover, "mode or cover");
    check(a.serial == b.serial && a.tips == b.tips && a.autostart == b.autostart, "switches");
    // The 1e-6 tolerance covers the six decimals the angles are saved with.
    check(std::fabs(a.knobL - b.knobL) <= 1e-6f && std::fabs(a.knobR - b.knobR) <= 1e-6f, "knob angles",
          std::to_string(a.knobL) + " " + std::to_string(b.knobL));
    check(a.usb == b.usb && a.dip == b.dip, "usb slots");
    check(a.modeSliders == b.modeSliders, "mode sliders");
    check(a.params == b.params, "parameter sliders");
}

}  // namespace

// resetState comes before each read, so nothing from the first read can fill a gap in the saved
// text and hide a value that the save dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lv::resetState();
    lv::readSettingsBytes({reinterpret_cast<const char*>(data), size});
    checkRanges();
    const Snapshot first = snapshot();
    const std::string saved = lv::settingsText();

    lv::resetState();
    lv::readSettingsBytes(saved);
    checkRanges();
    compare(first, snapshot());
    // Saving again after the second read must give byte-for-byte the first saved text, which shows
    // the save and read round trip has settled.
    check(lv::settingsText() == saved, "a second save writes another text");
    return 0;
}
