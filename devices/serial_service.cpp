// The serial service: the frame timer and the reconnect timer.
//
// Nothing runs while serial output is off. While it is on, exactly one of
// the two timers runs: the 24 ms frame timer while the port is open, the 2 s
// reconnect timer while the wanted port is closed (absent at start, or gone
// away). Opening is non-blocking, so an attempt never holds up the frames of
// the main thread.
#include <QPointer>
#include <QTimer>

#include "app/state.h"
#include "devices/serial.h"

namespace lv {

namespace {

constexpr int framePeriodMs = 24;
constexpr int reconnectPeriodMs = 2000;

// Main thread only; they go with their parent.
QPointer<QTimer> frameTimer;
QPointer<QTimer> reconnectTimer;
std::string seenPortName;

void run(QTimer* timer, bool on) {
    if (on && !timer->isActive()) timer->start();
    if (!on && timer->isActive()) timer->stop();
}

void updateTimers() {
    if (!frameTimer || !reconnectTimer) return;
    const bool enabled = serialEnabled.load() == 1;
    const bool open = serialOpen.load() == 1;
    run(frameTimer, enabled && open);
    run(reconnectTimer, enabled && !open && serialPortWanted());
}

void reconnect() {
    if (serialEnabled.load() == 1 && serialOpen.load() != 1 && serialPortWanted()) {
        openDataPort(serialWantedName());
    }
}

}  // namespace

void startSerialService(QObject* parent) {
    delete frameTimer;
    delete reconnectTimer;
    frameTimer = new QTimer(parent);
    frameTimer->setTimerType(Qt::PreciseTimer);
    frameTimer->setInterval(framePeriodMs);
    QObject::connect(frameTimer, &QTimer::timeout, [] { serialTick(); });
    reconnectTimer = new QTimer(parent);
    reconnectTimer->setInterval(reconnectPeriodMs);
    QObject::connect(reconnectTimer, &QTimer::timeout, [] { reconnect(); });
    seenPortName = portName.get();
    updateTimers();
}

void serialSettingsChanged() {
    const std::string name = portName.get();
    if (name != seenPortName) {
        seenPortName = name;
        if (serialPortWanted()) {
            openDataPort(name);  // reports back through serialPortChanged
            return;
        }
    }
    // Turned on with the port away: try at once rather than in 2 s.
    if (frameTimer && reconnectTimer && !reconnectTimer->isActive()) reconnect();
    updateTimers();
}

bool serialFramesRunning() { return frameTimer && frameTimer->isActive(); }

bool serialReconnecting() { return reconnectTimer && reconnectTimer->isActive(); }

void serialPortChanged() { updateTimers(); }

}  // namespace lv
