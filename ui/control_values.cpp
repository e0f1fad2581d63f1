#include "ui/control_values.h"

#include <cmath>

#include "app/extra_texts.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "ui/knob.h"
#include "ui/notice.h"
#include "ui/slider.h"
#include "ui/tooltips.h"

namespace lv {

namespace {

// The panel label of each parameter slider 20..33 (uiTexts slot).
constexpr int sliderLabelSlot[14] = {39, 40, 41, 42, 43, 49, 50, 51, 52, 53, 25, 26, 23, 24};

std::string joined(const std::string& name, const std::string& value) {
    return name.empty() ? value : name + " " + value;
}

std::string paramSliderText(int gadget) {
    const std::string& name = uiTexts[sliderLabelSlot[gadget - 20]];
    const int p = sliderPosition(gadget);
    switch (gadget) {
    case 24: {
        const int repeats = effectRepeats.load();
        return joined(name, repeats >= 64 ? std::string("\u221e") : std::to_string(repeats));
    }
    case 30: return joined(name, fillIn(extraText(ExtraText::valueMs), std::to_string(keyRepeatInterval.load())));
    default: return joined(name, std::to_string(p));
    }
}

}  // namespace

std::string channelDecibels(int position) {
    // gain 16 ^ ((33 - p) / 32): 20 log10(16) dB per 32 steps
    const double db = (33 - position) / 32.0 * 20.0 * std::log10(16.0);
    const long whole = std::lround(db);
    if (whole == 0) return "0";
    return (whole > 0 ? "+" : "") + std::to_string(whole);
}

std::string controlValueText(int gadget) {
    if (gadget == 10) return fillIn(extraText(ExtraText::valueSpeed), std::to_string(knobValue(10)));
    if (gadget == 11) {
        const long percent = std::lround(knobValue(11) * 100.0 / 64.0);
        return fillIn(extraText(ExtraText::valueBrightness), std::to_string(percent));
    }
    if (isParamSlider(gadget)) return paramSliderText(gadget);
    if (isChannelSlider(gadget)) {
        const int i = gadget - 33;
        return fillIn(extraText(ExtraText::valueChannel), std::to_string(channelNumber(i, currentMode.load())),
                      channelDecibels(sliderPosition(gadget)));
    }
    return {};
}

void showControlValue(int gadget) {
    const std::string text = controlValueText(gadget);
    if (text.empty()) return;
    // The ticker goes on with what it showed before once the value is gone:
    // a value is a passing thing, not the new notice.
    const QString keepText = noticeParams.text;
    const QRgb keepColour = noticeParams.colour;
    showName(QString::fromStdString(text), nameColour, modeNameMs);
    noticeParams.text = keepText;   // no ticker runs while a name is shown
    noticeParams.colour = keepColour;
}

}  // namespace lv
