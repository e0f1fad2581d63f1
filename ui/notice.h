// The notice area below the level display (container gadget 99, 190 x 18,
// black): a one-line ticker that scrolls a short text (device status, mode
// or effect name) from right to left, its ends fading into the background,
// and text gadget 91 over it, which shows a name still for a few seconds.
//
// The ticker runs on the main thread from one timer, driven by noticeParams:
// it waits, then steps the text, composing each frame from a snapshot of the
// area and the text into the area's pixels. Only the columns the text covers
// now or covered in the last frame change; on X they go straight to the
// screen, elsewhere the strip is repainted. There is at most one ticker.
// Callers stop it (stopNotice), change the record, repaint the area and start
// a new one (startNotice).
//
// Everything here is called on the main thread; noticeParams.pause may be
// set from anywhere.
#pragma once

#include <QFont>
#include <QImage>
#include <QRgb>
#include <QString>
#include <atomic>
#include <cstdint>
#include <string>

class QWidget;

namespace lv {

constexpr int noticeArea = 99;        // container gadget
constexpr int nameText = 91;          // text gadget inside it
constexpr int nameTimer = 100;        // ends a name display
constexpr int noticeAreaWidth = 190;
constexpr int noticeAreaHeight = 18;
constexpr QRgb noDeviceColour = 0xffff8000;    // RGB(255, 128, 0)
constexpr QRgb connectedColour = 0xff00ff40;   // RGB(0, 255, 64)
constexpr QRgb nameColour = 0xff00b4ff;        // RGB(0, 180, 255)
constexpr QRgb nameTextColour = 0xff00a0ff;    // RGB(0, 160, 255): gadget 91
constexpr int modeNameMs = 3000;               // a mode name stays this long
constexpr int effectNameMs = 1000;             // an effect name this long

// What the ticker shows and how. Written only while no ticker runs (pause
// excepted); startNotice takes a copy of the rest.
struct NoticeParams {
    QString text;                 // the text to scroll
    int x = 0;                    // the strip's left edge in the area
    int y = 0;                    // the strip's top in the area
    int width = 185;              // the strip's width
    QFont font;                   // font 2 once createNoticeGadgets has run
    QRgb colour = noDeviceColour;
    uint8_t alpha = 210;          // kept; the area is never made translucent
    uint32_t initialDelay = 0;    // ms before the first step; below 500 acts as 500
    std::atomic<uint8_t> pause{0};   // while not 0 nothing is drawn; the text moves on
    int stepInterval = 20;        // ms between steps (at least 1)
    int stepPixels = 1;           // pixels the text moves per step (at least 1)
};

// The window's pace: two pixels every 40 ms, the same 50 pixels a second as
// one pixel every 20 ms at half the repaints (the level display is shown
// with the same frames), which halves what the window and the X server cost.
constexpr int windowNoticeStepMs = 40;
constexpr int windowNoticeStepPixels = 2;
extern NoticeParams noticeParams;

// ---- pure parts: the stepping and the edge fade ------------------------------------
// The text is first drawn at x = width + 4 and moves one pixel left per step;
// after x = -textWidth - 7 it starts again at x = width.
inline int firstNoticeX(int width) { return width + 4; }
inline int nextNoticeX(int x, int width, int textWidth) {
    --x;
    return x == -textWidth - 8 ? width : x;
}
// Fade strength in percent of column `column` of a strip `width` wide:
// 4k for columns k = 0..24, 100 - 4k for columns width - 24 + k, 100 (left
// alone) everywhere else and for strips narrower than 50 pixels.
int noticeFadeStrength(int column, int width);
// Frame colour f over background colour b at strength c percent: f when
// c >= 100 or b equals f, otherwise b (100 - c) div 100 + f c div 100 per
// component. Opaque result.
QRgb blendNoticeColour(QRgb background, QRgb frame, int strength);
// One frame: the background strip, the text picture (premultiplied, drawn
// with its alpha) at (x, 0), the ends faded against the background. frame
// and background: RGB32 of the same size.
void composeNoticeFrame(QImage& frame, const QImage& background, const QImage& text, int x);
// The same for the columns from..to-1 only; the rest of frame is left as
// it is.
void composeNoticeFrame(QImage& frame, const QImage& background, const QImage& text, int x, int from, int to);
// The text as the ticker draws it: colour on transparent, the font's height,
// its left edge at 0. A null picture for an empty text.
QImage renderNoticeText(const QString& text, const QFont& font, QRgb colour);

// ---- the ticker -------------------------------------------------------------------
// Starts the ticker with a copy of noticeParams (a running one is stopped
// first). Without an application object nothing steps and the area stays
// as it is.
void startNotice();
// Called on the main thread after each step of the ticker, drawn or not
// (the window shows its level display with it); none by default.
extern void (*noticeFrameShown)();
// Stops the ticker at once: after it returns no frame of that run reaches
// the area. Does nothing when none runs.
void stopNotice();
bool noticeRunning();
// Called on the main thread each time the ticker's text has crossed the
// strip and starts again from the right (not while paused); none by default.
extern void (*noticePassEnded)();

// ---- the area -----------------------------------------------------------------------
// Creates container 99 at (126, 105), 190 x 18, black, on parent, with text
// gadget 91 in it (0, 0, 195 x 18, centred, font 2, RGB(0, 160, 255) on black,
// hidden) and timer 100; sets noticeParams.font to font 2.
void createNoticeGadgets(QWidget* parent);
// Repaints the area; erasing makes it clean black first.
void repaintNoticeArea(bool erase);
// A copy of the area's pixels as the ticker left them (190 x 18, RGB32).
QImage noticeAreaPixels();
// Replaces the ticker's text: hides gadget 91, stops the ticker, erases the
// area, puts text and colour into noticeParams and starts the ticker.
void replaceNotice(const QString& text, QRgb colour);

// The same for the engine's notice hook (UTF-8 text, colour 0xRRGGBB).
void replaceNoticeUtf8(const std::string& text, uint32_t rgb);

// ---- the name display ------------------------------------------------------------------
// Shows a mode or effect name still: stops the ticker, puts the name and
// colour into noticeParams, repaints the area without erasing, shows gadget
// 91 with the name and starts timer 100 with delayMs (a running one starts
// over).
void showName(const QString& text, QRgb colour = nameColour, int delayMs = modeNameMs);
// The same for the engine's name hook (UTF-8 text, colour 0xRRGGBB).
void showNameUtf8(const std::string& text, uint32_t rgb, int delayMs);
// Timer 100: ends the name display and scrolls the name: stops the timer,
// hides gadget 91, stops the ticker, erases the area, starts the ticker;
// unless noticeAfterName puts a notice of its own up (returns true).
void endNameDisplay();
extern bool (*noticeAfterName)();
// Whether a name is shown still (timer 100 runs).
bool nameShown();

}  // namespace lv
