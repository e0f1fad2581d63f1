// The main window (window 0): frameless, 443 wide, 195 or 420 high, its
// face the current panel picture (image 80). It routes what reaches it to
// handlers the rest of the interface sets: every mouse move, press and
// release anywhere in the window (the panel's own mouse handling), right
// clicks, the wheel, closing, moving and activation.
#pragma once

#include <QImage>
#include <QPoint>

class QWidget;

namespace lv {

constexpr int mainWindowWidth = 443;
constexpr int shortHeight = 195;   // the top panel
constexpr int tallHeight = 420;    // with the extension panel

struct MainWindowHandlers {
    // Mouse anywhere in the window (global pointer position).
    void (*mouseMove)(QPoint global) = nullptr;
    void (*leftUp)(QPoint global) = nullptr;
    // A left press on a free spot of the panel; the window is dragged once
    // the pointer has gone the drag distance with the button held.
    void (*leftDown)(QPoint global) = nullptr;
    void (*rightClick)(QPoint global) = nullptr;
    // A wheel turn that reached the window itself (not a slider).
    void (*wheel)(QPoint global, int notches) = nullptr;
    void (*close)() = nullptr;       // the close event: the exit path
    void (*moved)() = nullptr;       // the window moved (not while minimised)
    void (*activated)() = nullptr;   // the window became active
};
extern MainWindowHandlers mainWindowHandlers;

// Creates the main window hidden at (x, y), height `height`, registered as
// window 0. Widgets made with it as parent are its gadgets.
QWidget* createMainWindow(int x, int y, int height);

// After all gadgets exist: every widget of the window reports mouse moves
// without a button held, so the panel's glow follows the pointer.
void trackMouseEverywhere(QWidget* window);

// The current panel (image 80) in the screen's own pixel format, converted
// once per new panel rather than on every repaint of a control over it.
const QImage& screenPanel();

// Whether a press at pressedAt followed by the pointer at now (button still
// held) starts moving the window: once it went the drag distance.
bool dragStarts(QPoint pressedAt, QPoint now, int distance);

// Sets the window's height, keeping its position and width.
void setMainWindowHeight(int height);

}  // namespace lv
