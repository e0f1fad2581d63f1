// Where the window's gadgets lie (window pixels), so that the painted panel
// and the overlay pictures meet them exactly.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace art::layout {

constexpr int width = 443, height = 420, topHeight = 195;

// Knobs 10 and 11 (88 x 88 at (18, 98) and (337, 98)): centre and the dot's
// travel. Angle a puts the dot in direction a - 45 degrees clockwise from +x;
// the usable angles run from 170 through the top to 100.
inline const QPointF knobLeft(62, 142), knobRight(381, 142);
constexpr double knobSweepStart = 125.0, knobSweep = 290.0;
constexpr double dotDistance = 28.28;

// Display gadget 13 (180 x 64 at (131, 42)); the level picture is 180 x 63.
inline const QRect indicator(131, 42, 180, 63);
inline const QRectF noticeStrip(126, 105, 190, 18);    // container 99
inline const QRectF displayGlass(126, 40, 190, 83);
inline const QRectF displayBezel(121, 35, 200, 92);
inline const QRectF remoteBay(323, 47, 19, 69);        // gadget 98, 17 x 67 at (324, 48)
inline const QPointF logoCentre(221.5, 17);

// Round buttons: the cap centre lies between the glow ring's and the lit
// picture's centres; `origin` is where the lit or pressed picture is drawn.
struct RoundButton {
    QPointF cap;
    double radius;
    char glyph;
    QPoint origin;
};
inline const RoundButton roundButtons[] = {
    {{63.5, 48}, 19.5, '|', {34, 20}},     // 5 (pause), image 10
    {{381.5, 48}, 19.5, 'O', {353, 20}},   // 6, image 11
    {{147, 163.5}, 19.5, 'g', {118, 138}}, // 8 (settings), image 13
    {{297.5, 163.5}, 19.5, 'b', {269, 139}}, // 9 (battery), image 14
    {{200.5, 163}, 17.5, '<', {175, 138}}, // 95, image 91
    {{243.5, 163}, 17.5, '>', {218, 138}}, // 96, image 92
    {{424, 19}, 11, 'v', {405, 0}},        // 12, images 9 and 1
};
inline const RoundButton resetButton{{319, 253}, 6.5, '.', {308, 241}};  // 97, image 90

// Extension panel.
constexpr int channelX0 = 35, channelPitch = 15, channelY = 210;  // 15 x 87 canvases
constexpr int grooveTop = 216, grooveBottom = 291;
constexpr int dbPlus24 = 223, db0 = 255, dbMinus24 = 287;   // handle centres
constexpr int paramX[2] = {133, 222};
constexpr int paramY0 = 300, paramPitch = 15, paramRows = 7;   // 87 x 15 canvases
constexpr int keyX = 331, keyY0 = 215, keyPitch = 15, keys = 5;  // 24 x 15 buttons
inline const QRectF channelBank(30, 198, 278, 100);
inline const QRectF paramBank(133, 298, 176, 109);
inline const QRectF keyBank(329, 212, 28, 81);

} // namespace art::layout
