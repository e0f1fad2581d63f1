// Drawing helpers and picture makers of the artwork generator.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace art {

// ---- effects (fx.cpp) ----

// A transparent premultiplied ARGB picture.
QImage blank(int w, int h);
// Gaussian-like blur (three box passes) of a premultiplied picture, in place.
void blur(QImage& img, double radius);
// Neon look: a wide soft halo, a tight halo and a bright core of `shape`.
void glow(QImage& img, const QPainterPath& shape, QColor colour,
          double haloRadius, double haloStrength = 1.0);
// `shape` filled with a vertical gradient plus a soft drop shadow.
void softShadow(QImage& img, const QPainterPath& shape, double radius,
                QPointF offset, int alpha);
// Repeatable pseudo-random numbers (the same on every machine).
struct Rng {
    uint32_t s;
    uint32_t next();
    double unit();                     // [0, 1)
    double range(double lo, double hi);
};
// Brushed-metal grain: values around 0 (about -1..1), streaked along x.
std::vector<float> brushedGrain(int w, int h, uint32_t seed, int streak);
QColor mix(QColor a, QColor b, double t);
QColor lighter(QColor c, double t);     // towards white
QColor darker(QColor c, double t);      // towards black

// ---- fonts (fx.cpp) ----

bool loadFonts(const QString& fontFolder);
QFont sonyFont(double pixelSize, bool bold = false);
QFont synthFont(double pixelSize, bool bold = false);
// Outline of `text`, centred on `centre`.
QPainterPath textPath(const QString& text, const QFont& font, QPointF centre);

// ---- pictures ----

struct Palette {
    QColor plate, plateLow;       // top plate, from top to bottom
    QColor ext, extLow;           // extension plate
    double grain;                 // strength of the brushing, 0..1
    QColor engrave;               // printed scales and marks
    QColor accent;                // logo bar and value arcs
    QColor keyFace;               // round and small buttons
    QColor bezel;                 // display frame metal
    QColor knob;                  // knob caps
};
Palette paletteBuiltIn();
Palette paletteCobalt();
Palette paletteSilver();

QImage panel(const Palette& pal);                       // panel.cpp, panel_ext.cpp
void paintExtension(QImage& img, const Palette& pal);   // panel_ext.cpp
// Panel parts shared by both plates (panel.cpp).
void fillPlate(QImage& img, QRect r, QColor top, QColor bottom, double grain, uint32_t seed);
void bevelRect(QPainter& p, QRectF r, QColor light, QColor dark);
void screw(QImage& img, QPointF centre, const Palette& pal);
void engraveText(QPainter& p, const QPainterPath& path, QColor colour);
void roundButton(QImage& img, QPointF centre, double capRadius, const QPainterPath& symbol,
                 const Palette& pal);
// The symbol of a round or small button, sized for a cap of `size` radius:
// | (pause), O (power), g (settings cog), b (battery), <, >, v (down arrow),
// . (dot), R (ring); on the small keys (size 7.5) p (port plug), f (effect
// file), m (mixer), t (tips bubble), a (autostart).
QPainterPath buttonGlyph(char kind, QPointF centre, double size);

QImage buttonPicture(int number);     // buttons.cpp: 1..14, 90, 91, 92
QImage knobDot(QColor core, QColor halo);            // buttons.cpp
QImage sliderPicture(int number);     // sliders.cpp: 20..71
QImage displayPicture(int number);    // display.cpp: 86, 87, 88
QImage remotePicture();               // display.cpp: 89
QImage menuIcon(int number, int size);   // icons.cpp: 73..83
QByteArray icoFile(const std::vector<QImage>& sizes);  // icons.cpp
QImage splash(int season);            // splash.cpp: 0 winter .. 3 autumn
QImage appIcon(int size);             // app_icon.cpp: the application icon, size x size

// about_video.cpp: the frames of the About video, 320 x 240 at 25 per
// second, handed one by one to `frame` (number from 0, picture).
constexpr int aboutVideoFrameCount = 350;
void aboutVideoFrames(const QImage& dressedPanel, const QImage& barePanel,
                      const std::function<void(int, const QImage&)>& frame);

// Channel colours of the light device, red .. magenta.
QColor channelColour(int k);

// preview.cpp: the panel with its gadgets' pictures as a user sees them.
// Without `labels` the panel shows only its symbols (the About video, which
// suits every language so).
QImage preview(const QImage& panelPicture, const QImage& pointer,
               QColor labelColour, int variant, bool labels = true);

} // namespace art
