// Frames of the About video (320 x 240, 25 per second, 14 s): the panel
// with its level display playing to a made-up tune while the view closes in
// on the display, then a title card: the name glowing over a large level
// display that keeps dancing and settles at the end, so that the last frame
// (shown until the video plays again) is a quiet picture of its own.
#include "art.h"
#include "layout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>

namespace art {

namespace {

constexpr int W = 320, H = 240;
constexpr double fps = 25.0;
using Levels = std::array<double, 18>;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double ease(double x) { x = clamp01(x); return x * x * (3 - 2 * x); }
double ramp(double t, double from, double to) { return ease((t - from) / (to - from)); }

// The tune: a kick on every beat for the low bars, a snare between them,
// hi-hats on the eighths for the top, and a melody wandering over the
// middle; loudness comes in over the first second and goes at the end.
Levels tune(double t, Rng& rng)
{
    const double beat = 0.5;
    const double sinceKick = std::fmod(t, beat);
    const double sinceSnare = std::fmod(t + beat, 2 * beat);
    const double sinceHat = std::fmod(t, beat / 2);
    const double kick = std::exp(-sinceKick / 0.11);
    const double snare = sinceSnare < 0.5 * beat ? std::exp(-sinceSnare / 0.09) : 0.0;
    const double hat = std::exp(-sinceHat / 0.05);
    const double melodyAt = 0.45 + 0.22 * std::sin(t * 1.3) + 0.08 * std::sin(t * 3.7);
    // At the end the music stops and the steady background light stays: two
    // cells in every bar.
    const double loud = ramp(t, 0.2, 1.2), rest = ramp(t, 11.4, 13.0);
    constexpr double background = 0.12;
    Levels out{};
    for (int k = 0; k < 18; ++k) {
        const double f = k / 17.0;
        double v = 0.85 * kick * std::pow(1.0 - f, 2.2);
        v += 0.55 * snare * std::exp(-std::pow((f - 0.55) / 0.22, 2));
        v += 0.45 * hat * std::pow(f, 3);
        v += (0.55 + 0.15 * std::sin(t * 2.1)) * std::exp(-std::pow((f - melodyAt) / 0.13, 2));
        v += 0.12 + 0.1 * rng.unit();
        out[k] = clamp01(v * loud * (1 - rest) + background * rest);
    }
    return out;
}

// The display's dynamics: a bar jumps up at once and falls at a fixed rate.
struct Meter {
    Levels shown{};
    Rng rng{20260415};
    const Levels& step(double t)
    {
        const Levels target = tune(t, rng);
        for (int k = 0; k < 18; ++k)
            shown[k] = std::max(target[k], shown[k] - 2.2 / fps);
        return shown;
    }
};

// The panel's top plate as a user sees it, with the levels in its display
// and the name in the notice area.
QImage panelFrame(const QImage& dressed, const QImage& bare, const Levels& levels)
{
    using namespace layout;
    QImage img = dressed.copy(0, 0, width, topHeight);
    QPainter p(&img);
    static const QImage bars = displayPicture(86);
    QImage level(indicator.size(), QImage::Format_RGB32);
    level.fill(Qt::black);
    {
        QPainter d(&level);
        d.drawImage(0, 0, bars);
        for (int k = 0; k < 18; ++k)
            d.fillRect(10 * k, 0, 8, 60 - int(std::lround(levels[k] * 60)), Qt::black);
    }
    p.drawImage(indicator.topLeft(), level);
    const QRect strip = noticeStrip.toAlignedRect();
    p.drawImage(strip.topLeft(), bare, strip);
    p.setFont(synthFont(17));
    p.setPen(QColor(0, 180, 255));
    p.drawText(noticeStrip, Qt::AlignCenter, "Lumivexor " LV_VERSION);
    return img;
}

void backdrop(QPainter& p)
{
    QRadialGradient g(QPointF(W / 2.0, H * 0.42), W * 0.75);
    g.setColorAt(0, QColor(22, 34, 66));
    g.setColorAt(0.6, QColor(8, 12, 28));
    g.setColorAt(1, QColor(2, 3, 8));
    p.fillRect(QRect(0, 0, W, H), g);
}

// First shot: the panel, the view closing in on the display.
QImage panelShot(const QImage& plate, double t)
{
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    backdrop(p);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = ease(t / 5.6);
    const double scale = 0.7 + (1.62 - 0.7) * k;
    const QPointF centre = QPointF(221.5, 97.5) * (1 - k) + QPointF(221, 82) * k;
    p.translate(W / 2.0, H / 2.0);
    p.scale(scale, scale);
    p.translate(-centre);
    // A soft shadow under the plate, then the plate.
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, plate.width(), plate.height()), 8, 8);
    for (int i = 6; i >= 1; --i)
        p.fillPath(body.translated(0, i * 1.5), QColor(0, 0, 0, 22));
    p.setClipPath(body);
    p.drawImage(0, 0, plate);
    return img;
}

// The title card's parts that do not move, drawn once.
struct Card {
    QImage title, strip, subtitle, version;
};

Card makeCard()
{
    Card c{blank(W, H), blank(W, H), blank(W, H), blank(W, H)};
    QFont f = synthFont(44, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    const QPainterPath word = textPath("Lumivexor", f, QPointF(W / 2.0, 58));
    softShadow(c.title, word, 8, QPointF(0, 3), 170);
    glow(c.title, word, QColor(70, 190, 255), 14, 0.9);
    {
        QPainter p(&c.title);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF b = word.boundingRect();
        QLinearGradient g(0, b.top(), 0, b.bottom());
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(222, 232, 250));
        p.fillPath(word, g);
    }
    const QRectF box = word.boundingRect();
    {
        QPainter p(&c.strip);
        const double w = box.width() / 6.0;
        for (int k = 0; k < 6; ++k)
            p.fillRect(QRectF(box.left() + k * w + 1, box.bottom() + 8, w - 2, 2.5), channelColour(k));
    }
    QFont s = synthFont(13, true);
    s.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    const QPainterPath sub = textPath("COLOUR MUSIC", s, QPointF(W / 2.0, box.bottom() + 24));
    softShadow(c.subtitle, sub, 4, QPointF(0, 1), 200);
    {
        QPainter p(&c.subtitle);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(sub, QColor(255, 255, 255, 230));
    }
    QFont v = sonyFont(11);
    v.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    const QPainterPath ver = textPath("version " LV_VERSION, v, QPointF(W / 2.0, H - 11));
    QPainter p(&c.version);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ver, QColor(150, 176, 214));
    return c;
}

// The large level display of the title card: 18 bars of LED cells with a
// glow behind them and their reflection on the floor.
void bigBars(QImage& img, const Levels& levels)
{
    constexpr double pitch = 16, barW = 12, cell = 5, floorY = 196, maxH = 84;
    const double x0 = (W - (18 * pitch - (pitch - barW))) / 2.0;
    QImage bars = blank(W, H);
    {
        QPainter p(&bars);
        for (int k = 0; k < 18; ++k) {
            const QColor c = channelColour(k);
            const int cells = int(std::lround(levels[k] * maxH / cell));
            for (int i = 0; i < cells; ++i) {
                const double y = floorY - (i + 1) * cell;
                const double up = double(i) / (maxH / cell);
                p.fillRect(QRectF(x0 + k * pitch, y + 1, barW, cell - 1.4), lighter(c, 0.12 * up));
            }
        }
    }
    QImage halo = bars;
    blur(halo, 10);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setOpacity(0.9);
    p.drawImage(0, 0, halo);
    p.setOpacity(1.0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, bars);
    // Reflection: the bars mirrored under the floor line, fading out.
    QImage mirror = bars.copy(0, int(floorY - 40), W, 40).mirrored(false, true);
    {
        QPainter m(&mirror);
        m.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient g(0, 0, 0, mirror.height());
        g.setColorAt(0, QColor(0, 0, 0, 90));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        m.fillRect(mirror.rect(), g);
    }
    p.drawImage(0, int(floorY) + 1, mirror);
    p.fillRect(QRectF(x0 - 6, floorY, 18 * pitch + 8, 1), QColor(120, 150, 200, 60));
}

QImage cardShot(const Card& card, const Levels& levels, double t)
{
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    backdrop(p);
    p.end();
    bigBars(img, levels);
    p.begin(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The name comes in growing slightly, then the colours, the subtitle
    // and the version.
    const double in = ramp(t, 5.6, 7.2);
    p.save();
    p.setOpacity(in);
    const double grow = 0.92 + 0.08 * in;
    p.translate(W / 2.0, 58);
    p.scale(grow, grow);
    p.translate(-W / 2.0, -58);
    p.drawImage(0, 0, card.title);
    p.restore();
    const double open = ramp(t, 6.6, 7.6);
    p.setClipRect(QRectF(W / 2.0 * (1 - open), 0, W * open, H));
    p.drawImage(0, 0, card.strip);
    p.setClipping(false);
    p.setOpacity(ramp(t, 7.2, 8.2));
    p.drawImage(0, 0, card.subtitle);
    p.setOpacity(ramp(t, 8.0, 9.0));
    p.drawImage(0, 0, card.version);
    p.setOpacity(1.0);
    // A gleam running once over the name.
    const double sweep = (t - 9.6) / 1.1;
    if (sweep > 0 && sweep < 1) {
        QImage gleam = card.title;
        QPainter g(&gleam);
        g.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const double x = -60 + (W + 120) * sweep;
        QLinearGradient lg(x - 30, 0, x + 30, 0);
        lg.setColorAt(0, QColor(255, 255, 255, 0));
        lg.setColorAt(0.5, QColor(255, 255, 255, 200));
        lg.setColorAt(1, QColor(255, 255, 255, 0));
        g.fillRect(gleam.rect(), lg);
        g.end();
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawImage(0, 0, gleam);
    }
    return img;
}

QImage blend(const QImage& a, const QImage& b, double t)
{
    QImage out = a;
    QPainter p(&out);
    p.setOpacity(t);
    p.drawImage(0, 0, b);
    return out;
}

QImage fadeFromBlack(QImage img, double t)
{
    if (t >= 1) return img;
    QPainter p(&img);
    p.setOpacity(1 - t);
    p.fillRect(img.rect(), Qt::black);
    return img;
}

} // namespace

void aboutVideoFrames(const QImage& dressedPanel, const QImage& barePanel,
                      const std::function<void(int, const QImage&)>& frame)
{
    Meter meter;
    const Card card = makeCard();
    for (int n = 0; n < aboutVideoFrameCount; ++n) {
        const double t = n / fps;
        const Levels& levels = meter.step(t);
        QImage img;
        if (t < 6.0) img = panelShot(panelFrame(dressedPanel, barePanel, levels), t);
        if (t >= 5.4) {
            const QImage card2 = cardShot(card, levels, t);
            img = img.isNull() ? card2 : blend(img, card2, ramp(t, 5.4, 6.0));
        }
        frame(n, fadeFromBlack(img, t / 0.8).convertToFormat(QImage::Format_RGB32));
    }
}

} // namespace art
