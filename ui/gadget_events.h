// Gadget events: how a control hands what happened to it to the main loop,
// which runs the command at its next turn (never inside the control's own
// mouse handling), in the order the events were posted.
#pragma once

namespace lv {

enum GadgetEventType : int {
    gadgetLeftClick = 0,   // sent when the left button goes down
    gadgetMouseEnter = 1,
    gadgetMouseLeave = 2,
    gadgetMouseMove = 3,
    gadgetMouseWheel = 4,
    knobChanged = 21024,
};

struct GadgetEvent {
    int gadget = 0;
    int type = gadgetLeftClick;
    int x = 0;              // pointer within the gadget (canvas events)
    int y = 0;
    int wheelNotches = 0;   // wheel distance / 120, truncated; > 0 away from the user
    bool leftOnly = false;  // exactly the left mouse button is down
};

// Queues the event for the main loop's handler.
void postGadgetEvent(const GadgetEvent& event);
void postGadgetEvent(int gadget, int type);

// The main loop's handler of gadget events; none until the window sets it.
using GadgetHandler = void (*)(const GadgetEvent& event);
void setGadgetHandler(GadgetHandler handler);

}  // namespace lv
