// Menu icons 73..83 and 110..112 (one set of coloured tiles) and the Windows icon (.ico) container.
#include "art.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>
#include <QRadialGradient>
#include <QtEndian>

namespace art {

namespace {

// Every menu icon is one tile: a rounded square in its own colour, lit from
// above, with a white symbol on it, so that the set reads alike on a dark
// and on a light menu.
void tile(QPainter& p, QColor colour)
{
    // Tiles and symbols are drawn on a 16-unit grid that menuIcon scales to the real size; the 0.6
    // inset keeps the 0.8-wide border inside the square.
    const QRectF r(0.6, 0.6, 14.8, 14.8);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, lighter(colour, 0.28));
    g.setColorAt(1, darker(colour, 0.22));
    p.setPen(QPen(darker(colour, 0.55), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(r, 3.4, 3.4);
    // A faint white line near the top edge is the light from above.
    p.setPen(QPen(QColor(255, 255, 255, 80), 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(3.5, 1.5), QPointF(12.5, 1.5));
}

void symbol(QPainter& p, const QPainterPath& path)
{
    // A dark copy half a unit lower gives the white symbol a drop shadow.
    p.fillPath(path.translated(0, 0.5), QColor(0, 0, 0, 90));
    p.fillPath(path, Qt::white);
}

QPainterPath stroke(const QPainterPath& line, double width)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line).simplified();
}

// An arrow up (restore the window) or down into a tray line (minimise).
QPainterPath arrow(bool up)
{
    QPainterPath a;
    if (up) {
        a.moveTo(8, 12.2);
        a.lineTo(8, 4.4);
        a.moveTo(4.8, 7.4);
        a.lineTo(8, 4.2);
        a.lineTo(11.2, 7.4);
    } else {
        a.moveTo(8, 3.2);
        a.lineTo(8, 9.6);
        a.moveTo(4.8, 6.6);
        a.lineTo(8, 9.8);
        a.lineTo(11.2, 6.6);
        a.moveTo(4.2, 12.4);
        a.lineTo(11.8, 12.4);
    }
    // Both arrows are stroked 1.8 units wide, with round ends.
    return stroke(a, 1.8);
}

} // namespace

QImage menuIcon(int number, int size)
{
    QImage img = blank(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // All drawing below uses the 16-unit grid: for size 32 every unit becomes 2 pixels.
    p.scale(size / 16.0, size / 16.0);
    // A number with no case gets neither tile nor symbol, and the transparent image is returned.
    switch (number) {
    case 73: {   // display modes: level bars
        tile(p, QColor(30, 150, 70));
        QPainterPath bars;
        const double heights[4] = {5, 8.5, 4, 10};
        for (int i = 0; i < 4; ++i) bars.addRoundedRect(QRectF(3.3 + 2.5 * i, 13 - heights[i], 1.8, heights[i]), 0.5, 0.5);
        symbol(p, bars);
        break;
    }
    case 74:     // help
    case 78: {   // about
        tile(p, QColor(30, 110, 220));
        // 74 shows "?" and 78 shows "i", on the same blue tile.
        symbol(p, textPath(number == 74 ? "?" : "i", sonyFont(11.5, true), QPointF(8, 8.2)));
        break;
    }
    case 75: {   // exit: the power sign
        tile(p, QColor(210, 40, 35));
        QPainterPath ring;
        const QRectF box(3.8, 4.2, 8.4, 8.4);
        ring.arcMoveTo(box, 125);
        // The 290-degree arc from 125 ends at 55, leaving the top open for the stem.
        ring.arcTo(box, 125, 290);
        QPainterPath stem;
        stem.moveTo(8, 2.9);
        stem.lineTo(8, 7.6);
        symbol(p, stroke(ring, 1.7).united(stroke(stem, 1.7)));
        break;
    }
    case 76:
    case 77:
        tile(p, QColor(20, 150, 190));
        // 76 gets the upward arrow and 77 the downward one into the tray line.
        symbol(p, arrow(number == 76));
        break;
    case 79: {   // skin: a painter's palette
        tile(p, QColor(140, 60, 200));
        QPainterPath pal;
        pal.addEllipse(QRectF(2.6, 3.4, 10.8, 9.2));
        QPainterPath thumb;
        thumb.addEllipse(QPointF(10.2, 10.0), 1.5, 1.5);
        // The thumb hole is cut out of the palette, so the tile shows through it.
        symbol(p, pal.subtracted(thumb));
        const QPointF dots[4] = {{5.2, 7.0}, {7.6, 5.4}, {10.4, 6.4}, {5.6, 9.9}};
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            // The dots are painted after the white palette, in channel colours 0, 1, 2 and 4.
            p.setBrush(channelColour(i == 3 ? 4 : i));
            p.drawEllipse(dots[i], 1.05, 1.05);
        }
        break;
    }
    case 82: {   // language: a globe
        tile(p, QColor(25, 120, 170));
        QPainterPath g;
        g.addEllipse(QPointF(8, 8), 5.2, 5.2);
        g.addEllipse(QPointF(8, 8), 2.3, 5.2);
        g.moveTo(2.8, 8);
        g.lineTo(13.2, 8);
        g.moveTo(3.8, 5.2);
        g.lineTo(12.2, 5.2);
        g.moveTo(3.8, 10.8);
        g.lineTo(12.2, 10.8);
        symbol(p, stroke(g, 1.0));
        break;
    }
    case 83: {   // light effects: a sparkle
        tile(p, QColor(220, 120, 20));
        QPainterPath star;
        const QPointF c(7.4, 8.6);
        for (int i = 0; i < 8; ++i) {
            // The points alternate between radius 5.6 and 1.7, starting straight up because image
            // y grows downward: i = 0 gives (7.4, 3.0).
            const double a = i * M_PI / 4 - M_PI / 2, r = i % 2 ? 1.7 : 5.6;
            const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
            if (i == 0) star.moveTo(pt); else star.lineTo(pt);
        }
        star.closeSubpath();
        QPainterPath small;
        const QPointF d(12.2, 4.0);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4 - M_PI / 2, r = i % 2 ? 0.7 : 2.2;
            const QPointF pt = d + QPointF(r * std::cos(a), r * std::sin(a));
            if (i == 0) small.moveTo(pt); else small.lineTo(pt);
        }
        small.closeSubpath();
        symbol(p, star.united(small));
        break;
    }
    case 110: {   // the web page: a browser window with its address bar
        tile(p, QColor(20, 140, 120));
        QPainterPath frame;
        frame.addRoundedRect(QRectF(3.0, 3.6, 10.0, 8.8), 1.4, 1.4);
        QPainterPath bar;
        bar.moveTo(3.4, 6.2);
        bar.lineTo(12.6, 6.2);
        QPainterPath page;
        page.moveTo(5.4, 8.6);
        page.lineTo(10.6, 8.6);
        page.moveTo(5.4, 10.4);
        page.lineTo(9.0, 10.4);
        symbol(p, stroke(frame, 1.3).united(stroke(bar, 1.1)).united(stroke(page, 0.9)));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(4.9, 4.9), 0.55, 0.55);
        p.drawEllipse(QPointF(6.5, 4.9), 0.55, 0.55);
        break;
    }
    case 111: {   // network lights: a bulb sending waves
        tile(p, QColor(190, 50, 120));
        const QPointF c(5.6, 6.8);
        QPainterPath bulb;
        bulb.addEllipse(c, 2.7, 2.7);
        bulb.addRoundedRect(QRectF(4.4, 9.0, 2.4, 3.4), 0.6, 0.6);
        QPainterPath waves;
        for (double r : {4.6, 6.8}) {
            const QRectF round(c.x() - r, c.y() - r, 2 * r, 2 * r);
            // Each arc runs from -38 to 38 degrees, centred on three o'clock, so the waves open to
            // the right of the bulb.
            waves.arcMoveTo(round, -38);
            waves.arcTo(round, -38, 76);
        }
        symbol(p, bulb.united(stroke(waves, 1.2)));
        break;
    }
    case 112: {   // the sound source: a loudspeaker sending sound
        tile(p, QColor(200, 120, 20));
        QPainterPath speaker;
        speaker.moveTo(2.8, 6.2);
        speaker.lineTo(5.0, 6.2);
        speaker.lineTo(8.0, 3.6);
        speaker.lineTo(8.0, 12.4);
        speaker.lineTo(5.0, 9.8);
        speaker.lineTo(2.8, 9.8);
        speaker.closeSubpath();
        QPainterPath waves;
        const QPointF c(8.0, 8.0);
        for (double r : {2.6, 4.8}) {
            const QRectF round(c.x() - r, c.y() - r, 2 * r, 2 * r);
            // Each arc spans -45 to 45 degrees round the speaker's tip, facing right.
            waves.arcMoveTo(round, -45);
            waves.arcTo(round, -45, 90);
        }
        symbol(p, speaker.united(stroke(waves, 1.2)));
        break;
    }
    }
    return img;
}

// An .ico file: a directory of entries, each a 32-bit DIB with its AND mask,
// or, for 256 x 256, a PNG (as Windows itself stores large icons).
QByteArray icoFile(const std::vector<QImage>& images)
{
    QByteArray head, body;
    // u16 and u32 write little-endian values, the byte order the .ico format uses.
    auto u16 = [](QByteArray& b, int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](QByteArray& b, quint32 v) { u16(b, int(v & 0xffff)); u16(b, int(v >> 16)); };
    // The 6-byte header: reserved 0, type 1 for an icon, then the number of images.
    u16(head, 0);
    u16(head, 1);
    u16(head, int(images.size()));
    // Image data starts after the header and one 16-byte directory entry per image: three images
    // start at 54.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const QImage& source : images) {
        // Straight ARGB32 gives unpremultiplied bytes, which the DIB and PNG data expect.
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
        QByteArray data;
        if (w >= 256) {
            QBuffer buf(&data);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        } else {
            // Each mask row is padded to a multiple of 4 bytes: width 16 needs 2 bytes and gets 4.
            const int maskStride = ((w + 31) / 32) * 4;
            u32(data, 40);
            u32(data, quint32(w));
            // The header height is doubled because it counts both the colour rows and the mask
            // rows.
            u32(data, quint32(2 * h));
            u16(data, 1);
            u16(data, 32);
            u32(data, 0);
            // The image size field covers pixels plus mask: 16 x 16 gives 1024 + 64 = 1088.
            u32(data, quint32(w * h * 4 + maskStride * h));
            for (int i = 0; i < 4; ++i) u32(data, 0);
            // Rows go bottom-up, each pixel as blue, green, red, alpha bytes.
            for (int y = h - 1; y >= 0; --y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    data.append(char(qBlue(line[x]))).append(char(qGreen(line[x])));
                    data.append(char(qRed(line[x]))).append(char(qAlpha(line[x])));
                }
            }
            for (int y = h - 1; y >= 0; --y) {
                QByteArray row(maskStride, '\0');
                for (int x = 0; x < w; ++x)
                    if (qAlpha(img.pixel(x, y)) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                data.append(row);
            }
        }
        // A width or height of 256 or more is written as 0 in the directory entry's single byte.
        head.append(char(w >= 256 ? 0 : w)).append(char(h >= 256 ? 0 : h));
        head.append('\0').append('\0');
        u16(head, 1);
        u16(head, 32);
        u32(head, quint32(data.size()));
        u32(head, offset);
        // Each entry's offset is where its data starts in body once body follows the head.
        offset += quint32(data.size());
        body.append(data);
    }
    return head + body;
}

} // namespace art
