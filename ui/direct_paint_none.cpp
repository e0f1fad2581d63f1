// No direct painting on this platform: every frame goes through the widget
// repaint.
#include "ui/direct_paint.h"

namespace lv {

const DirectPaintBackend directPaintBackend{
    [](QWindow*, const QImage&, const QRect&, const QPoint&) { return false; },
    [] {},
};

}  // namespace lv
