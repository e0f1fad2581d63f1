// What the sliders do with their events: move, highlight, and feed the
// parameters as they move.
#include <QGuiApplication>
#include <QLabel>

#include "app/parameters.h"
#include "app/state.h"
#include "ui/control_values.h"
#include "ui/registry.h"
#include "ui/slider.h"

namespace lv {

SliderFollowUps sliderFollowUps;

namespace {

// Picks the draw function whose own range check this gadget passes; the handle image is the gadget
// number.
void drawSlider(int gadget, int position, int highlight) {
    if (isChannelSlider(gadget))
        drawVSlider(position, gadget, gadget, highlight);
    else
        drawHSlider(position, gadget, gadget, highlight);
}

int currentHighlight(int gadget) {
    // The highlight depends on the current display mode and on slider 29's stored position.
    return sliderHighlight(gadget, currentMode.load(), paramSliderPos[29 - firstParamSlider]);
}

// A new position p (in range) taken by the slider: drawn with highlight,
// stored, and fed to what the slider drives.
void takePosition(int gadget, int p, int highlight) {
    // A channel slider also sets its gain from the new position and saves the mode's slider
    // positions. It then returns early, so the parameter steps below never run for it.
    drawSlider(gadget, p, highlight);
    if (isChannelSlider(gadget)) {
        const int i = gadget - firstChannelSlider;
        channelSliderPos[i] = p;
        channelGain[i] = channelGainFor(p);
        storeModeSliders();
        return;
    }
    paramSliderPos[gadget - firstParamSlider] = p;
    recomputeSliderParameter(gadget);
    // Slider 29's highlight follows its position by itself (backgroundSample)
    // from the next redraw on.
    if (gadget == 24 && sliderFollowUps.repeatsChanged) sliderFollowUps.repeatsChanged(effectRepeats.load());
    // Each follow-up runs only if it has been set, and it gets the value loaded after
    // recomputeSliderParameter.
    if (gadget == 30 && sliderFollowUps.keyIntervalChanged)
        sliderFollowUps.keyIntervalChanged(keyRepeatInterval.load());
}

void drawChannelSliders() {
    for (int g = 34; g <= 51; ++g) drawSlider(g, sliderPosition(g), noHighlight);
}

}  // namespace

void sliderEvent(const GadgetEvent& event) {
    const int g = event.gadget;
    if (!isSlider(g)) return;
    // Taken before the move, so slider 29 is drawn with the sample for its old position until its
    // next redraw.
    const int highlight = currentHighlight(g);
    // Any other event, such as a move without the left button alone, changes nothing.
    if (movesSlider(event)) {
        takePosition(g, sliderTarget(event, sliderPosition(g)), highlight);
        showControlValue(g);
    } else if (event.type == gadgetMouseEnter) {
        drawSlider(g, sliderPosition(g), highlight);
    } else if (event.type == gadgetMouseLeave) {
        drawSlider(g, sliderPosition(g), noHighlight);
    }
}

void routeWheel(QPoint global, int notches) {
    QWidget* main = window(0);
    if (!main) return;
    const QPoint at = main->mapFromGlobal(global);
    // gadgetNumber gives -1 for a child that is not registered, so the wheel is dropped unless the
    // pointer is over a slider.
    QWidget* under = main->childAt(at);
    const int g = gadgetNumber(under);
    if (!isSlider(g)) return;
    // Turns the position into the slider's own coordinates, the same form its canvas events carry.
    const QPoint local = under->mapFrom(main, at);
    GadgetEvent e;
    e.gadget = g;
    e.type = gadgetMouseWheel;
    e.x = local.x();
    e.y = local.y();
    e.wheelNotches = notches;
    e.leftOnly = QGuiApplication::mouseButtons() == Qt::LeftButton;
    // Posted rather than handled here, so it reaches sliderEvent through the main loop like the
    // canvas's own wheel events.
    postGadgetEvent(e);
}

void setSliderPosition(int gadget, int position) {
    if (!isSlider(gadget)) return;
    const CanvasSlider* c = canvasSlider(gadget);
    // Keeps whatever highlight the canvas shows; with no canvas, none.
    takePosition(gadget, clampSliderPosition(gadget, position), c ? c->shownHighlight() : noHighlight);
}

void showRepeatCount(int repeats) {
    // Does nothing when gadget 19 is missing or is not a QLabel.
    if (auto* label = qobject_cast<QLabel*>(gadget(19))) label->setText(repeatCountText(repeats));
}

namespace ui {

void loadModeSliders() {
    // The stored state is loaded first, so the redraw shows the new positions.
    lv::loadModeSliders();
    drawChannelSliders();
}

void resetChannelSliders() {
    lv::resetChannelSliders();
    drawChannelSliders();
}

}  // namespace ui

}  // namespace lv
