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
    bool opaque_ = false;
};

// The picture gadget registered under number, or null.
PictureGadget* pictureGadget(int number);

}  // namespace lv
