/*
 * Keeps a fixed table of knob records. Each record ties a gadget number to its KnobControl area,
 * its dot PictureGadget, its value range and its centre in the window, and every operation looks
 * its knob up there by number. Presses, drags and wheel notches in an area go through knobDragStep
 * or knobWheelStep, which compute the new angle with the knob_math functions, move the dot with
 * placeDot and post knobChanged. Knobs 10 and 11 write their angle into the shared knobAngleLeft
 * and knobAngleRight. Other knobs keep it in their record.
 */
#include "ui/knob.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>
#include <QPointer>
#include <array>
#include <cmath>

#include "app/knob_math.h"
#include "app/state.h"
#include "devices/hotkeys.h"
#include "ui/control_values.h"
#include "ui/gadget_events.h"
#include "ui/picture_gadget.h"
#include "ui/registry.h"

namespace lv {

// Fields in KnobPlace order: gadget, x, y, width, height, dot image, min, max; both areas are 88 x
// 88.
const KnobPlace panelKnobs[2] = {
    {10, 18, 98, 88, 88, 15, leftKnobMin, leftKnobMax},
    {11, 337, 98, 88, 88, 15, rightKnobMin, rightKnobMax},
};

namespace {

constexpr int dotSize = 16;

struct KnobRecord {
    int gadget = 0;
    int width = 0;
    int minValue = 0;
    int maxValue = 0;
    int cx = 0;   // centre in the main window
    int cy = 0;
    int dotImage = 0;
    float ownAngle = 170.0f;   // knobs other than 10 and 11 keep it here
    QPointer<QWidget> area;
    QPointer<PictureGadget> dot;
};

// Room for the panel's two knobs and a spare pair.
std::array<KnobRecord, 4> knobs;

// Only records whose area still exists match: a QPointer turns null when its widget is destroyed,
// so a knob deleted with its parent is no longer found.
KnobRecord* findKnob(int gadget) {
    for (KnobRecord& k : knobs)
        if (k.gadget == gadget && k.area) return &k;
    return nullptr;
}

// A record for gadget: its own if it has one, else one whose knob is gone.
KnobRecord* freeRecord(int gadget) {
    // A gadget's own record is reused first, even when its knob is gone; when all four hold live
    // knobs of other numbers the result is null and createKnob makes nothing.
    for (KnobRecord& k : knobs)
        if (k.gadget == gadget) return &k;
    for (KnobRecord& k : knobs)
        if (!k.area) return &k;
    return nullptr;
}

// Returns a reference, so callers write straight into the shared state for knobs 10 and 11.
float& angleOf(KnobRecord& k) {
    if (k.gadget == 10) return knobAngleLeft;
    if (k.gadget == 11) return knobAngleRight;
    return k.ownAngle;
}

void placeDot(KnobRecord& k) {
    if (!k.dot) return;
    const Point c = dotCentre(angleOf(k), k.cx, k.cy, dotRadius(k.width));
    // Offsets by half the dot size so the dot is centred on the point; e.g. a centre at (100, 50)
    // puts the dot at (92, 42).
    k.dot->move(c.x - dotSize / 2, c.y - dotSize / 2);
}

}  // namespace

KnobControl::KnobControl(QWidget* parent, int gadget) : QWidget(parent), gadget_(gadget) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void KnobControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();   // the window's own handling (the menu) sees it
        return;
    }
    const QPoint p = mapToParent(event->position().toPoint());
    knobDragStep(gadget_, p.x(), p.y());
    showControlValue(gadget_);
}

void KnobControl::wheelEvent(QWheelEvent* event) {
    // Parts of a notch add up: 90 then 60 gives 150, one notch with 30 left over; -150 gives -1
    // notch (division truncates) with -30 left.
    wheelRest_ += event->angleDelta().y();
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    event->accept();
    if (notches == 0) return;
    knobWheelStep(gadget_, notches);
    showControlValue(gadget_);
}

void KnobControl::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint local = event->position().toPoint();
    if (!rect().contains(local)) return;   // no capture: outside, the knob stays
    const QPoint p = mapToParent(local);
    knobDragStep(gadget_, p.x(), p.y());
    showControlValue(gadget_);
}

QWidget* createKnob(QWidget* parent, int gadget, int x, int y, int width, int height, int dotImage,
                    int minValue, int maxValue) {
    if (!parent || width <= 0 || height <= 0) return nullptr;
    KnobRecord* k = freeRecord(gadget);
    if (!k) return nullptr;
    delete k->area.data();   // a knob made again under the same number replaces the old one
    delete k->dot.data();

    auto* area = new KnobControl(parent, gadget);
    area->setGeometry(x, y, width, height);
    registerGadget(gadget, area);
    // The dot is made at (0, 0) in the parent and moved into place by placeDot once the record is
    // filled in.
    auto* dot = new PictureGadget(parent, knobDotGadget(gadget), 0, 0, dotSize, dotSize, false);
    dot->setPicture(image(dotImage));

    *k = KnobRecord{};
    k->gadget = gadget;
    k->width = width;
    k->minValue = minValue;
    k->maxValue = maxValue;
    k->cx = x + width / 2;
    k->cy = y + width / 2;   // the width serves for both: knob areas are square
    k->dotImage = dotImage;
    k->area = area;
    k->dot = dot;
    // For knobs 10 and 11 this overwrites the shared angle, which is why createPanelKnobs saves
    // the angles first.
    angleOf(*k) = 170.0f;
    placeDot(*k);
    return area;
}

void createPanelKnobs(QWidget* parent) {
    // Saved before createKnob resets them to 170; each is then put back through setKnobAngle's
    // dead-zone rule against that 170.
    const float saved[2] = {knobAngleLeft, knobAngleRight};
    for (int i = 0; i < 2; ++i) {
        const KnobPlace& p = panelKnobs[i];
        createKnob(parent, p.gadget, p.x, p.y, p.width, p.height, p.dotImage, p.minValue, p.maxValue);
        setKnobAngle(p.gadget, saved[i]);
        postGadgetEvent(p.gadget, knobChanged);
    }
}

void setKnobAngle(int gadget, float angle) {
    KnobRecord* k = findKnob(gadget);
    // isfinite turns away NaN and both infinities.
    if (!k || !std::isfinite(angle)) return;
    float& stored = angleOf(*k);
    stored = applyDeadZone(angle, stored);
    placeDot(*k);
}

float knobAngle(int gadget) {
    KnobRecord* k = findKnob(gadget);
    return k ? angleOf(*k) : 0.0f;
}

int knobValue(int gadget) {
    KnobRecord* k = findKnob(gadget);
    return k ? knobValue(angleOf(*k), k->minValue, k->maxValue) : 0;
}

void knobDragStep(int gadget, int px, int py) {
    KnobRecord* k = findKnob(gadget);
    // A pointer exactly at the centre gives no direction to turn to.
    if (!k || (px == k->cx && py == k->cy)) return;
    float& stored = angleOf(*k);
    stored = knobDragAngle(px, py, k->cx, k->cy, stored);
    placeDot(*k);
    postGadgetEvent(gadget, knobChanged);
}

void knobWheelStep(int gadget, int notches) {
    if (!findKnob(gadget) || notches == 0) return;
    // One notch at a time, as so many key presses: each meets the dead zone.
    const int step = notches > 0 ? knobKeyStep : -knobKeyStep;
    // Each notch starts from the angle the previous notch left after its dead-zone rule;
    // setKnobAngle posts nothing, so knobChanged is posted once for all notches.
    for (int n = 0; n < std::abs(notches); ++n) setKnobAngle(gadget, keyStepAngle(knobAngle(gadget), step));
    postGadgetEvent(gadget, knobChanged);
}

void refreshKnobDots() {
    // Only knobs with both area and dot still alive are refreshed.
    for (KnobRecord& k : knobs)
        if (k.area && k.dot) k.dot->setPicture(image(k.dotImage));
}

}  // namespace lv
