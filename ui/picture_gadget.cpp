/*
 * Implements PictureGadget, a child widget at a fixed rectangle that registers itself under its
 * gadget number and shows one picture, either through Qt repaints or, in showPicture, straight to
 * the screen through paintDirect. onScreen_ ties the two paths together: setPicture clears it so
 * that the next direct put covers the whole picture, and a successful direct put sets it so that
 * later puts cover only the changed region.
 */
#include "ui/picture_gadget.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/direct_paint.h"
#include "ui/gadget_events.h"
#include "ui/main_window.h"
#include "ui/registry.h"

namespace lv {

PictureGadget::PictureGadget(QWidget* parent, int gadget, int x, int y, int width, int height, bool enabled)
    : QWidget(parent), gadget_(gadget) {
    setGeometry(x, y, width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    // A disabled gadget lets every mouse event through to the window beneath, so mousePressEvent
    // never runs for it and it posts no click.
    if (!enabled) setAttribute(Qt::WA_TransparentForMouseEvents);
    registerGadget(gadget, this);
}

void PictureGadget::setPicture(const QImage& picture) {
    picture_ = picture;
    onScreen_ = false;   // the next direct put is a whole one
    // Drawn premultiplied, as the screen takes it; an opaque picture as it is.
    shown_ = picture.format() == QImage::Format_ARGB32 ? picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                        : picture;
    update();
}

void PictureGadget::showPicture(const QImage& picture, const QRegion& changed) {
    // Nothing is put when the last picture is already on screen and nothing changed; a picture
    // that is not RGB32, or a direct put that fails, falls back to setPicture and an ordinary
    // repaint.
    const bool same = onScreen_ && changed.isEmpty();
    if (!same && (picture.format() != QImage::Format_RGB32 ||
                  !paintDirect(this, picture, QPoint(0, 0), onScreen_ ? changed : QRegion(picture.rect())))) {
        setPicture(picture);
        return;
    }
    picture_ = picture;
    shown_ = picture;
    onScreen_ = true;
}

void PictureGadget::setOpaqueOverPanel() {
    opaque_ = true;
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureGadget::paintEvent(QPaintEvent*) {
    if (shown_.isNull() && !opaque_) return;
    QPainter p(this);
    // The panel is cut out with geometry(), the gadget's rectangle in its parent's coordinates, as
    // the source rectangle.
    if (opaque_) p.drawImage(QPoint(0, 0), screenPanel(), geometry());
    if (!shown_.isNull()) p.drawImage(0, 0, shown_);
}

void PictureGadget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        postGadgetEvent(gadget_, gadgetLeftClick);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

PictureGadget* pictureGadget(int number) { return dynamic_cast<PictureGadget*>(gadget(number)); }

}  // namespace lv
