// Level display backgrounds 86..88 and the remote-control picture 89.
#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace art {

// 18 bars, 8 pixels wide at a 10-pixel pitch, 60 rows. The display blacks out
// each bar from the top down to its level, so every row must look finished:
// LED cells three rows high, brighter towards the top.
QImage displayPicture(int number)
{
    const bool alpha = number != 88;
    QImage img(178, 60, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(alpha ? QColor(0, 0, 0, 0) : QColor(0, 0, 0));
    for (int k = 0; k < 18; ++k) {
        int colourIndex = k % 6;
        if (number == 87) colourIndex = k / 3;
        if (number == 88) colourIndex = 5 - k / 3;
        const QColor c = channelColour(colourIndex);
        for (int y = 0; y < 60; ++y) {
            const double height = 1.0 - y / 59.0;                 // 0 bottom .. 1 top
            double level = 0.58 + 0.42 * height;
            const bool gap = y % 3 == 2;
            for (int x = 0; x < 8; ++x) {
                const double across = 1.0 - std::abs(x - 3.5) / 4.5;   // rounded tube
                double v = level * (0.72 + 0.28 * across);
                double white = 0.1 * across * across * height;   // a hint of sheen, the hue stays
                if (c == QColor(0, 0, 255)) white += 0.12 * across;
                if (gap) {
                    v *= 0.32;
                    white = 0;
                }
                auto ch = [&](int comp) {
                    const double lit = comp * v + 255.0 * white;
                    return std::clamp(int(std::lround(lit)), 0, 255);
                };
                img.setPixel(10 * k + x, y, qRgba(ch(c.red()), ch(c.green()), ch(c.blue()), 255));
            }
        }
    }
    return img;
}

QImage remotePicture()
{
    QImage img = blank(17, 67);
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 1.0, 14, 65), 5, 5);
    softShadow(img, body, 2, QPointF(0, 0.8), 160);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(QPointF(1.5, 0), QPointF(15.5, 0));
    g.setColorAt(0, QColor(92, 96, 104));
    g.setColorAt(0.35, QColor(58, 61, 67));
    g.setColorAt(1, QColor(22, 23, 26));
    p.setPen(QPen(QColor(0, 0, 0, 220), 0.8));
    p.setBrush(g);
    p.drawPath(body);
    // Infrared window.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 14, 20));
    p.drawRoundedRect(QRectF(4.5, 2.6, 8, 3.2), 1.5, 1.5);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawRoundedRect(QRectF(5.5, 2.9, 3.5, 1.1), 0.5, 0.5);
    // Power key.
    p.setBrush(QColor(220, 40, 35));
    p.drawEllipse(QPointF(8.5, 10.5), 2.0, 2.0);
    // Direction pad.
    p.setBrush(QColor(150, 155, 165));
    p.drawEllipse(QPointF(8.5, 20.5), 4.6, 4.6);
    p.setBrush(QColor(40, 42, 48));
    p.drawEllipse(QPointF(8.5, 20.5), 1.7, 1.7);
    p.setPen(QPen(QColor(60, 62, 70), 0.6));
    p.drawLine(QPointF(8.5, 16.3), QPointF(8.5, 18.4));
    p.drawLine(QPointF(8.5, 22.6), QPointF(8.5, 24.7));
    p.drawLine(QPointF(4.3, 20.5), QPointF(6.4, 20.5));
    p.drawLine(QPointF(10.6, 20.5), QPointF(12.7, 20.5));
    // Keys: one row in the channel colours, then grey number keys.
    p.setPen(Qt::NoPen);
    for (int col = 0; col < 3; ++col) {
        QColor c = channelColour(col * 2);
        p.setBrush(darker(c, 0.15));
        p.drawRoundedRect(QRectF(3.6 + 4 * col, 29, 2.8, 2.4), 0.8, 0.8);
    }
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) {
            p.setBrush(QColor(176, 180, 188));
            p.drawRoundedRect(QRectF(3.6 + 4 * col, 35 + 5 * row, 2.8, 2.6), 0.8, 0.8);
            p.setBrush(QColor(255, 255, 255, 90));
            p.drawRect(QRectF(4.0 + 4 * col, 35.3 + 5 * row, 2.0, 0.6));
        }
    // Edge light along the left.
    p.setPen(QPen(QColor(255, 255, 255, 60), 0.7));
    p.drawLine(QPointF(2.4, 6), QPointF(2.4, 61));
    return img;
}

} // namespace art
