// The slider canvases: drawing and the mouse events they hand on.
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/state.h"
#include "ui/registry.h"
#include "ui/slider.h"

namespace lv {

CanvasSlider::CanvasSlider(QWidget* parent, int gadget) : QWidget(parent), gadget_(gadget) {
    setCursor(Qt::PointingHandCursor);
    // Qt does not clear the background before paintEvent, so paintEvent must draw every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);   // the panel piece covers every pixel
}

// Stores the values and only schedules a repaint; several calls before the next paint give one
// paint with the last values.
void CanvasSlider::draw(int position, int handleImage, int highlight) {
    position_ = position;
    handle_ = handleImage;
    highlight_ = highlight;
    update();
}

// The piece of the current panel under the canvas, the highlight line
// 4 pixels in from the start, the handle at the position; both with alpha.
void CanvasSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode copies the panel pixels, alpha included, in place of whatever was there. The
    // source rectangle in image 80 is geometry(), the canvas's rectangle in its parent's
    // coordinates.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), image(80), geometry());
    // From here the highlight and the handle are blended over the panel piece by their alpha.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool vertical = isChannelSlider(gadget_);
    if (highlight_ != noHighlight) p.drawImage(vertical ? QPoint(0, 4) : QPoint(4, 0), image(highlight_));
    // The handle is shifted along the slider's axis by the position: on a horizontal slider,
    // position 30 draws it at x 30; on a vertical one, at y 30.
    p.drawImage(vertical ? QPoint(0, position_) : QPoint(position_, 0), image(handle_));
}

void CanvasSlider::post(int type, QPoint at, int notches, Qt::MouseButtons buttons) {
    GadgetEvent e;
    e.gadget = gadget_;
    e.type = type;
    e.x = at.x();
    e.y = at.y();
    e.wheelNotches = notches;
    // True only when the left button alone is down; left and right together give false.
    e.leftOnly = buttons == Qt::LeftButton;
    postGadgetEvent(e);
}

void CanvasSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();   // the window's own handling (the menu) sees it
        return;
    }
    post(gadgetLeftClick, event->position().toPoint(), 0, event->buttons());
}

void CanvasSlider::mouseMoveEvent(QMouseEvent* event) {
    post(gadgetMouseMove, event->position().toPoint(), 0, event->buttons());
}

void CanvasSlider::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units of angle, and integer division drops anything smaller: 240 gives 2,
    // but 60 gives 0. Horizontal wheel movement is not used.
    post(gadgetMouseWheel, event->position().toPoint(), event->angleDelta().y() / 120, event->buttons());
}

void CanvasSlider::enterEvent(QEnterEvent* event) {
    // The button state is read from the application rather than from the event.
    post(gadgetMouseEnter, event->position().toPoint(), 0, QGuiApplication::mouseButtons());
}

void CanvasSlider::leaveEvent(QEvent*) {
    // The leave event carries no position, so the cursor's global position is mapped into the
    // canvas; the result usually lies outside it.
    post(gadgetMouseLeave, mapFromGlobal(QCursor::pos()), 0, QGuiApplication::mouseButtons());
}

CanvasSlider* canvasSlider(int gadget) {
    // Null when nothing is registered under the number, when the widget has been deleted, or when
    // the widget is not a CanvasSlider.
    return isSlider(gadget) ? dynamic_cast<CanvasSlider*>(lv::gadget(gadget)) : nullptr;
}

CanvasSlider* createSlider(QWidget* parent, int gadget) {
    if (!parent || !isSlider(gadget)) return nullptr;
    auto* canvas = new CanvasSlider(parent, gadget);
    canvas->setGeometry(sliderRect(gadget));
    registerGadget(gadget, canvas);
    // The handle image number is the gadget number itself.
    canvas->draw(sliderPosition(gadget), gadget, noHighlight);
    return canvas;
}

void createPanelSliders(QWidget* parent) {
    // Each number in this range passes isSlider, so every call makes a canvas when parent is not
    // null.
    for (int g = 20; g <= 51; ++g) createSlider(parent, g);
}

void drawHSlider(int position, int gadget, int handleImage, int highlight) {
    if (!isParamSlider(gadget)) return;
    if (CanvasSlider* c = canvasSlider(gadget)) c->draw(position, handleImage, highlight);
}

void drawVSlider(int position, int gadget, int handleImage, int highlight) {
    if (!isChannelSlider(gadget)) return;
    if (CanvasSlider* c = canvasSlider(gadget)) c->draw(position, handleImage, highlight);
}

int sliderPosition(int gadget) {
    // The gadget number minus the first gadget of its kind is the index into the stored positions.
    if (isParamSlider(gadget)) return paramSliderPos[gadget - firstParamSlider];
    if (isChannelSlider(gadget)) return channelSliderPos[gadget - firstChannelSlider];
    return 0;
}

void redrawAllSliders() {
    for (int g = 20; g <= 51; ++g)
        if (CanvasSlider* c = canvasSlider(g)) c->draw(sliderPosition(g), g, c->shownHighlight());
}

}  // namespace lv
