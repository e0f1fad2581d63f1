/*
 * Queues each event as a lambda on the application object, and the handler is read only when the
 * lambda runs, so an event that runs while no handler is set is dropped.
 */
#include "ui/gadget_events.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace lv {

namespace {
GadgetHandler handler = nullptr;   // main thread only
}

void postGadgetEvent(const GadgetEvent& event) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app, [event] {
            if (handler) handler(event);
        },
        Qt::QueuedConnection);
}

void postGadgetEvent(int gadget, int type) {
    GadgetEvent e;
    e.gadget = gadget;
    e.type = type;
    postGadgetEvent(e);
}

void setGadgetHandler(GadgetHandler h) { handler = h; }

}  // namespace lv
