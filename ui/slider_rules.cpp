// The sliders' pure rules: places, ranges, highlights and what an event
// asks for.
#include <algorithm>

#include "ui/slider.h"

namespace lv {

QRect sliderRect(int gadget) {
    if (isChannelSlider(gadget)) return QRect(35 + 15 * (gadget - 34), 210, 15, 87);
    if (!isParamSlider(gadget)) return QRect();
    // Two columns of five, then the two pairs below them.
    int x = 0;
    int y = 0;
    if (gadget <= 24) {
        x = 133;
        y = 300 + 15 * (gadget - 20);
    } else if (gadget <= 29) {
        x = 222;
        y = 300 + 15 * (gadget - 25);
    } else {
        x = gadget <= 31 ? 133 : 222;
        y = gadget % 2 == 0 ? 375 : 390;
    }
    return QRect(x, y, 87, 15);
}

int clampSliderPosition(int gadget, int p) {
    return isChannelSlider(gadget) ? std::clamp(p, 1, 64) : std::clamp(p, 0, 63);
}

int backgroundSample(int slider29Position) { return 65 + std::clamp(slider29Position, 0, 63) / 10; }

int sliderHighlight(int gadget, int mode, int slider29Position) {
    if (isChannelSlider(gadget)) {
        // Six highlight colours: by groups of three sliders in modes 2 and
        // 3 (mode 3 the other way round), else by the channel's colour.
        const int i = gadget - 34;
        if (mode == 2) return 59 + i / 3;
        if (mode == 3) return 64 - i / 3;
        return 59 + i % 6;
    }
    if (gadget >= 20 && gadget <= 22) return 52;
    if (gadget == 23 || gadget == 24) return 53;
    if (gadget >= 25 && gadget <= 28) return 54;
    if (gadget == 29) return backgroundSample(slider29Position);
    if (gadget >= 30 && gadget <= 33) return 55 + (gadget - 30);
    return noHighlight;
}

bool movesSlider(const GadgetEvent& event) {
    return event.type == gadgetLeftClick || event.type == gadgetMouseWheel ||
           (event.type == gadgetMouseMove && event.leftOnly);
}

int sliderTarget(const GadgetEvent& event, int storedPosition) {
    long long p = 0;
    if (event.type == gadgetMouseWheel)
        p = static_cast<long long>(storedPosition) - 2LL * event.wheelNotches;
    else
        p = (isChannelSlider(event.gadget) ? event.y : event.x) - 12LL;   // the handle is 24 long
    p = std::clamp(p, -1000LL, 1000LL);
    return clampSliderPosition(event.gadget, static_cast<int>(p));
}

QString repeatCountText(int repeats) {
    if (repeats >= 64) return QStringLiteral("∞");
    return QStringLiteral(" ") + QString::number(repeats);
}

}  // namespace lv
