// The canvas sliders: fourteen horizontal parameter sliders (gadgets
// 20..33, 87 x 15, positions 0..63) and eighteen vertical channel sliders
// (gadgets 34..51, 15 x 87, positions 1..64). Each canvas shows the piece
// of the panel (image 80) under it, an optional highlight line while the
// pointer is over it, and its handle.
//
// The positions are paramSliderPos and channelSliderPos (app/state.h); the
// canvases only draw them and hand their mouse events to the main loop,
// which gives them back to sliderEvent. Main thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "ui/gadget_events.h"

namespace lv {

constexpr int noHighlight = 0;

// ---- layout and rules ---------------------------------------------------------
constexpr bool isParamSlider(int gadget) { return gadget >= 20 && gadget <= 33; }
constexpr bool isChannelSlider(int gadget) { return gadget >= 34 && gadget <= 51; }
constexpr bool isSlider(int gadget) { return gadget >= 20 && gadget <= 51; }

// Where the slider sits in the main window; an empty rectangle for any
// other gadget.
QRect sliderRect(int gadget);

// p brought into the slider's range: 0..63 or 1..64.
int clampSliderPosition(int gadget, int p);

// The highlight line a slider shows while the pointer is over it, in
// display mode `mode`, with slider 29 at slider29Position.
int sliderHighlight(int gadget, int mode, int slider29Position);

// Slider 29's highlight: the sample of the background colour its position
// chooses (images 65..71).
int backgroundSample(int slider29Position);

// Whether a canvas event moves the handle: a left click, a wheel turn, or a
// move with exactly the left button down.
bool movesSlider(const GadgetEvent& event);

// The position such an event asks for, in range: the wheel moves two steps
// per notch (away from the user: left or up); a click or drag puts the
// handle's middle under the pointer.
int sliderTarget(const GadgetEvent& event, int storedPosition);

// The repeat count as gadget 19 shows it: " " and the number, "∞" for 64.
QString repeatCountText(int repeats);

// ---- the canvases -------------------------------------------------------------
// A slider's canvas: draws what drawHSlider / drawVSlider last gave it and
// posts every mouse event (left press, move, wheel, enter, leave) as a
// GadgetEvent with the pointer's place in the canvas.
class CanvasSlider : public QWidget {
public:
    CanvasSlider(QWidget* parent, int gadget);
    void draw(int position, int handleImage, int highlight);
    int shownPosition() const { return position_; }
    int shownHighlight() const { return highlight_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void post(int type, QPoint at, int notches, Qt::MouseButtons buttons);

    int gadget_;
    int position_ = 0;
    int handle_ = 0;
    int highlight_ = noHighlight;
};

// The canvas registered under gadget, or null.
CanvasSlider* canvasSlider(int gadget);

// Creates the canvas of slider gadget in parent (the main window) at its
// place, registered under the gadget number, and draws it at its stored
// position without highlight. Null for a gadget that is not a slider.
CanvasSlider* createSlider(QWidget* parent, int gadget);
// All 32, in gadget order 20..51.
void createPanelSliders(QWidget* parent);

// Draws a slider at position with its handle image and a highlight image
// (or noHighlight).
void drawHSlider(int position, int gadget, int handleImage, int highlight);
void drawVSlider(int position, int gadget, int handleImage, int highlight);

// The stored position of a slider; 0 for any other gadget.
int sliderPosition(int gadget);

// Every slider drawn again over the current panel (after a skin change).
void redrawAllSliders();

// ---- behaviour ----------------------------------------------------------------
// A canvas event of slider 20..51 (the main loop calls it).
void sliderEvent(const GadgetEvent& event);

// A wheel turn that reached the main window: goes to the slider under the
// pointer (global position), if any, as if turned over that slider.
void routeWheel(QPoint global, int notches);

// Moves a slider to position (brought into range) exactly as a drag does:
// redraws it, stores the position and feeds the parameters.
void setSliderPosition(int gadget, int position);

// What a parameter slider's move asks of the rest of the window.
struct SliderFollowUps {
    // Slider 24: show the repeat count in gadget 19 (showRepeatCount does).
    void (*repeatsChanged)(int effectRepeats) = nullptr;
    // Slider 30: restart the key timer 94 with the new interval.
    void (*keyIntervalChanged)(int keyRepeatInterval) = nullptr;
};
extern SliderFollowUps sliderFollowUps;

// Gadget 19 (a text label) shows repeatCountText(repeats).
void showRepeatCount(int repeats);

namespace ui {
// The channel sliders of the current mode: positions and gains from
// modeSliderPositions (lv::loadModeSliders), then the 18 sliders drawn
// without highlight. At start-up and after every mode change.
void loadModeSliders();
// All channel sliders to 32 (lv::resetChannelSliders), drawn without
// highlight.
void resetChannelSliders();
}  // namespace ui

}  // namespace lv
