// The application icon: the level display in a rounded metal bezel, bars in
// the channel colours with the same neon glow as the window's display.
#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace art {

namespace {

// Drawn at four times the size asked for and scaled down, so the small sizes
// stay crisp; fewer, wider bars where the icon is small.
QImage drawIcon(int size)
{
    const int big = size * 4;
    const double u = big / 256.0;                 // drawing units: 256 across
    QImage img = blank(big, big);

    QPainterPath bezel;
    bezel.addRoundedRect(QRectF(12 * u, 12 * u, 232 * u, 232 * u), 46 * u, 46 * u);
    softShadow(img, bezel, 6 * u, QPointF(0, 5 * u), 120);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient metal(0, 12 * u, 0, 244 * u);
        metal.setColorAt(0, QColor(150, 170, 196));
        metal.setColorAt(0.5, QColor(62, 78, 104));
        metal.setColorAt(1, QColor(28, 36, 52));
        p.setPen(QPen(QColor(12, 16, 26), 3 * u));
        p.setBrush(metal);
        p.drawPath(bezel);

        QPainterPath screen;
        screen.addRoundedRect(QRectF(34 * u, 34 * u, 188 * u, 188 * u), 26 * u, 26 * u);
        QRadialGradient dark(QPointF(128 * u, 90 * u), 170 * u);
        dark.setColorAt(0, QColor(22, 30, 48));
        dark.setColorAt(1, QColor(4, 6, 12));
        p.setPen(QPen(QColor(200, 220, 255, 90), 2 * u));
        p.setBrush(dark);
        p.drawPath(screen);
    }

    const bool small = size <= 24;
    const int bars = small ? 4 : 6;
    const double left = 50 * u, right = 206 * u, bottom = 200 * u, top = 52 * u;
    const double pitch = (right - left) / bars;
    const double width = pitch * (small ? 0.66 : 0.58);
    // A music-like outline: low bands high, a peak in the middle, a falling top.
    const double heightsWide[6] = {0.62, 0.9, 0.7, 1.0, 0.78, 0.5};
    const double heightsSmall[4] = {0.7, 1.0, 0.6, 0.85};
    const int coloursSmall[4] = {0, 2, 3, 4};   // red, yellow, green, blue
    for (int i = 0; i < bars; ++i) {
        const double h = (small ? heightsSmall[i] : heightsWide[i]) * (bottom - top);
        const QColor c = channelColour(small ? coloursSmall[i] : i);   // red .. magenta
        QPainterPath bar;
        bar.addRoundedRect(QRectF(left + pitch * i + (pitch - width) / 2, bottom - h, width, h),
                           width * 0.3, width * 0.3);
        glow(img, bar, c, (small ? 10 : 14) * u, 0.9);
    }

    // Sheen over the upper half of the screen.
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath sheen;
        sheen.addRoundedRect(QRectF(40 * u, 38 * u, 176 * u, 70 * u), 22 * u, 22 * u);
        QLinearGradient g(0, 38 * u, 0, 108 * u);
        g.setColorAt(0, QColor(255, 255, 255, 46));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(sheen);
    }
    return img.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage appIcon(int size) { return drawIcon(size); }

} // namespace art
