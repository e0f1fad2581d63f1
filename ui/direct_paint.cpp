#include "ui/direct_paint.h"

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
    auto* watch = window->findChild<ExposeWatch*>(QString(), Qt::FindDirectChildrenOnly);
    if (!watch) watch = new ExposeWatch(window);
    watch->add(widget);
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
    const QRegion region = widget->visibleRegion() & wanted;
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
