// The splash: a soft-edged seasonal picture shown over the desktop for
// about three seconds while the program starts. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

class QImage;
class QWidget;

namespace lv {

// alphaScaleTable[a][b] = (a * b) >> 8 for a, b in 0..255; row and column
// 256 are 0. Scales a colour channel by an alpha.
using AlphaScaleTable = std::array<std::array<std::uint8_t, 257>, 257>;
extern const AlphaScaleTable alphaScaleTable;

// A picture with its colours multiplied by its alpha through
// alphaScaleTable: (r, g, b, a) becomes (a*r >> 8, a*g >> 8, a*b >> 8, a),
// as Format_ARGB32_Premultiplied. Null for a null picture.
QImage premultiply(const QImage& picture);

// The season of a month 1..12, numbered as splashBlob numbers its
// pictures: 0 winter (12, 1, 2), 1 spring (3..5), 2 summer (6..8),
// 3 autumn (9..11).
int splashSeason(int month);

constexpr int splashPumps = 300;   // event passes while the splash shows
constexpr int splashPauseMs = 10;  // pause after each pass

// Opens the splash of `season`: a frameless, always-on-top window with
// per-pixel alpha, the size of the picture (376 x 317), centred on the
// screen. The caller deletes it (closeSplash).
QWidget* openSplash(int season);
void closeSplash(QWidget* splash);

// Start-up's splash: the picture of today's season for `ms` (about 3 s, as
// long as the passes above take), then closed and gone, and `then` runs.
// Returns at once: the event loop goes on meanwhile, so nothing (the
// window's own start, its timers) waits for the splash.
void showSplash(std::function<void()> then, int ms = splashPumps * splashPauseMs);

}  // namespace lv
