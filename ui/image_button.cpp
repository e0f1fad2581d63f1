/*
 * Implements the panel's picture buttons. Each ImageButton is an unpainted widget that takes the
 * mouse over its own rectangle, paired with a ButtonFace sibling at the same top-left corner that
 * paints the current picture and lets the mouse through. Enter, move, press and release events
 * switch between the normal, hover and pressed pictures through setPicture, which repaints the
 * face only when the picture really changes. A left press also flips a toggle button and posts
 * gadgetLeftClick. The free functions find buttons by gadget number through the registry.
 */
#include "ui/image_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/gadget_events.h"
#include "ui/registry.h"

namespace lv {

namespace {

// Draws the owner's picture; never takes the mouse.
class ButtonFace : public QWidget {
public:
    // The face is a child of the button's parent, not of the button, so it can reach past the
    // button's rectangle; being transparent for the mouse, clicks on that overhang go to whatever
    // lies beneath.
    ButtonFace(QWidget* parent, const ImageButton* owner) : QWidget(parent), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage& picture = owner_->picture();
        if (picture.isNull()) return;
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }

private:
    const ImageButton* owner_;
};

// The larger of own and the chosen side of the three pictures; e.g. width 40 with pictures 0
// (null), 44 and 48 wide gives 48.
int largest(int own, const QImage& a, const QImage& b, const QImage& c, int (QImage::*side)() const) {
    return std::max({own, (a.*side)(), (b.*side)(), (c.*side)()});
}

}  // namespace

ImageButton::ImageButton(QWidget* parent, int gadget, int x, int y, int width, int height, const QImage& normal,
                         const QImage& hover, const QImage& pressed, int flags)
    : QWidget(parent), normal_(normal), hover_(hover), pressed_(pressed), shown_(normal), gadget_(gadget),
      flags_(flags) {
    setGeometry(x, y, width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    // The face is not owned by the button, so the destructor deletes it; face_ is a QPointer, so
    // it turns null if the parent destroys the face first, and the checks below then skip it.
    face_ = new ButtonFace(parent, this);
    face_->setGeometry(x, y, largest(width, normal, hover, pressed, &QImage::width),
                       largest(height, normal, hover, pressed, &QImage::height));
    registerGadget(gadget, this);
}

ImageButton::~ImageButton() { delete face_.data(); }

void ImageButton::moveEvent(QMoveEvent* event) {
    // Button and face share a parent, so pos() is the face's place too.
    if (face_) face_->move(pos());
    QWidget::moveEvent(event);
}

// The face follows when someone shows or hides the button itself.
void ImageButton::showEvent(QShowEvent* event) {
    if (face_ && face_->isHidden()) face_->show();
    QWidget::showEvent(event);
}

void ImageButton::hideEvent(QHideEvent* event) {
    // isHidden() is true only for an explicit hide, so a hide caused by an ancestor leaves the
    // face alone.
    if (face_ && isHidden()) face_->hide();
    QWidget::hideEvent(event);
}

void ImageButton::setToggleState(int state) {
    toggleState_ = state ? 1 : 0;
    if (isToggle()) setPicture(toggleState_ ? pressed_ : normal_);
}

void ImageButton::setPicture(const QImage& picture) {
    if (picture.cacheKey() == shown_.cacheKey()) return;   // the same picture (or none again)
    shown_ = picture;
    if (face_) face_->update();
}

// The pointer is over the button (it came in, moved, or let go of a button).
void ImageButton::pointerArrived() {
    if (hovering_) return;
    hovering_ = 1;
    // A toggle button that is on keeps its pressed picture while the pointer is over it.
    if (!(isToggle() && toggleState_)) setPicture(hover_);
}

void ImageButton::leaveEvent(QEvent* event) {
    hovering_ = 0;
    if (!(isToggle() && toggleState_)) setPicture(normal_);
    QWidget::leaveEvent(event);
}

void ImageButton::enterEvent(QEnterEvent* event) {
    pointerArrived();
    QWidget::enterEvent(event);
}

void ImageButton::mouseMoveEvent(QMouseEvent* event) {
    // While a button is held Qt keeps sending moves here even outside; the
    // pointer has left all the same.
    if (rect().contains(event->position().toPoint())) {
        pointerArrived();
    } else if (hovering_) {
        leaveEvent(event);
    }
    QWidget::mouseMoveEvent(event);
}

void ImageButton::leftDown() {
    if (isToggle()) {
        toggleState_ = toggleState_ ? 0 : 1;
        // Switching off shows hover rather than normal because the pointer is still over the
        // button.
        setPicture(toggleState_ ? pressed_ : hover_);
    } else {
        setPicture(pressed_);
    }
    // The main loop reads toggleState after the flip.
    postGadgetEvent(gadget_, gadgetLeftClick);
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Marked as hovering so that a later leave, or a release outside, brings back the normal
    // picture.
    hovering_ = 1;
    leftDown();
    event->accept();
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click is a click of its own.
    mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The click was already posted on the press; releasing outside only restores the idle picture.
    if (!rect().contains(event->position().toPoint())) {
        if (hovering_) leaveEvent(event);
        return;
    }
    pointerArrived();
    // A plain button goes from pressed back to hover; a toggle keeps the picture of its state.
    if (!isToggle()) setPicture(hover_);
    event->accept();
}

ImageButton* createImageButton(QWidget* parent, int gadget, int x, int y, int width, int height,
                               const QImage& normal, const QImage& hover, const QImage& pressed, int flags) {
    if (!parent) return nullptr;
    return new ImageButton(parent, gadget, x, y, width, height, normal, hover, pressed, flags);
}

// Null both for an unknown number and for a gadget of another widget type.
ImageButton* imageButton(int gadgetNumber) { return dynamic_cast<ImageButton*>(gadget(gadgetNumber)); }

int toggleState(int gadgetNumber) {
    const ImageButton* b = imageButton(gadgetNumber);
    return b ? b->toggleState() : 0;
}

void setToggleState(int gadgetNumber, int state) {
    if (ImageButton* b = imageButton(gadgetNumber)) b->setToggleState(state);
}

void createImageButtons(QWidget* mainWindow) {
    // The normal picture passed is null, so shown_ starts null and paintEvent draws nothing until
    // hover or press.
    for (const ImageButtonSpec& s : mainWindowButtons)
        createImageButton(mainWindow, s.gadget, s.x, s.y, s.width, s.height, QImage(), image(s.hoverImage),
                          image(s.pressedImage), s.flags);
}

}  // namespace lv
