// Button symbols and the lit, hover and pressed pictures of all buttons;
// the knob dot.
#include "art.h"
#include "layout.h"

#include <QPainterPathStroker>
#include <QRadialGradient>
#include <cmath>

namespace art {

namespace {

const QColor red(255, 46, 32), yellow(255, 206, 40), green(70, 255, 110), blue(40, 150, 255);

QPainterPath stroked(const QPainterPath& line, double width)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line).simplified();
}

QPainterPath ringAt(QPointF c, double radius, double width)
{
    QPainterPath circle;
    circle.addEllipse(c, radius, radius);
    return stroked(circle, width);
}

} // namespace

QPainterPath buttonGlyph(char kind, QPointF c, double size)
{
    QPainterPath line;
    switch (kind) {
    case 'P': case 'T': case 'B':
        return textPath(QString(QChar(kind)), sonyFont(size * 1.05, true), c);
    case 'A': case 'H':
        return textPath(QString(QChar(kind)), sonyFont(size * 1.4, true), c);
    case 'O': {
        const double r = size * 0.42;
        const QRectF box(c.x() - r, c.y() - r + size * 0.04, 2 * r, 2 * r);
        line.arcMoveTo(box, 120);          // open at the top, around the stem
        line.arcTo(box, 120, 300);
        QPainterPath stem;
        stem.moveTo(c.x(), c.y() - size * 0.52);
        stem.lineTo(c.x(), c.y() - size * 0.06);
        return stroked(line, size * 0.13).united(stroked(stem, size * 0.13));
    }
    case '<': case '>': {
        const double s = kind == '<' ? 1.0 : -1.0, w = size * 0.24, h = size * 0.38;
        line.moveTo(c.x() + s * w * 0.6, c.y() - h);
        line.lineTo(c.x() - s * w * 0.9, c.y());
        line.lineTo(c.x() + s * w * 0.6, c.y() + h);
        return stroked(line, size * 0.16);
    }
    case 'v': {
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
    }
    return line;
}

// A lit round cap: the backlight tint of the cap and the glowing symbol.
static QImage litCap(QSize size, QPointF cap, double radius, char glyph, QColor colour)
{
    QImage img = blank(size.width(), size.height());
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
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
    glow(img, buttonGlyph(glyph, cap, radius), colour, 7, 1.6);
    return img;
}

static QImage ring(QSize size, double radius, double width, QColor colour, double halo)
{
    QImage img = blank(size.width(), size.height());
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    glow(img, ringAt(c, radius, width), colour, halo, 1.5);
    return img;
}

static QImage smallSymbol(char glyph, QColor colour)
{
    QImage img = blank(24, 15);
    glow(img, buttonGlyph(glyph, QPointF(12, 7.5), 7.5), colour, 3.5, 1.4);
    return img;
}

static QImage litFor(int index, int w, int h, QColor colour)
{
    const layout::RoundButton& b = layout::roundButtons[index];
    return litCap(QSize(w, h), b.cap - QPointF(b.origin), b.radius, b.glyph, colour);
}

QImage buttonPicture(int number)
{
    switch (number) {
    case 1: {
        QImage img = blank(38, 38);
        glow(img, buttonGlyph('v', QPointF(19, 19), 11), green, 5, 1.6);
        return img;
    }
    case 9: return ring(QSize(38, 38), 14.6, 1.7, red, 4);
    case 2: return ring(QSize(51, 50), 22.8, 2.0, red, 5);
    case 3: return smallSymbol('R', red);
    case 4: return smallSymbol('R', yellow);
    case 5: return smallSymbol('A', red);
    case 6: return smallSymbol('A', yellow);
    case 7: return smallSymbol('H', red);
    case 8: return smallSymbol('H', yellow);
    case 10: return litFor(0, 58, 55, yellow);
    case 11: return litFor(1, 58, 55, green);
    case 13: return litFor(2, 58, 52, blue);
    case 14: return litFor(3, 58, 52, blue);
    case 91: return litFor(4, 46, 48, blue);
    case 92: return litFor(5, 46, 48, blue);
    case 90: {
        const layout::RoundButton& b = layout::resetButton;
        return litCap(QSize(22, 24), b.cap - QPointF(b.origin), b.radius, '.', red);
    }
    }
    return {};
}

QImage knobDot(QColor core, QColor halo)
{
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
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(core);
    p.drawEllipse(c, 1.3, 1.3);
    return img;
}

} // namespace art
