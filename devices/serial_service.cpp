// The serial service: the frame timer, gated on serialEnabled and the port.
#include <QPointer>
#include <QTimer>

#include "app/state.h"
#include "devices/serial.h"

namespace lv {

namespace {

constexpr int framePeriodMs = 24;

// Main thread only; they go with their parent.
QPointer<QTimer> frameTimer;

void run(QTimer* timer, bool on) {
    if (on && !timer->isActive()) timer->start();
    if (!on && timer->isActive()) timer->stop();
}

void updateTimers() {
    if (!frameTimer) return;
    const bool enabled = serialEnabled.load() == 1;
    const bool open = serialOpen.load() == 1;
    run(frameTimer, enabled && open);
}

}  // namespace

void startSerialService(QObject* parent) {
    delete frameTimer;
    frameTimer = new QTimer(parent);
    frameTimer->setTimerType(Qt::PreciseTimer);
    frameTimer->setInterval(framePeriodMs);
    QObject::connect(frameTimer, &QTimer::timeout, [] { serialTick(); });
    updateTimers();
}

void serialSettingsChanged() { updateTimers(); }

bool serialFramesRunning() { return frameTimer && frameTimer->isActive(); }

void serialPortChanged() { updateTimers(); }

}  // namespace lv
