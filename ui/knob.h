// The rotary knobs (gadgets 10 and 11). A knob is a transparent area over
// the knob drawn on the panel, plus a small dot picture that travels on a
// circle round the knob's centre. Dragging with the left button anywhere in
// the area turns the knob towards the pointer, except in the dead zone at
// the bottom (app/knob_math.h holds the arithmetic).
//
// The angle of gadget 10 lives in knobAngleLeft and that of gadget 11 in
// knobAngleRight (app/state.h), so the settings and the parameters always
// see the knob as it stands. Main thread only.
#pragma once

#include <QWidget>

namespace lv {

// The knob area: hand cursor, paints nothing, turns the knob on a left
// press and on moves inside the area while the left button is held (there
// is no capture: a move outside the area does not turn it).
class KnobControl : public QWidget {
public:
    KnobControl(QWidget* parent, int gadget);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A wheel notch turns the knob knobKeyStep degrees as a key does (away
    // from the user: clockwise); parts of a notch add up.
    void wheelEvent(QWheelEvent* event) override;

private:
    int wheelRest_ = 0;   // eighths of a degree not yet a whole notch
    int gadget_;
};

// The panel's two knobs: where they sit and the range of their values.
struct KnobPlace {
    int gadget;
    int x, y;
    int width, height;
    int dotImage;
    int minValue, maxValue;
};
extern const KnobPlace panelKnobs[2];

// Creates knob `gadget` in parent at (x, y): the area, registered under the
// gadget number, and its dot, a 16 x 16 picture gadget (number
// knobDotGadget(gadget)) showing image dotImage that never takes the mouse.
// The angle becomes 170 and the dot is placed. Returns the area, or null
// (with nothing left behind) when no knob can be made there.
QWidget* createKnob(QWidget* parent, int gadget, int x, int y, int width, int height, int dotImage,
                    int minValue, int maxValue);

// Start-up: creates knobs 10 and 11 in the main window and turns them to
// the angles read from the settings (knobAngleLeft, knobAngleRight), then
// posts knobChanged for each so that the main loop reads their values.
void createPanelKnobs(QWidget* parent);

// Stores angle (after the dead-zone rule against the stored angle) and
// places the dot. Raises no event. Nothing happens for a gadget that is not
// a knob, or for an angle that is not a number.
void setKnobAngle(int gadget, float angle);

// The stored angle; 0 for a gadget that is not a knob.
float knobAngle(int gadget);

// The knob's value in its minValue..maxValue; 0 for a gadget that is not a
// knob.
int knobValue(int gadget);

// One drag step for the pointer at (px, py) in the main window's
// coordinates: turns the knob, places the dot and posts knobChanged. A
// pointer exactly at the centre changes nothing and posts nothing.
void knobDragStep(int gadget, int px, int py);

// Turns the knob by whole wheel notches as the keys do: knobKeyStep degrees
// each, wrapped and through the dead-zone rule, then knobChanged is posted.
// Nothing for 0 notches.
void knobWheelStep(int gadget, int notches);

// The picture gadget number of a knob's dot.
constexpr int knobDotGadget(int gadget) { return 1000 + gadget; }

// Both dots take the current image 15 (a skin has replaced it).
void refreshKnobDots();

}  // namespace lv
