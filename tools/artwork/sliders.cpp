// Slider pictures: handles 20..51, highlight lines 52..64 and the background
// colour samples 65..71. The highlight of a horizontal slider is drawn at
// (4, 0) of its 87 x 15 canvas, that of a vertical one at (0, 4) of 15 x 87;
// the lines lie over the slots milled into the panel there.
#include "art.h"

#include <QLinearGradient>
#include <QPainter>

namespace art {

namespace {

// Colour of the line on a parameter handle, by slider number 20..33.
QColor handleAccent(int n)
{
    if (n <= 22) return {0, 210, 255};
    if (n <= 24) return {190, 196, 204};
    if (n <= 29) return {220, 200, 120};
    static const QColor last[4] = {{255, 226, 0}, {70, 255, 90}, {255, 60, 45}, {196, 90, 255}};
    return last[n - 30];
}

const QColor highlightColours[7] = {{0, 220, 255}, {200, 205, 212}, {216, 200, 120},
                                    {255, 230, 0}, {70, 255, 90},  {255, 55, 40},
                                    {196, 90, 255}};

QColor lineColour(QColor c)
{
    // Pure blue glows too dark on black; lift it a little.
    return c == QColor(0, 0, 255) ? QColor(50, 100, 255) : c;
}

// A fader cap; `horizontal` for the 24 x 15 handles, else 15 x 24.
QImage handle(bool horizontal, QColor accent)
{
    const int w = horizontal ? 24 : 15, h = horizontal ? 15 : 24;
    QImage img = blank(w, h);
    const QRectF body = horizontal ? QRectF(2.5, 1.5, 19, 12) : QRectF(1.5, 2.5, 12, 19);
    QPainterPath shape;
    shape.addRoundedRect(body, 2.4, 2.4);
    softShadow(img, shape, 2.5, QPointF(0.4, 1.2), 200);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(body.topLeft(), horizontal ? body.bottomLeft() : body.topRight());
    g.setColorAt(0.0, QColor(236, 238, 242));
    g.setColorAt(0.45, QColor(176, 180, 188));
    g.setColorAt(0.55, QColor(150, 154, 162));
    g.setColorAt(1.0, QColor(86, 90, 98));
    p.setPen(QPen(QColor(20, 22, 26, 230), 0.9));
    p.setBrush(g);
    p.drawPath(shape);
    // Grip ridges either side of the centre line.
    for (double d : {-5.0, -3.0, 3.0, 5.0}) {
        const double m = 12.0 + d;   // the handle's middle is at 12 either way
        QLineF dark = horizontal ? QLineF(m, body.top() + 2.5, m, body.bottom() - 2.5)
                                 : QLineF(body.left() + 2.5, m, body.right() - 2.5, m);
        p.setPen(QPen(QColor(40, 42, 48, 150), 0.9));
        p.drawLine(dark);
        p.setPen(QPen(QColor(255, 255, 255, 130), 0.7));
        p.drawLine(dark.translated(horizontal ? 0.9 : 0.0, horizontal ? 0.0 : 0.9));
    }
    p.end();
    // The coloured line in the middle: where the value is read.
    QPainterPath mark;
    if (horizontal)
        mark.addRoundedRect(QRectF(11, body.top() + 2, 2, body.height() - 4), 1, 1);
    else
        mark.addRoundedRect(QRectF(body.left() + 2, 11, body.width() - 4, 2), 1, 1);
    QImage lit = blank(w, h);
    glow(lit, mark, lineColour(accent), 2.2, 0.9);
    p.begin(&img);
    p.setClipPath(shape);
    p.drawImage(0, 0, lit);
    return img;
}

// A glowing line along a slot, faded towards its ends.
QImage line(bool horizontal, QColor colour, double thickness)
{
    const int w = horizontal ? 80 : 15, h = horizontal ? 15 : 78;
    QImage img = blank(w, h);
    const QRectF r = horizontal ? QRectF(3, 7.5 - thickness / 2, 73, thickness)
                                : QRectF(7.5 - thickness / 2, 3, thickness, 73);
    QPainterPath path;
    path.addRoundedRect(r, thickness / 2, thickness / 2);
    glow(img, path, lineColour(colour), 3.2, 1.3);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(QPointF(0, 0), horizontal ? QPointF(w, 0) : QPointF(0, h));
    fade.setColorAt(0.0, QColor(0, 0, 0, 0));
    fade.setColorAt(0.09, QColor(0, 0, 0, 255));
    fade.setColorAt(0.91, QColor(0, 0, 0, 255));
    fade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(img.rect(), fade);
    return img;
}

} // namespace

QImage sliderPicture(int n)
{
    if (n >= 20 && n <= 33) return handle(true, handleAccent(n));
    if (n >= 34 && n <= 51) return handle(false, channelColour(n - 34));
    if (n >= 52 && n <= 58) return line(true, highlightColours[n - 52], 1.8);
    if (n >= 59 && n <= 64) return line(false, channelColour(n - 59), 1.8);
    if (n >= 65 && n <= 70) return line(true, channelColour(n - 65), 3.4);
    if (n == 71) return line(true, QColor(255, 255, 255), 3.4);
    return {};
}

} // namespace art
