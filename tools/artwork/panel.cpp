// The panel picture (443 x 420): the top plate with knobs, round buttons and
// the display; the extension plate is in panel_ext.cpp. The places of all
// parts follow the window's gadget layout; see layout.h.
#include "art.h"
#include "layout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace art {

// The values fill Palette in its declaration order; the single fraction among the colours is the
// plate's grain strength, which fillPlate multiplies by 16 (0.55 here gives ±8.8 levels of brushed
// texture).
Palette paletteBuiltIn()
{
    return {{60, 63, 68}, {36, 38, 42}, {46, 48, 52}, {28, 30, 33}, 0.55,
            {196, 202, 210}, {0, 168, 255}, {22, 24, 27}, {88, 92, 99}, {150, 155, 163}};
}

// Same field order as paletteBuiltIn; its grain of 0.45 gives a smoother plate, with amplitude
// 7.2.
Palette paletteCobalt()
{
    return {{34, 60, 108}, {18, 34, 70}, {26, 48, 90}, {13, 26, 56}, 0.45,
            {206, 220, 244}, {255, 170, 40}, {12, 20, 38}, {70, 92, 134}, {168, 178, 198}};
}

// The strongest grain of the three palettes (0.7, amplitude 11.2).
Palette paletteSilver()
{
    return {{206, 209, 214}, {168, 172, 178}, {188, 192, 198}, {150, 154, 161}, 0.7,
            {38, 42, 50}, {214, 40, 30}, {44, 46, 51}, {128, 132, 139}, {214, 216, 220}};
}

// Writes pixels straight into the scan lines, so img must be a 32-bit format and r must lie inside
// it, because nothing clips. Each written pixel is opaque, and the plate replaces whatever was
// there.
void fillPlate(QImage& img, QRect r, QColor top, QColor bottom, double grain, uint32_t seed)
{
    // One grain value per pixel, read below as g[y * width + x]. The fixed seed makes the texture
    // the same on every run.
    const std::vector<float> g = brushedGrain(r.width(), r.height(), seed, 28);
    const double amp = 16.0 * grain;
    for (int y = 0; y < r.height(); ++y) {
        // Vertical blend from top to bottom colour. A one-row rect takes the top colour, which
        // avoids dividing by zero.
        const QColor base = mix(top, bottom, r.height() > 1 ? y / double(r.height() - 1) : 0.0);
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(r.top() + y)) + r.left();
        for (int x = 0; x < r.width(); ++x) {
            // A broad soft sheen from the upper left, as under a room light.
            const double dx = x - r.width() * 0.3, dy = y + 60.0;
            // Gaussian of peak 14 centred at 30 % of the width and 60 px above the rect (sigma
            // 190). The first row therefore gets at most 14·exp(-3600/72200) ≈ 13.3 levels, fading
            // downward and sideways.
            const double sheen = 14.0 * std::exp(-(dx * dx + dy * dy) / (2.0 * 190.0 * 190.0));
            // The same offset is added to red, green and blue, so grain and sheen change lightness
            // without shifting hue.
            const double v = g[size_t(y) * r.width() + x] * amp + sheen;
            // Rounds and clamps each channel to 0..255, so bright palettes saturate instead of
            // wrapping.
            auto c = [v](int ch) { return std::clamp(int(std::lround(ch + v)), 0, 255); };
            line[x] = qRgb(c(base.red()), c(base.green()), c(base.blue()));
        }
    }
}

// The half-pixel offsets put each 1 px line on a pixel centre, inside r. The top and left edges
// get the light colour, and the bottom and right edges the dark one.
void bevelRect(QPainter& p, QRectF r, QColor light, QColor dark)
{
    p.setPen(QPen(light, 1));
    p.drawLine(QPointF(r.left() + 0.5, r.top() + 0.5), QPointF(r.right() - 0.5, r.top() + 0.5));
    p.drawLine(QPointF(r.left() + 0.5, r.top() + 0.5), QPointF(r.left() + 0.5, r.bottom() - 0.5));
    p.setPen(QPen(dark, 1));
    p.drawLine(QPointF(r.left() + 0.5, r.bottom() - 0.5), QPointF(r.right() - 0.5, r.bottom() - 0.5));
    p.drawLine(QPointF(r.right() - 0.5, r.top() + 0.5), QPointF(r.right() - 0.5, r.bottom() - 0.5));
}

// Radii used: 4.2 for the shadow shape, 4.0 for the head and 1.9 for the socket's corners.
void screw(QImage& img, QPointF c, const Palette& pal)
{
    QPainterPath head;
    head.addEllipse(c, 4.2, 4.2);
    // softShadow works on the image itself, so it runs before this function opens its painter on
    // img.
    softShadow(img, head, 3, QPointF(0.6, 1.2), 150);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(c - QPointF(1.5, 1.8), 6.0);
    g.setColorAt(0, lighter(pal.knob, 0.35));
    g.setColorAt(1, darker(pal.knob, 0.55));
    p.setPen(QPen(QColor(0, 0, 0, 140), 0.8));
    p.setBrush(g);
    p.drawEllipse(c, 4.0, 4.0);
    // A hex socket.
    QPolygonF hex;
    for (int i = 0; i < 6; ++i) {
        // The corners sit at 15°, 75°, … 315°, so the hexagon is turned 15° off the axes.
        const double a = (i * 60.0 + 15.0) * M_PI / 180.0;
        hex << c + QPointF(1.9 * std::cos(a), 1.9 * std::sin(a));
    }
    p.setPen(QPen(QColor(255, 255, 255, 50), 0.6));
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawPolygon(hex);
}

// Engraved text: a dark line above and the text in `colour`.
void engraveText(QPainter& p, const QPainterPath& path, QColor colour)
{
    // Order matters: the dark copy 0.7 px up and the faint light copy 0.7 px down go first, and
    // the real fill then covers all but their edges.
    p.fillPath(path.translated(0, -0.7), QColor(0, 0, 0, 110));
    p.fillPath(path.translated(0, 0.7), QColor(255, 255, 255, 28));
    p.fillPath(path, colour);
}

// Polar point: direction `deg` clockwise from +x with y down.
static QPointF polar(QPointF c, double r, double deg)
{
    // With y pointing down, 90° is straight below c and 270° straight above.
    const double t = deg * M_PI / 180.0;
    return c + QPointF(r * std::cos(t), r * std::sin(t));
}

static void knob(QImage& img, QPointF c, const Palette& pal)
{
    // The scale goes on first, directly on the plate, outside the knob's 35.5 px body.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Scale: the dot's usable travel, from angle 170 to 100 through the top.
    const int steps = 50;
    // 51 ticks (i = 0..50) spread evenly over the sweep; every fifth one, 11 in all, is a longer
    // major tick.
    for (int i = 0; i <= steps; ++i) {
        const double deg = layout::knobSweepStart + layout::knobSweep * i / steps;
        const bool major = i % 5 == 0;
        const double t = i / double(steps);
        // Squaring t keeps the ticks near the engraving colour for most of the sweep, turning to
        // the accent colour toward the end. At i = 25 the mix is only 25 % accent.
        QColor col = mix(pal.engrave, pal.accent, t * t);
        col.setAlpha(major ? 235 : 150);
        p.setPen(QPen(QColor(0, 0, 0, 90), major ? 2.4 : 1.4, Qt::SolidLine, Qt::RoundCap));
        // A dark copy 0.7 px lower is drawn under each tick as its cast shadow.
        p.drawLine(polar(c, major ? 38.0 : 38.6, deg) + QPointF(0, 0.7),
                   polar(c, major ? 42.6 : 40.8, deg) + QPointF(0, 0.7));
        p.setPen(QPen(col, major ? 1.5 : 0.9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(polar(c, major ? 38.0 : 38.6, deg), polar(c, major ? 42.6 : 40.8, deg));
    }
    // Ended here because softShadow paints into img and needs no painter active on it; the painter
    // is begun again afterwards.
    p.end();

    QPainterPath body;
    body.addEllipse(c, 35.5, 35.5);
    softShadow(img, body, 7, QPointF(0, 3.5), 210);

    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Knurled skirt.
    QLinearGradient skirt(c - QPointF(0, 36), c + QPointF(0, 36));
    skirt.setColorAt(0, darker(pal.knob, 0.35));
    skirt.setColorAt(1, darker(pal.knob, 0.8));
    p.setPen(QPen(QColor(0, 0, 0, 180), 1.0));
    p.setBrush(skirt);
    p.drawEllipse(c, 35.5, 35.5);
    // 90 light strokes, one every 4°, each followed by a dark one 2° further on, between radii
    // 32.2 and 35.
    for (int i = 0; i < 90; ++i) {
        const double deg = i * 4.0;
        // lit peaks at deg = 225°, the upper left in this y-down frame (alpha 88), and bottoms out
        // at 45°, the lower right (alpha 18).
        const double lit = 0.5 + 0.5 * std::cos((deg + 135.0) * M_PI / 180.0);
        p.setPen(QPen(QColor(255, 255, 255, int(18 + 70 * lit)), 0.8));
        p.drawLine(polar(c, 32.2, deg), polar(c, 35.0, deg));
        p.setPen(QPen(QColor(0, 0, 0, 110), 0.8));
        p.drawLine(polar(c, 32.2, deg + 2.0), polar(c, 35.0, deg + 2.0));
    }
    // Spun-metal cap: conical highlights and fine machining rings.
    QConicalGradient spin(c, 45);
    // The stops mirror each other around 0.5, giving two bright bands on opposite sides of the
    // cap, starting from 45°.
    const QColor k = pal.knob;
    spin.setColorAt(0.00, lighter(k, 0.55));
    spin.setColorAt(0.12, darker(k, 0.15));
    spin.setColorAt(0.25, darker(k, 0.35));
    spin.setColorAt(0.38, darker(k, 0.1));
    spin.setColorAt(0.50, lighter(k, 0.45));
    spin.setColorAt(0.62, darker(k, 0.15));
    spin.setColorAt(0.75, darker(k, 0.4));
    spin.setColorAt(0.88, darker(k, 0.1));
    spin.setColorAt(1.00, lighter(k, 0.55));
    p.setPen(QPen(QColor(0, 0, 0, 200), 1.2));
    p.setBrush(spin);
    p.drawEllipse(c, 32.0, 32.0);
    // 24 rings from r = 2 to 30.75. Rings where int(r·8) is a multiple of 3 are darker (alpha 34
    // instead of 14). For example r = 4.5 gives 36, a dark ring, and r = 2 gives 16, a faint one.
    for (double r = 2.0; r < 31.5; r += 1.25) {
        const int a = (int(r * 8) % 3 == 0) ? 34 : 14;
        p.setPen(QPen(QColor(0, 0, 0, a), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
    }
    // Bevel of the cap edge and a soft top light.
    QLinearGradient rim(c - QPointF(0, 32), c + QPointF(0, 32));
    rim.setColorAt(0, QColor(255, 255, 255, 150));
    rim.setColorAt(0.5, QColor(255, 255, 255, 0));
    rim.setColorAt(1, QColor(0, 0, 0, 120));
    p.setPen(QPen(QBrush(rim), 1.4));
    p.drawEllipse(c, 31.2, 31.2);
    QRadialGradient top(c - QPointF(6, 14), 30);
    top.setColorAt(0, QColor(255, 255, 255, 60));
    top.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(top);
    p.drawEllipse(c, 31.0, 31.0);
    // A small centre boss.
    QRadialGradient boss(c - QPointF(1.5, 1.5), 6);
    boss.setColorAt(0, lighter(k, 0.3));
    boss.setColorAt(1, darker(k, 0.45));
    p.setPen(QPen(QColor(0, 0, 0, 120), 0.8));
    p.setBrush(boss);
    p.drawEllipse(c, 4.5, 4.5);
}

// A round push button: metal bezel, dark glossy cap and an unlit symbol.
void roundButton(QImage& img, QPointF c, double capRadius, const QPainterPath& symbol,
                 const Palette& pal)
{
    // The bezel ring is 2.6 px wider than the cap. A black gap ring of capRadius + 0.8 separates
    // the two.
    const double bezel = capRadius + 2.6;
    QPainterPath outer;
    outer.addEllipse(c, bezel, bezel);
    // The shadow is cast before the painter is opened, for the same reason as in knob.
    softShadow(img, outer, 5, QPointF(0, 2.5), 190);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ring(c - QPointF(bezel * 0.6, bezel), c + QPointF(bezel * 0.6, bezel));
    ring.setColorAt(0, lighter(pal.bezel, 0.5));
    ring.setColorAt(0.5, pal.bezel);
    ring.setColorAt(1, darker(pal.bezel, 0.6));
    p.setPen(QPen(QColor(0, 0, 0, 160), 0.8));
    p.setBrush(ring);
    p.drawEllipse(c, bezel, bezel);
    p.setBrush(QColor(0, 0, 0, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, capRadius + 0.8, capRadius + 0.8);
    // The radial centre sits 0.35·capRadius below the middle, so the cap is lightest low and
    // darkest near its upper rim.
    QRadialGradient face(c + QPointF(0, capRadius * 0.35), capRadius * 1.2);
    face.setColorAt(0, lighter(pal.keyFace, 0.12));
    face.setColorAt(1, darker(pal.keyFace, 0.45));
    p.setBrush(face);
    p.drawEllipse(c, capRadius, capRadius);
    // Unlit symbol, printed on the cap.
    p.fillPath(symbol.translated(0, 0.8), QColor(0, 0, 0, 150));
    p.fillPath(symbol, QColor(150, 156, 166, 120));
    // Gloss on the upper half of the cap.
    QPainterPath gloss;
    // The ellipse starts 0.92·r above the centre and is 0.95·r tall, ending just above the centre
    // line; it is 1.56·r wide.
    gloss.addEllipse(QRectF(c.x() - capRadius * 0.78, c.y() - capRadius * 0.92,
                            capRadius * 1.56, capRadius * 0.95));
    QLinearGradient gl(c - QPointF(0, capRadius), c);
    gl.setColorAt(0, QColor(255, 255, 255, 75));
    gl.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(gloss, gl);
    p.setPen(QPen(QColor(255, 255, 255, 40), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, capRadius - 0.4, capRadius - 0.4);
}

// The window of the remote-control receiver right of the display: smoked
// glass in a small bezel, with the outline of the remote faintly printed in
// it; the lit picture of the remote (gadget 98) fills it while a receiver is
// there.
static void remoteWindow(QImage& img, const Palette& pal)
{
    using namespace layout;
    // remoteBay is the glass; the frame extends 2 px beyond it on every side.
    const QRectF bay = remoteBay;
    QPainterPath frame;
    frame.addRoundedRect(bay.adjusted(-2, -2, 2, 2), 4.5, 4.5);
    softShadow(img, frame, 3, QPointF(0, 1.5), 170);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fg(bay.topLeft(), bay.bottomLeft());
    fg.setColorAt(0, lighter(pal.bezel, 0.3));
    fg.setColorAt(1, darker(pal.bezel, 0.5));
    p.setPen(QPen(QColor(0, 0, 0, 170), 0.8));
    p.setBrush(fg);
    p.drawRoundedRect(bay.adjusted(-2, -2, 2, 2), 4.5, 4.5);
    QLinearGradient gg(bay.topLeft(), bay.bottomRight());
    gg.setColorAt(0, QColor(26, 10, 14));
    gg.setColorAt(1, QColor(6, 3, 5));
    p.setPen(QPen(QColor(0, 0, 0), 0.8));
    p.setBrush(gg);
    p.drawRoundedRect(bay, 3, 3);
    // The remote's outline, unlit.
    const QRectF body(bay.left() + 3.5, bay.top() + 3.5, bay.width() - 7, bay.height() - 7);
    p.setPen(QPen(QColor(255, 255, 255, 34), 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 3.5, 3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 26));
    p.drawEllipse(QPointF(body.center().x(), body.top() + 18), 3.6, 3.6);
    // A 4 × 3 grid of tiny keys, 3.8 px apart across and 5 px down, starting 28 px below the
    // outline's top.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRoundedRect(QRectF(body.left() + 2.2 + 3.8 * col, body.top() + 28 + 5 * row, 2.6, 2.4), 0.7, 0.7);
    p.setBrush(QColor(255, 60, 60, 60));
    p.drawRoundedRect(QRectF(body.center().x() - 3, body.top() + 3, 6, 2.6), 1.2, 1.2);
    // A gleam across the glass.
    QLinearGradient gl(bay.topLeft(), QPointF(bay.left() + 10, bay.top() + 30));
    gl.setColorAt(0, QColor(255, 255, 255, 30));
    gl.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gl);
    p.drawRoundedRect(bay, 3, 3);
}

static void display(QImage& img, const Palette& pal)
{
    using namespace layout;
    const QRectF bez = displayBezel, glass = displayGlass;
    QPainterPath frame;
    frame.addRoundedRect(bez, 5, 5);
    // The shadow goes before the painter opens on img.
    softShadow(img, frame, 6, QPointF(0, 2.5), 200);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fg(bez.topLeft(), bez.bottomLeft());
    fg.setColorAt(0, lighter(pal.bezel, 0.35));
    fg.setColorAt(0.5, pal.bezel);
    fg.setColorAt(1, darker(pal.bezel, 0.55));
    p.setPen(QPen(QColor(0, 0, 0, 170), 1));
    p.setBrush(fg);
    p.drawRoundedRect(bez, 5, 5);
    p.setPen(QPen(QColor(255, 255, 255, 60), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bez.adjusted(1, 1, -1, -1), 4, 4);
    // The glass: pure black like the level display and the notice strip
    // that cover most of it, so that no band of another shade shows
    // between them and the bezel.
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(Qt::black);
    // Grown by half a pixel so the black overlaps the bezel's inner edge and leaves no antialiased
    // seam.
    p.drawRoundedRect(glass.adjusted(-0.5, -0.5, 0.5, 0.5), 2.5, 2.5);
    // A faint reflection on the bezel's upper edge only, never on the glass.
    p.setPen(QPen(QColor(255, 255, 255, 45), 1));
    p.drawLine(QPointF(bez.left() + 6, bez.top() + 1.5), QPointF(bez.right() - 6, bez.top() + 1.5));
    // Ended before remoteWindow, which casts its own shadow into img and opens its own painter.
    p.end();
    remoteWindow(img, pal);
}

static void logo(QImage& img, const Palette& pal)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = synthFont(15, true);
    // 3.2 px of extra space between letters, in absolute units.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3.2);
    const QPainterPath word = textPath("LUMIVEXOR", f, layout::logoCentre);
    engraveText(p, word, pal.engrave);
    // Six channel colours under the name.
    const QRectF box = word.boundingRect();
    // Six equal stripes spanning the word's width plus 2 px on each side; each stripe is 1 px
    // narrower than its slot, so thin gaps separate them. A 120 px word gives slots of about 20.7
    // px.
    const double w = (box.width() + 4) / 6.0;
    for (int k = 0; k < 6; ++k) {
        QColor c = channelColour(k);
        c.setAlpha(210);
        p.fillRect(QRectF(box.left() - 2 + k * w + 0.5, box.bottom() + 4, w - 1, 1.6), c);
    }
}

QImage panel(const Palette& pal)
{
    using namespace layout;
    // Premultiplied ARGB while drawing; softShadow and fillPlate all write into this buffer.
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    // Black fills the whole picture first; fillPlate here and in paintExtension then covers both
    // plates with opaque pixels.
    img.fill(Qt::black);
    // The fixed seed 811 keeps the top plate's grain identical between runs; the extension uses
    // 195, so the two plates' textures differ.
    fillPlate(img, QRect(0, 0, width, topHeight), pal.plate, pal.plateLow, pal.grain, 811);
    {
        // Kept in its own scope so that this painter is destroyed before screw and the other parts
        // cast shadows into img.
        QPainter p(&img);
        bevelRect(p, QRectF(0, 0, width, topHeight), QColor(255, 255, 255, 70),
                  QColor(0, 0, 0, 170));
        bevelRect(p, QRectF(1, 1, width - 2, topHeight - 2), QColor(255, 255, 255, 25),
                  QColor(0, 0, 0, 60));
    }
    // Later parts paint over earlier ones, so screws and logo lie on the bevelled plate, and the
    // knobs and buttons on top of their own shadows.
    for (QPointF s : {QPointF(10, 10), QPointF(10, 185), QPointF(433, 185)}) screw(img, s, pal);
    logo(img, pal);
    display(img, pal);
    knob(img, knobLeft, pal);
    knob(img, knobRight, pal);
    for (const RoundButton& b : roundButtons)
        roundButton(img, b.cap, b.radius, buttonGlyph(b.glyph, b.cap, b.radius), pal);
    paintExtension(img, pal);
    // Converted to plain ARGB32 for saving; callers such as preview convert back to premultiplied
    // when they need to.
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace art
