// A plain picture control: shows one picture at its top-left corner, or
// nothing (the panel shows through). Used for the round buttons, the glow
// areas, the display and the remote-control picture.
#pragma once

#include <QImage>
#include <QWidget>

namespace lv {

class PictureGadget : public QWidget {
public:
    // A left click posts gadgetLeftClick for the gadget unless the control
    // is disabled (a glow area), which never takes the mouse.
    PictureGadget(QWidget* parent, int gadget, int x, int y, int width, int height, bool enabled = true);
    void setPicture(const QImage& picture);   // a null picture clears it
    void clearPicture() { setPicture(QImage()); }
    // The same for a picture that changes many times a second: an opaque
    // (RGB32) one goes straight to the screen where it can, and of it only
    // what changed since the last picture shown (all of it after any other
    // way of showing).
    void showPicture(const QImage& picture, const QRegion& changed);
    // Lets go of the picture without repainting, so that its owner can draw
    // into it without a copy; showPicture follows.
    void releasePicture() {
        picture_ = QImage();
        shown_ = QImage();
    }
    const QImage& picture() const { return picture_; }
    // Paints the panel under it itself, then the picture, so that a repaint
    // (the level display, many times a second) need not repaint the window
    // behind it. Only for a gadget with nothing but the panel beneath.
    void setOpaqueOverPanel();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int gadget_;
    QImage picture_;
    QImage shown_;   // picture_ as it is drawn
    bool onScreen_ = false;   // the screen shows the last picture, put there straight
    bool opaque_ = false;
};

// The picture gadget registered under number, or null.
PictureGadget* pictureGadget(int number);

}  // namespace lv
