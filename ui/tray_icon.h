// The tray icon (number 25): while the window is hidden in the tray, a small
// round picture of the 18 channels whose segments glow with the levels.
//
// Pictures: 1737 the 16 x 16 colour picture, 2737 its mask (opaque black),
// 3737 the icon picture made from the two. Main thread only.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <array>
#include <cstdint>

#include "app/state.h"

class QSystemTrayIcon;

namespace lv {

constexpr int trayIconSize = 16;
constexpr int trayColourPicture = 1737;
constexpr int trayMaskPicture = 2737;
constexpr int trayIconPicture = 3737;

// ---- the pixel map ------------------------------------------------------------
struct TrayPixel {
    uint8_t x = 0;
    uint8_t y = 0;
};
struct TrayPixelList {
    int count = 0;
    std::array<TrayPixel, 18> pixels{};   // the largest segment has 18
};
// For each channel (entry 0 = channel 1) the pixels of the 16 x 16 picture
// that show it, row by row from the top, left to right within a row. The
// channels run clockwise from the top, channel 1 just right of the top centre.
extern const std::array<TrayPixelList, channelCount> trayPixelLists;
// The ring around the centre and the centre itself.
extern const std::array<TrayPixel, 8> trayRingPixels;
extern const std::array<TrayPixel, 4> trayCentrePixels;
constexpr QRgb trayRingColour = 0xff808080;     // RGB(128, 128, 128)
constexpr QRgb trayCentreColour = 0xff404040;   // RGB(64, 64, 64)

// ---- pure drawing ---------------------------------------------------------------
// Draws the tray picture into picture (made 16 x 16 ARGB32 when it is not
// that already): opaque black, each channel's pixels in its colour scaled by
// its level (component x level div 255, levels taken within 0..255), the ring
// grey and the centre dark grey. levels: 18 entries.
void drawTrayPicture(QImage& picture, const int32_t* levels);

// Makes picture `icon` from the colour picture and the mask picture (the
// size of the colour picture; where the mask is not black the icon is
// transparent) and returns it as an icon; a null icon when the colour picture
// is missing.
QIcon composeIconImage(int icon, int colour, int mask);

// ---- the tray icon ----------------------------------------------------------------
// Start-up: creates pictures 1737 and 2737 (16 x 16, opaque black) and makes
// picture 3737 from them.
void createTrayImages();

// What a click on the tray icon does; set by the window.
struct TrayIconHandlers {
    void (*rightClick)(QPoint global) = nullptr;   // the menu, at the pointer
    void (*doubleClick)() = nullptr;               // back from the tray
};
extern TrayIconHandlers trayIconHandlers;

// Puts up tray icon 25 (no tooltip) showing the current channel picture.
// Does nothing when it is up already.
void showTrayIcon();
// Takes tray icon 25 down; safe from inside its own click handlers.
void removeTrayIcon();
// Tray icon 25, or null while the window is not in the tray.
QSystemTrayIcon* trayIcon();

// Redraws picture 1737 from indicatorLevels, makes icon 3737 and gives it to
// tray icon 25. Does nothing at all while there is no tray icon.
void drawTrayIcon();

}  // namespace lv
