/*
 * Draws a slowly pulsing glow ring around one knob until that knob's angle differs from its angle
 * when the ring was made, then removes the ring and calls the given callback once. beckonKnob
 * places a BeckonRing beside the knob's widget, 9 px larger on each side. It keeps the ring in a
 * guarded pointer that stopBeckoning and beckonRing share. Every 50 ms the ring either ends itself
 * or repaints at the brightness beckonStrength gives for the time since it began.
 */
#include "ui/knob_beckon.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "ui/knob.h"
#include "ui/registry.h"

namespace lv {

namespace {

constexpr int ringMargin = 9;   // the ring's room outside the knob's area
constexpr int stepMs = 50;      // 20 pictures a second: smooth enough for a slow breath

class BeckonRing : public QWidget {
public:
    // The knob's angle is taken once here, and every tick compares against it, so any later change
    // of angle ends the ring.
    BeckonRing(QWidget* parent, int gadget, void (*turned)()) : QWidget(parent), gadget_(gadget), turned_(turned) {
        setObjectName(QStringLiteral("knobBeckon"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        startAngle_ = knobAngle(gadget);
        clock_.start();
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { tick(); });
        timer->start(stepMs);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double strength = beckonStrength(clock_.elapsed());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, height() / 2.0);
        // The widget is the knob's area plus 9 px on every side. For a 40 px knob that gives a 58
        // px widget and a radius of 29 - 9 + 3 = 23, 3 px outside the knob's edge.
        const double radius = width() / 2.0 - ringMargin + 3;
        // A warm glow: wide faint strokes under a narrow bright one.
        const struct {
            double width;
            int alpha;
        } strokes[] = {{9, 40}, {5, 80}, {2.2, 230}};
        for (const auto& s : strokes) {
            // Each stroke's alpha is scaled by the strength. At the faintest point (0.25) the
            // bright stroke's 230 becomes 57.
            QPen pen(QColor(255, 186, 64, static_cast<int>(s.alpha * strength)), s.width);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centre, radius, radius);
        }
    }

private:
    void tick() {
        if (knobAngle(gadget_) != startAngle_) {
            // The callback is read into a local and runs only after the ring is hidden and queued
            // for deletion, so turned() may start or stop another ring.
            void (*turned)() = turned_;
            deleteLater();
            hide();
            if (turned) turned();
            return;
        }
        update();
    }

    int gadget_;
    void (*turned_)();
    float startAngle_ = 0;
    QElapsedTimer clock_;
};

// A QPointer becomes null once the deferred deletion runs, which is how beckonRing reports no
// ring.
QPointer<BeckonRing> ring;

}  // namespace

// At ms 0 the phase is 0 and cos gives 1, so the strength is 0.25. At 800 ms the phase is 0.5 and
// cos gives -1, so the strength is 1.
double beckonStrength(long long ms) {
    const double phase = static_cast<double>(ms % beckonPeriodMs) / beckonPeriodMs;
    return 0.25 + 0.75 * (0.5 - 0.5 * std::cos(2 * M_PI * phase));
}

void beckonKnob(int gadget, void (*turned)()) {
    stopBeckoning();
    QWidget* area = lv::gadget(gadget);
    // Any old ring is already gone at this point, so a missing or parentless gadget leaves no ring
    // at all.
    if (!area || !area->parentWidget()) return;
    ring = new BeckonRing(area->parentWidget(), gadget, turned);
    ring->setGeometry(area->geometry().adjusted(-ringMargin, -ringMargin, ringMargin, ringMargin));
    ring->show();
    ring->raise();
}

void stopBeckoning() {
    if (ring) {
        ring->hide();
        ring->deleteLater();
    }
    ring = nullptr;
}

QWidget* beckonRing() { return ring.data(); }

}  // namespace lv
