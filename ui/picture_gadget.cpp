#include "ui/picture_gadget.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/gadget_events.h"
#include "ui/registry.h"

namespace lv {

PictureGadget::PictureGadget(QWidget* parent, int gadget, int x, int y, int width, int height, bool enabled)
    : QWidget(parent), gadget_(gadget) {
    setGeometry(x, y, width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    if (!enabled) setAttribute(Qt::WA_TransparentForMouseEvents);
    registerGadget(gadget, this);
}

void PictureGadget::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void PictureGadget::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, picture_);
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
