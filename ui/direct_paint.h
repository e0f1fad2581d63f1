// Puts pictures straight onto the screen at a widget's place, past Qt's
// repaint and backing store, for the two parts of the window that change
// many times a second: the ticker strip and the level display. A repaint
// through the widget machinery costs a round trip to the X server, the
// panel under the widget and a flush for every frame; a direct put is a few
// requests sent with one write.
//
// The widget's own paintEvent must keep drawing the same picture (the caller
// keeps it current), since Qt still paints it whenever it has to: when the
// window is shown, resized, or uncovered (a window that was painted directly
// is repainted when it is exposed again, so the screen never shows an older
// frame from the backing store).
//
// Main thread only.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

class QWidget;
class QWindow;

namespace lv {

// Puts the parts of picture (in its own coordinates; all of it when empty)
// onto the screen with its top-left pixel at `at` in widget, clipped to
// what of the widget is visible (siblings and children on top of it keep
// their pixels). picture: RGB32. False when it cannot be done here (another
// platform than X, a window that is not shown or not exposed, scaled
// pixels, a visual that does not take 32-bit RGB): the caller then
// repaints the widget the usual way.
bool paintDirect(QWidget* widget, const QImage& picture, QPoint at, const QRegion& parts = {});

// While one is alive, what paintDirect puts is sent together when the last
// one ends (one write and one wake-up of the X server a frame).
class DirectPaintBatch {
public:
    DirectPaintBatch();
    ~DirectPaintBatch();
    DirectPaintBatch(const DirectPaintBatch&) = delete;
    DirectPaintBatch& operator=(const DirectPaintBatch&) = delete;
};

// The platform's part: put places the from rectangle of picture at to in
// the native window of window; flush sends what was put. One table per
// platform, chosen at build time.
struct DirectPaintBackend {
    bool (*put)(QWindow* window, const QImage& picture, const QRect& from, const QPoint& to);
    void (*flush)();
};
extern const DirectPaintBackend directPaintBackend;

}  // namespace lv
