#include "ui/direct_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace lv {

namespace {

// Widgets painted directly since Qt last painted them: the backing store
// holds an older picture of them, so they are repainted when their window
// is exposed, before Qt puts the backing store on the screen.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(QWindow* window) : QObject(window) { window->installEventFilter(this); }
    void add(QWidget* widget) {
        for (const auto& w : widgets_)
            if (w == widget) return;
        widgets_.emplace_back(widget);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose)
            for (const auto& w : widgets_)
                if (w) w->update();
        return false;
    }

private:
    std::vector<QPointer<QWidget>> widgets_;
};

void watchExposure(QWindow* window, QWidget* widget) {
    static QPointer<ExposeWatch> last;
    if (!last || last->parent() != window) {
        last = window->findChild<ExposeWatch*>(QString(), Qt::FindDirectChildrenOnly);
        if (!last) last = new ExposeWatch(window);
    }
    last->add(widget);
}

// Where a widget shows, as Qt works it out: visibleRegion walks every
// sibling above the widget and above each of its parents (the panel has
// more than a hundred gadgets), twice a frame. It is kept until anything in
// the application moves, resizes, shows, hides, restacks, changes parent or
// palette; such events reach this filter before anyone can paint again.
// (No widget here has a mask, which changes without an event.)
class LayoutWatch : public QObject {
public:
    LayoutWatch() { QCoreApplication::instance()->installEventFilter(this); }
    unsigned generation = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::WindowStateChange:
            ++generation;
            break;
        default:
            break;
        }
        return false;
    }
};

struct KnownRegion {
    QPointer<QWidget> widget;
    unsigned generation = 0;
    QRegion region;
};

QRegion visibleRegion(QWidget* widget) {
    static QPointer<LayoutWatch> watch;
    static KnownRegion known[2];   // the ticker strip and the level display
    static int next = 0;
    if (!watch) {
        watch = new LayoutWatch;
        watch->setParent(QCoreApplication::instance());
        for (KnownRegion& k : known) k = {};
    }
    KnownRegion* slot = nullptr;
    for (KnownRegion& k : known)
        if (k.widget == widget) slot = &k;
    if (slot && slot->generation == watch->generation) return slot->region;
    if (!slot) {
        slot = &known[next];
        next = (next + 1) % 2;
    }
    *slot = {widget, watch->generation, widget->visibleRegion()};
    return slot->region;
}

int batches = 0;
bool flushDue = false;

}  // namespace

DirectPaintBatch::DirectPaintBatch() { ++batches; }

DirectPaintBatch::~DirectPaintBatch() {
    if (--batches == 0 && flushDue) {
        flushDue = false;
        directPaintBackend.flush();
    }
}

bool paintDirect(QWidget* widget, const QImage& picture, QPoint at, const QRegion& parts) {
    if (!widget || !widget->isVisible() || !widget->updatesEnabled() || picture.isNull()) return false;
    if (picture.format() != QImage::Format_RGB32) return false;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    if (!window || !window->isExposed() || window->devicePixelRatio() != 1.0) return false;
    const QRegion wanted = (parts.isEmpty() ? QRegion(picture.rect()) : parts & picture.rect()).translated(at);
    const QRegion region = visibleRegion(widget) & wanted;
    watchExposure(window, widget);
    bool done = true;
    for (const QRect& part : region)
        if (!directPaintBackend.put(window, picture, part.translated(-at), widget->mapTo(top, part.topLeft()))) {
            done = false;
            break;
        }
    if (batches > 0)
        flushDue = true;
    else
        directPaintBackend.flush();
    return done;
}

}  // namespace lv
