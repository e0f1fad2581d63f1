#include "ui/main_window.h"

#include <QApplication>
#include <algorithm>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "ui/registry.h"

namespace lv {

MainWindowHandlers mainWindowHandlers;

namespace {

class MainWindow : public QWidget {
public:
    MainWindow() {
        setWindowTitle("Lumivexor");
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_DeleteOnClose, false);
        setFixedWidth(mainWindowWidth);
        // The panel covers every pixel: nothing needs clearing first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        qApp->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.drawImage(event->rect(), screenPanel(), event->rect());
    }

    // Mouse events of the window and of every control on it pass here
    // first, as the panel's own mouse handling sees them all.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every event of the application passes here (timers, sockets, the
        // repaints): only mouse moves and releases are looked at further.
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != this) return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* m = static_cast<QMouseEvent*>(event);
            if (dragging_) {
                move(m->globalPosition().toPoint() - dragOffset_);
                return true;
            }
            if (pressed_ && (m->buttons() & Qt::LeftButton) &&
                dragStarts(pressAt_, m->globalPosition().toPoint(), QApplication::startDragDistance())) {
                pressed_ = false;
                startMove(m->globalPosition().toPoint());
                return true;
            }
            if (auto f = mainWindowHandlers.mouseMove) f(m->globalPosition().toPoint());
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                pressed_ = false;
                if (dragging_) {
                    dragging_ = false;
                    return true;
                }
                if (auto f = mainWindowHandlers.leftUp) f(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            }
            break;
        default:
            break;
        }
        return false;
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QPoint global = event->globalPosition().toPoint();
        if (event->button() == Qt::RightButton) {
            if (auto f = mainWindowHandlers.rightClick) f(global);
            return;
        }
        if (event->button() != Qt::LeftButton) return;
        if (auto f = mainWindowHandlers.leftDown) f(global);
        // Dragged by any free spot, but only once the pointer has gone the
        // drag distance with the button held: a tap leaves the window where
        // it is.
        pressed_ = true;
        pressAt_ = global;
        dragOffset_ = global - pos();
    }

    // The window manager moves the window where it can, otherwise we follow
    // the pointer ourselves (from where it was pressed).
    void startMove(QPoint global) {
        QWindow* handle = windowHandle();
        if (handle && handle->startSystemMove()) return;
        dragging_ = true;
        move(global - dragOffset_);
    }

    void wheelEvent(QWheelEvent* event) override {
        if (auto f = mainWindowHandlers.wheel) f(event->globalPosition().toPoint(), event->angleDelta().y() / 120);
    }

    void closeEvent(QCloseEvent* event) override {
        event->ignore();   // the exit path ends the process itself
        if (auto f = mainWindowHandlers.close) f();
    }

    void moveEvent(QMoveEvent*) override {
        if (isMinimized() || !isVisible()) return;
        if (auto f = mainWindowHandlers.moved) f();
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && isActiveWindow())
            if (auto f = mainWindowHandlers.activated) f();
        QWidget::changeEvent(event);
    }

private:
    bool pressed_ = false;   // left button down on the panel, no move yet
    QPoint pressAt_;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace

bool dragStarts(QPoint pressedAt, QPoint now, int distance) {
    return (now - pressedAt).manhattanLength() >= std::max(1, distance);
}

const QImage& screenPanel() {
    static qint64 key = 0;
    static QImage converted;
    const QImage& panel = image(80);
    if (panel.cacheKey() != key || converted.isNull()) {
        key = panel.cacheKey();
        converted = panel.convertToFormat(QImage::Format_RGB32);
    }
    return converted;
}

QWidget* createMainWindow(int x, int y, int height) {
    auto* w = new MainWindow;
    w->setGeometry(x, y, mainWindowWidth, height);
    registerWindow(0, w);
    return w;
}

void trackMouseEverywhere(QWidget* window) {
    window->setMouseTracking(true);
    for (QWidget* child : window->findChildren<QWidget*>()) child->setMouseTracking(true);
}

void setMainWindowHeight(int height) {
    if (QWidget* w = window(0)) w->setFixedHeight(height);
}

}  // namespace lv
