// Menu icons 73..83 and the Windows icon (.ico) container.
#include "art.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtEndian>

namespace art {

namespace {

void outlined(QPainter& p, const QPainterPath& path, QColor top, QColor bottom, QColor edge)
{
    const QRectF b = path.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(edge, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(path);
}

QPainterPath arrow(bool up)
{
    QPainterPath a;
    const double s = up ? 1 : -1, m = 8;
    a.moveTo(8, m - s * 6.5);
    a.lineTo(8 + 6, m - s * 0.5);
    a.lineTo(8 + 2.6, m - s * 0.5);
    a.lineTo(8 + 2.6, m + s * 6.5);
    a.lineTo(8 - 2.6, m + s * 6.5);
    a.lineTo(8 - 2.6, m - s * 0.5);
    a.lineTo(8 - 6, m - s * 0.5);
    a.closeSubpath();
    return a;
}

void disc(QPainter& p, QColor light, QColor dark)
{
    QRadialGradient g(QPointF(6, 5), 11);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(QPen(darker(dark, 0.35), 0.8));
    p.setBrush(g);
    p.drawEllipse(QPointF(8, 8), 7.2, 7.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawEllipse(QRectF(3.5, 1.8, 9, 5));
}

} // namespace

QImage menuIcon(int number, int size)
{
    QImage img = blank(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    switch (number) {
    case 73: {   // bar chart
        const double heights[4] = {7, 11, 5, 13};
        for (int i = 0; i < 4; ++i) {
            QPainterPath bar;
            bar.addRect(QRectF(2.5 + 3.2 * i, 14.5 - heights[i], 2.6, heights[i]));
            const QColor c = channelColour(i == 3 ? 4 : i);
            outlined(p, bar, lighter(c, 0.3), darker(c, 0.25), darker(c, 0.6));
        }
        p.setPen(QPen(QColor(40, 44, 52), 1.1));
        p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.9));
        p.drawLine(QPointF(1.5, 14.9), QPointF(15, 14.9));
        break;
    }
    case 74:     // help sign
    case 78: {   // information sign
        disc(p, QColor(110, 180, 255), QColor(20, 80, 200));
        const QPainterPath mark = textPath(number == 74 ? "?" : "i", sonyFont(11.5, true),
                                           QPointF(8, 8.3));
        p.fillPath(mark.translated(0, 0.4), QColor(0, 0, 60, 120));
        p.fillPath(mark, Qt::white);
        break;
    }
    case 75: {   // red cross
        QPainterPath bar;
        bar.addRoundedRect(QRectF(-7, -1.9, 14, 3.8), 1.4, 1.4);
        const QPainterPath x = QTransform().translate(8, 8).rotate(45).map(bar)
                                   .united(QTransform().translate(8, 8).rotate(135).map(bar))
                                   .simplified();
        outlined(p, x, QColor(255, 110, 90), QColor(190, 0, 0), QColor(110, 0, 0));
        break;
    }
    case 76:
    case 77:
        outlined(p, arrow(number == 76), QColor(140, 255, 120), QColor(20, 150, 30),
                 QColor(10, 90, 20));
        break;
    case 79: {   // shirt
        QPainterPath s;
        s.moveTo(5.5, 1.8);
        s.quadTo(8, 4.2, 10.5, 1.8);
        s.lineTo(15, 4.2);
        s.lineTo(13.2, 7.6);
        s.lineTo(11.6, 6.8);
        s.lineTo(11.6, 14.6);
        s.lineTo(4.4, 14.6);
        s.lineTo(4.4, 6.8);
        s.lineTo(2.8, 7.6);
        s.lineTo(1, 4.2);
        s.closeSubpath();
        outlined(p, s, QColor(120, 190, 255), QColor(30, 90, 210), QColor(15, 45, 120));
        p.setPen(QPen(QColor(255, 255, 255, 140), 0.8));
        p.drawLine(QPointF(5.2, 10.5), QPointF(10.8, 10.5));
        break;
    }
    case 82: {   // tongue
        QPainterPath lips;
        lips.moveTo(1.2, 5);
        lips.quadTo(8, 10.2, 14.8, 5);
        lips.quadTo(8, 7.4, 1.2, 5);
        QPainterPath tongue;
        tongue.moveTo(4.6, 6.6);
        tongue.lineTo(4.6, 10.5);
        tongue.quadTo(4.6, 15, 8, 15);
        tongue.quadTo(11.4, 15, 11.4, 10.5);
        tongue.lineTo(11.4, 6.6);
        tongue.closeSubpath();
        outlined(p, tongue, QColor(255, 150, 170), QColor(230, 70, 100), QColor(140, 20, 45));
        p.setPen(QPen(QColor(160, 30, 60), 0.8));
        p.drawLine(QPointF(8, 8.2), QPointF(8, 12.2));
        outlined(p, lips, QColor(230, 40, 50), QColor(150, 10, 20), QColor(100, 0, 10));
        break;
    }
    case 83: {   // four coloured arrows
        const QColor colours[4] = {{240, 40, 40}, {40, 200, 60}, {40, 110, 255}, {255, 200, 0}};
        for (int i = 0; i < 4; ++i) {
            QPainterPath head;
            head.moveTo(8, 0.8);
            head.lineTo(12.2, 5.2);
            head.lineTo(9.6, 5.2);
            head.lineTo(9.6, 7.2);
            head.lineTo(6.4, 7.2);
            head.lineTo(6.4, 5.2);
            head.lineTo(3.8, 5.2);
            head.closeSubpath();
            const QPainterPath turned = QTransform().translate(8, 8).rotate(90 * i)
                                            .translate(-8, -8).map(head);
            outlined(p, turned, lighter(colours[i], 0.35), colours[i], darker(colours[i], 0.5));
        }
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
    auto u16 = [](QByteArray& b, int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](QByteArray& b, quint32 v) { u16(b, int(v & 0xffff)); u16(b, int(v >> 16)); };
    u16(head, 0);
    u16(head, 1);
    u16(head, int(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const QImage& source : images) {
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
        QByteArray data;
        if (w >= 256) {
            QBuffer buf(&data);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        } else {
            const int maskStride = ((w + 31) / 32) * 4;
            u32(data, 40);
            u32(data, quint32(w));
            u32(data, quint32(2 * h));
            u16(data, 1);
            u16(data, 32);
            u32(data, 0);
            u32(data, quint32(w * h * 4 + maskStride * h));
            for (int i = 0; i < 4; ++i) u32(data, 0);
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
        head.append(char(w >= 256 ? 0 : w)).append(char(h >= 256 ? 0 : h));
        head.append('\0').append('\0');
        u16(head, 1);
        u16(head, 32);
        u32(head, quint32(data.size()));
        u32(head, offset);
        offset += quint32(data.size());
        body.append(data);
    }
    return head + body;
}

} // namespace art
