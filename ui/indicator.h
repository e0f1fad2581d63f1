// The level display in the middle of the panel (gadget 13): 18 coloured bars,
// each lit from the bottom up to its channel's level, drawn over one of the
// bar pictures 86, 87 or 88; with an on/off light device attached a grey line
// marks the level at which that device switches a channel on.
//
// Main thread only. The engine's producers (analysis, effect player) never
// call in here directly: the window's hook keeps the latest set and calls
// refreshIndicator once per screen frame on the main thread.
#pragma once

#include <QImage>
#include <QRegion>
#include <cstdint>

#include "app/state.h"

class QWidget;

namespace lv {

constexpr int indicatorWidth = 180;    // picture 220
constexpr int indicatorHeight = 63;
constexpr int indicatorGadget = 13;
constexpr int indicatorPicture = 220;
constexpr QRgb thresholdLineColour = 0xff505050;   // RGB(80, 80, 80)

// The levels last shown (entries 0..17; 18 stays 0). The tray icon is drawn
// from them.
extern ChannelLevels indicatorLevels;

// ---- pure parts -------------------------------------------------------------
// Bar picture behind the display: 87 in mode 2, 88 in mode 3, 86 otherwise;
// always 86 while the background light or the effects play.
int indicatorBackground(int mode, int backgroundOn, int effectsOn);
// Rows 0 .. n-1 of a bar are black, n = 64 - level div 4, kept within the
// picture's 63 rows.
int blackRows(int level);
// Row of the on/off threshold line: round(61 - threshold / 4.1), halves to
// even. May lie outside the picture (then no line is drawn).
int thresholdLineY(int threshold);
// Draws the display into picture (made 180 x 63, RGB32, when it is not that
// already; otherwise its pixels are reused). levels: 18 entries.
void drawIndicator(QImage& picture, const int32_t* levels, int mode, int backgroundOn, int effectsOn,
                   int onOffPresent, int threshold);
// Brings a picture drawIndicator drew for the levels `was` to what it draws
// for `levels` with everything else the same, touching only the rows
// between each bar's old and new top (and the threshold line). Returns
// those rows, one rectangle a bar.
QRegion redrawIndicatorBars(QImage& picture, const int32_t* was, const int32_t* levels, int mode, int backgroundOn,
                            int effectsOn, int onOffPresent, int threshold);

// ---- the gadget ---------------------------------------------------------------
// Creates the display, picture gadget 13 at (131, 42), 180 x 64, on parent.
void createIndicatorGadget(QWidget* parent);
// Draws the display from levels (at least 18 entries) and the shared state
// (currentMode, backgroundActive, effectsActive, onOffDevicePresent,
// onOffThreshold), registers it as picture 220, shows it in gadget 13, keeps
// the levels in indicatorLevels and, while appRunning is 1, redraws the tray
// icon. Reuses one picture: nothing is allocated per call. A call that
// would show exactly what is shown (same levels and state, same bar
// picture) draws and repaints nothing.
void refreshIndicator(const int32_t* levels);

}  // namespace lv
