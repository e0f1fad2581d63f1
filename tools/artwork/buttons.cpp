// Button symbols and the lit, hover and pressed pictures of all buttons;
// the knob dot.
#include "art.h"
#include "layout.h"

#include <QPainterPathStroker>
#include <QRadialGradient>
#include <cmath>

namespace art {

namespace {

// Fully opaque lit colours; buttonPicture gives each picture one of them, and glow paints the
// symbol's core as a lighter tint of the same hue.
const QColor red(255, 46, 32), yellow(255, 206, 40), green(70, 255, 110), blue(40, 150, 255);

// Turns a centre line into a filled outline of the given width with round ends and joins;
// simplified() merges the overlapping pieces a stroke produces, so the result can be united with
// or subtracted from other shapes.
QPainterPath stroked(const QPainterPath& line, double width)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line).simplified();
}

// A band of the given width centred on the circle: radius 9 and width 2 cover distances 8 to 10
// from c.
QPainterPath ringAt(QPointF c, double radius, double width)
{
    QPainterPath circle;
    circle.addEllipse(c, radius, radius);
    return stroked(circle, width);
}

} // namespace

namespace {

QPainterPath roundRect(QRectF r, double radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// A cog: a disc with eight teeth and a hole.
QPainterPath gear(QPointF c, double size)
{
    // size is the overall diameter: for size 19.5 the disc has radius about 6.6, tooth tips reach
    // 9.75 and the hole has radius about 2.9.
    const double body = size * 0.34, tip = size * 0.5, hole = size * 0.15;
    QPainterPath g;
    g.addEllipse(c, body, body);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-size * 0.085, -tip, size * 0.17, tip), size * 0.03, size * 0.03);
        // Each tooth is built pointing up from the origin, then moved to c and turned 45 degrees
        // per step, so eight steps go once round; the hole is cut only after every tooth is
        // united, so no tooth covers it.
        g = g.united(QTransform().translate(c.x(), c.y()).rotate(45.0 * i).map(tooth));
    }
    QPainterPath h;
    h.addEllipse(c, hole, hole);
    return g.subtracted(h).simplified();
}

// A battery lying on its side, its contact to the right, three cells charged.
QPainterPath battery(QPointF c, double size)
{
    const double w = size * 0.86, h = size * 0.48, t = size * 0.085;
    // The shell is moved left by 4% of size so that shell and contact together sit about centred
    // on c.
    const QRectF shell(c.x() - w / 2 - size * 0.04, c.y() - h / 2, w, h);
    // The outline is a ring: the shell minus the same rectangle inset by the wall thickness t on
    // every side.
    QPainterPath b = roundRect(shell, t * 1.3).subtracted(roundRect(shell.adjusted(t, t, -t, -t), t * 0.6));
    // The contact starts half a pixel inside the shell's right edge, so the union joins the two
    // without a seam.
    b = b.united(roundRect(QRectF(shell.right() - 0.5, c.y() - h * 0.2, t * 1.6, h * 0.4), t * 0.5));
    const double gap = t * 0.75, inner = w - 2 * t - 2 * gap;
    // The inner width holds three cells and two gaps between them; with size 19.5, inner is about
    // 10.97 and each cell about 2.83 pixels wide.
    const double cell = (inner - 2 * gap) / 3.0;
    for (int i = 0; i < 3; ++i)
        b.addRect(QRectF(shell.left() + t + gap + i * (cell + gap), shell.top() + t + gap, cell,
                         h - 2 * t - 2 * gap));
    return b.simplified();
}

} // namespace

// Returns a filled path for the symbol kind centred on c. size scales the large-button symbols,
// while the small-key symbols further down use fixed pixel offsets and ignore it. A kind with no
// case falls through to the empty path.
QPainterPath buttonGlyph(char kind, QPointF c, double size)
{
    QPainterPath line;
    switch (kind) {
    case '|': {   // pause: two bars
        const double w = size * 0.17, h = size * 0.62, gap = size * 0.13;
        QPainterPath bars = roundRect(QRectF(c.x() - gap - w, c.y() - h / 2, w, h), w * 0.3);
        bars.addPath(roundRect(QRectF(c.x() + gap, c.y() - h / 2, w, h), w * 0.3));
        return bars;
    }
    case 'g':
        return gear(c, size);
    case 'b':
        return battery(c, size);
    case 'O': {
        const double r = size * 0.42;
        const QRectF box(c.x() - r, c.y() - r + size * 0.04, 2 * r, 2 * r);
        line.arcMoveTo(box, 120);          // open at the top, around the stem
        // Qt angles run counter-clockwise from three o'clock, so a 300-degree sweep from 120 ends
        // at 60 and leaves the top open; the circle sits slightly below c to balance the stem
        // above it.
        line.arcTo(box, 120, 300);
        QPainterPath stem;
        stem.moveTo(c.x(), c.y() - size * 0.52);
        stem.lineTo(c.x(), c.y() - size * 0.06);
        return stroked(line, size * 0.13).united(stroked(stem, size * 0.13));
    }
    case '<': case '>': {
        // s mirrors the chevron: for '<' the two ends lie right of c and the point left of it, for
        // '>' the reverse.
        const double s = kind == '<' ? 1.0 : -1.0, w = size * 0.24, h = size * 0.38;
        line.moveTo(c.x() + s * w * 0.6, c.y() - h);
        line.lineTo(c.x() - s * w * 0.9, c.y());
        line.lineTo(c.x() + s * w * 0.6, c.y() + h);
        return stroked(line, size * 0.16);
    }
    case 'v': {
        // A down arrow onto a base line: the shaft, the head meeting it just below centre, and a
        // bar along the bottom, all stroked as one path.
        line.moveTo(c.x(), c.y() - size * 0.5);
        line.lineTo(c.x(), c.y() + size * 0.2);
        line.moveTo(c.x() - size * 0.3, c.y() - size * 0.05);
        line.lineTo(c.x(), c.y() + size * 0.25);
        line.lineTo(c.x() + size * 0.3, c.y() - size * 0.05);
        line.moveTo(c.x() - size * 0.42, c.y() + size * 0.5);
        line.lineTo(c.x() + size * 0.42, c.y() + size * 0.5);
        return stroked(line, size * 0.17);
    }
    case '.': {
        QPainterPath dot;
        dot.addEllipse(c, size * 0.38, size * 0.38);
        return dot;
    }
    case 'R':
        return ringAt(c, size * 0.46, size * 0.2);
    // The small keys (size 7.5: a face of 21 x 12 pixels).
    case 'p': {   // port: a plug on its cord
        // Offsets here are pixels around c, fitted to a 21 x 12 key face, so size has no effect on
        // this symbol.
        QPainterPath plug = roundRect(QRectF(c.x() - 2.2, c.y() - 3.4, 4.2, 6.8), 1.2);
        plug.addRect(QRectF(c.x() + 1.8, c.y() - 2.3, 3.2, 1.2));
        plug.addRect(QRectF(c.x() + 1.8, c.y() + 1.1, 3.2, 1.2));
        line.moveTo(c.x() - 2.0, c.y());
        line.lineTo(c.x() - 6.4, c.y());
        return plug.united(stroked(line, 1.1)).simplified();
    }
    case 'f': {   // effect file: a sheet with a folded corner
        const QRectF r(c.x() - 3.4, c.y() - 4.4, 6.8, 8.8);
        line.moveTo(r.left(), r.top());
        line.lineTo(r.right() - 2.4, r.top());
        line.lineTo(r.right(), r.top() + 2.4);
        line.lineTo(r.right(), r.bottom());
        line.lineTo(r.left(), r.bottom());
        line.closeSubpath();
        QPainterPath sheet = stroked(line, 1.1);
        QPainterPath lines;
        lines.moveTo(r.left() + 1.7, r.top() + 4.0);
        lines.lineTo(r.right() - 1.7, r.top() + 4.0);
        lines.moveTo(r.left() + 1.7, r.top() + 6.2);
        lines.lineTo(r.right() - 1.7, r.top() + 6.2);
        return sheet.united(stroked(lines, 0.9)).simplified();
    }
    case 'm': {   // mixer: three faders at different heights
        QPainterPath m;
        const double knobs[3] = {1.6, -1.8, 0.6};
        for (int i = 0; i < 3; ++i) {
            const double x = c.x() + (i - 1) * 3.6;
            QPainterPath track;
            track.moveTo(x, c.y() - 4.3);
            track.lineTo(x, c.y() + 4.3);
            m = m.united(stroked(track, 0.8));
            m = m.united(roundRect(QRectF(x - 1.5, c.y() + knobs[i] - 1.0, 3.0, 2.0), 0.5));
        }
        return m.simplified();
    }
    case 't': {   // tips: a speech bubble
        const QRectF r(c.x() - 5.0, c.y() - 4.2, 10.0, 6.4);
        QPainterPath b = roundRect(r, 2.2);
        QPainterPath tail;
        tail.moveTo(c.x() - 2.6, r.bottom() - 0.5);
        tail.lineTo(c.x() - 3.4, r.bottom() + 2.4);
        tail.lineTo(c.x() + 0.4, r.bottom() - 0.5);
        tail.closeSubpath();
        b = b.united(tail);
        QPainterPath dots;
        for (int i = -1; i <= 1; ++i) dots.addEllipse(QPointF(c.x() + i * 2.4, r.center().y()), 0.75, 0.75);
        return b.subtracted(dots).simplified();
    }
    case 'a': {   // autostart: a turning arrow round a play sign
        const QRectF box(c.x() - 4.3, c.y() - 4.3, 8.6, 8.6);
        line.arcMoveTo(box, 100);
        // The arc sweeps 290 degrees from 100 and ends at 390, that is 30 degrees; end is that
        // point, with the sine negated because image y grows downward.
        line.arcTo(box, 100, 290);
        QPainterPath a = stroked(line, 1.1);
        const QPointF end(c.x() + 4.3 * std::cos(30 * M_PI / 180), c.y() - 4.3 * std::sin(30 * M_PI / 180));
        QPainterPath head;
        head.moveTo(end + QPointF(-2.2, -1.6));
        head.lineTo(end + QPointF(1.9, -0.4));
        head.lineTo(end + QPointF(0.6, 2.6));
        head.closeSubpath();
        QPainterPath play;
        play.moveTo(c.x() - 1.3, c.y() - 2.0);
        play.lineTo(c.x() + 2.0, c.y());
        play.lineTo(c.x() - 1.3, c.y() + 2.0);
        play.closeSubpath();
        return a.united(head).united(play).simplified();
    }
    }
    return line;
}

// A lit round cap: the backlight tint of the cap and the glowing symbol.
static QImage litCap(QSize size, QPointF cap, double radius, char glyph, QColor colour)
{
    QImage img = blank(size.width(), size.height());
    {
        // The painter is scoped so that it is finished before glow opens its own painter on the
        // same image.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The tint fades from alpha 70 at the centre to 22 at 85% of the radius and to clear at
        // the rim, giving the cap a soft edge.
        QRadialGradient tint(cap, radius);
        QColor inner = colour, outer = colour;
        inner.setAlpha(70);
        outer.setAlpha(22);
        tint.setColorAt(0, inner);
        tint.setColorAt(0.85, outer);
        tint.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(cap, radius, radius);
    }
    // The symbol is sized by the cap radius, so it stays inside the cap.
    glow(img, buttonGlyph(glyph, cap, radius), colour, 7, 1.6);
    return img;
}

static QImage ring(QSize size, double radius, double width, QColor colour, double halo)
{
    QImage img = blank(size.width(), size.height());
    // The ring is centred in the picture, whatever the picture's size.
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    glow(img, ringAt(c, radius, width), colour, halo, 1.5);
    return img;
}

// A small key lit: a glowing rim round its face and, for the switches, the
// symbol lit as well (0: the rim only).
static QImage smallKey(char glyph, QColor colour)
{
    QImage img = blank(24, 15);
    QPainterPath rim;
    // The rim is the 20 x 11 face inset 2 pixels from the edges of the 24 x 15 picture, leaving
    // room for the halo; the symbol's centre (12, 7.5) is the face's centre.
    rim.addRoundedRect(QRectF(2.0, 2.0, 20, 11), 2.5, 2.5);
    glow(img, stroked(rim, 1.0), colour, 2.0, 0.9);
    if (glyph) glow(img, buttonGlyph(glyph, QPointF(12, 7.5), 7.5), colour, 3.0, 1.2);
    return img;
}

static QImage litFor(int index, int w, int h, QColor colour)
{
    const layout::RoundButton& b = layout::roundButtons[index];
    // Subtracting the picture origin turns the cap's window position into picture coordinates:
    // button 0's cap at (63.5, 48) with origin (34, 20) lands at (29.5, 28) in its 58 x 55
    // picture.
    return litCap(QSize(w, h), b.cap - QPointF(b.origin), b.radius, b.glyph, colour);
}

QImage buttonPicture(int number)
{
    // Numbers without a case return a null QImage.
    switch (number) {
    case 1: {
        QImage img = blank(38, 38);
        glow(img, buttonGlyph('v', QPointF(19, 19), 11), green, 5, 1.6);
        return img;
    }
    case 9: return ring(QSize(38, 38), 14.6, 1.7, red, 4);
    case 2: return ring(QSize(51, 50), 22.8, 2.0, red, 5);
    case 3: return smallKey(0, red);
    case 4: return smallKey(0, yellow);
    case 5: return smallKey('a', red);
    case 6: return smallKey('a', yellow);
    case 7: return smallKey('t', red);
    case 8: return smallKey('t', yellow);
    case 10: return litFor(0, 58, 55, yellow);
    case 11: return litFor(1, 58, 55, green);
    case 13: return litFor(2, 58, 52, blue);
    case 14: return litFor(3, 58, 52, blue);
    case 91: return litFor(4, 46, 48, blue);
    case 92: return litFor(5, 46, 48, blue);
    case 90: {
        const layout::RoundButton& b = layout::resetButton;
        // The reset cap at (319, 253) minus its origin (308, 241) sits at (11, 12), the centre of
        // its 22 x 24 picture.
        return litCap(QSize(22, 24), b.cap - QPointF(b.origin), b.radius, '.', red);
    }
    }
    return {};
}

QImage knobDot(QColor core, QColor halo)
{
    // Three layers, each over the last: a dark seat fading out to radius 4.6, the halo glow of a
    // disc of radius 2.4, and a solid core of radius 1.3 that stays on top.
    QImage img = blank(15, 15);
    const QPointF c(7.5, 7.5);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient seat(c, 4.6);
        seat.setColorAt(0, QColor(0, 0, 0, 200));
        seat.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(seat);
        p.drawEllipse(c, 4.6, 4.6);
    }
    QPainterPath dot;
    dot.addEllipse(c, 2.4, 2.4);
    glow(img, dot, halo, 4.5, 1.8);
    // This painter is opened only after glow has finished with img.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(core);
    p.drawEllipse(c, 1.3, 1.3);
    return img;
}

} // namespace art
