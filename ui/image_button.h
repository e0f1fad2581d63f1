// ImageButton: the picture button of the panel. Its idle look is painted on
// the panel itself; the button only adds a picture on top while the pointer
// is over it (hover), while it is pressed, or while a toggle button is on.
// Buttons 12, 14..18 and 95..97 of the main window. Main thread only.
//
// The button takes the mouse over its own rectangle only; its pictures are
// drawn whole from its top-left corner on a face of their size that lets
// the mouse through (the ring of "<" and ">" is wider than the button).
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace lv {

constexpr int toggleButton = 1;   // flags bit 0: the button keeps an on/off state

class ImageButton : public QWidget {
public:
    ImageButton(QWidget* parent, int gadget, int x, int y, int width, int height, const QImage& normal,
                const QImage& hover, const QImage& pressed, int flags);
    ~ImageButton() override;

    int toggleState() const { return toggleState_; }
    // Stores the state; a toggle button then shows its pressed picture (1)
    // or its normal picture (0).
    void setToggleState(int state);
    bool isToggle() const { return (flags_ & toggleButton) != 0; }
    bool hovering() const { return hovering_ != 0; }

    // The picture on show now (null: the panel shows through).
    const QImage& picture() const { return shown_; }
    // Shows a picture until the button's own mouse handling changes it.
    void setPicture(const QImage& picture);
    // The widget the pictures are drawn on: at the button's top-left corner,
    // as large as the button and its largest picture.
    QWidget* face() const { return face_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pointerArrived();
    void leftDown();

    QImage normal_;
    QImage hover_;
    QImage pressed_;
    QImage shown_;
    QPointer<QWidget> face_;
    unsigned char hovering_ = 0;
    int gadget_;
    int flags_;
    unsigned char toggleState_ = 0;
};

// Makes a picture button registered under gadget, child of parent, at
// (x, y) in its parent. Null when it could not be made (no parent).
ImageButton* createImageButton(QWidget* parent, int gadget, int x, int y, int width, int height,
                               const QImage& normal, const QImage& hover, const QImage& pressed, int flags);

// The picture button registered under number, or null.
ImageButton* imageButton(int gadget);
// The toggle state of a button; 0 for a gadget that is no picture button.
int toggleState(int gadget);
// Stores the toggle state of a picture button (nothing for other gadgets).
void setToggleState(int gadget, int state);

// One picture button of the main window: where it sits and its pictures.
struct ImageButtonSpec {
    int gadget;
    int x, y, width, height;
    int hoverImage;
    int pressedImage;
    int flags;
};
constexpr ImageButtonSpec mainWindowButtons[] = {
    {12, 405, 0, 38, 38, 9, 1, 0},              // to the tray
    {14, 331, 215, 24, 15, 3, 4, 0},            // connection dialog
    {15, 331, 230, 24, 15, 3, 4, 0},            // effect file
    {16, 331, 245, 24, 15, 3, 4, 0},            // recording control
    {17, 331, 260, 24, 15, 7, 8, toggleButton}, // tooltips on or off
    {18, 331, 275, 24, 15, 5, 6, toggleButton}, // autostart on or off
    {95, 175, 138, 40, 51, 2, 91, 0},           // "<" previous mode or effect
    {96, 218, 138, 40, 51, 2, 92, 0},           // ">" next mode or effect
    {97, 308, 241, 22, 24, 90, 90, 0},          // all channel sliders to 32
};

// Creates every picture button of the main window (the table above, no
// normal pictures) as children of the main window.
void createImageButtons(QWidget* mainWindow);

}  // namespace lv
