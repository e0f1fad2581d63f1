// Effects shared by all pictures: blur, glow, shadow, grain, colours, fonts.
#include "art.h"

#include <QFontDatabase>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace art {

QImage blank(int w, int h)
{
    // Premultiplied ARGB is the format blur works in; the fill makes every pixel clear.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

namespace {

// One box pass of radius r along rows (horizontal) or columns, all four bytes.
void boxPass(QImage& img, int r, bool horizontal)
{
    // Blurs every row or every column in place with a running sum over 2r + 1 samples. Each line
    // is copied first, so the sums read unblurred values. Samples past the edge count as zero
    // while the divisor stays 2r + 1, so edges fade toward clear.
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w, len = horizontal ? w : h;
    std::vector<uint32_t> line(len);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uint32_t& {
            return horizontal ? reinterpret_cast<uint32_t*>(img.scanLine(l))[i]
                              : reinterpret_cast<uint32_t*>(img.scanLine(i))[l];
        };
        for (int i = 0; i < len; ++i) line[i] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= len) return;
            const uint32_t v = line[i];
            // Each of the four bytes is summed on its own, which premultiplied pixels allow.
            for (int c = 0; c < 4; ++c) sum[c] += sign * int((v >> (8 * c)) & 0xff);
        };
        for (int i = -r; i <= r; ++i) add(i, 1);
        const int n = 2 * r + 1;
        for (int i = 0; i < len; ++i) {
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= uint32_t((sum[c] + n / 2) / n) << (8 * c);
            at(i) = out;
            // Slides the window one step: the sample leaving on the left is dropped and the one
            // entering on the right is added.
            add(i - r, -1);
            add(i + r + 1, 1);
        }
    }
}

} // namespace

void blur(QImage& img, double radius)
{
    if (img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes each way approximate a Gaussian. The box radius is half the requested one,
    // rounded half away from zero and at least 1: radius 7 gives 4, radius 1.6 gives 1.
    const int r = std::max(1, int(std::lround(radius / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(img, r, true);
        boxPass(img, r, false);
    }
}

void glow(QImage& img, const QPainterPath& shape, QColor colour, double halo,
          double strength)
{
    // The shape is painted once on a clear layer; a wide copy blurred by halo and a tight copy
    // blurred by a third of it become the halo, and the shape itself, lightened 55% toward white,
    // is filled over both.
    QImage layer = blank(img.width(), img.height());
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, colour);
    }
    QImage wide = layer, tight = layer;
    blur(wide, halo);
    blur(tight, std::max(1.0, halo / 3.0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // strength counts layers of the wide halo, the last one partial: 1.6 draws it once at opacity
    // 1 and once at 0.6.
    for (double s = strength; s > 0.0; s -= 1.0) {
        p.setOpacity(std::min(1.0, s));
        p.drawImage(0, 0, wide);
    }
    p.setOpacity(1.0);
    p.drawImage(0, 0, tight);
    p.fillPath(shape, lighter(colour, 0.55));
}

void softShadow(QImage& img, const QPainterPath& shape, double radius,
                QPointF offset, int alpha)
{
    QImage layer = blank(img.width(), img.height());
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // The offset moves the shape before blurring, so the shadow lands displaced under the
        // shape.
        p.translate(offset);
        p.fillPath(shape, QColor(0, 0, 0, alpha));
    }
    blur(layer, radius);
    QPainter p(&img);
    p.drawImage(0, 0, layer);
}

uint32_t Rng::next()
{
    // xorshift32: the same sequence everywhere, unlike the std distributions.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// The top 24 bits divided by 2^24 give a value in [0, 1).
double Rng::unit() { return (next() >> 8) / double(1u << 24); }

double Rng::range(double lo, double hi) { return lo + (hi - lo) * unit(); }

std::vector<float> brushedGrain(int w, int h, uint32_t seed, int streak)
{
    // Setting the low bit keeps the state nonzero, because xorshift stays at zero once it is
    // there.
    Rng rng{seed | 1u};
    std::vector<float> out(size_t(w) * h);
    std::vector<float> row(w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) row[x] = float(rng.unit() * 2.0 - 1.0);
        // Long running mean along x: the streaks of the brush.
        float sum = 0;
        // Indices wrap modulo w, so the streaks run on across the left and right edges.
        for (int i = -streak; i <= streak; ++i) sum += row[(i + w) % w];
        const float rowTone = float(rng.unit() * 2.0 - 1.0);
        for (int x = 0; x < w; ++x) {
            // Averaging 2 * streak + 1 random values shrinks their spread as streak grows;
            // multiplying by sqrt(streak) restores a comparable scale. The three weights add up to
            // 1.
            const float streakValue = sum / float(2 * streak + 1) * std::sqrt(float(streak));
            out[size_t(y) * w + x] = 0.55f * streakValue + 0.25f * rowTone
                                   + 0.2f * float(rng.unit() * 2.0 - 1.0);
            // Slides the window one step to the right, wrapping around the row.
            sum += row[(x + streak + 1) % w] - row[(x - streak + w) % w];
        }
    }
    return out;
}

QColor mix(QColor a, QColor b, double t)
{
    // Interpolates each channel, alpha included, and rounds: t = 0 gives a and t = 1 gives b.
    auto m = [t](double x, double y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()),
                  m(a.alpha(), b.alpha()));
}

// Both keep c's alpha: lighter on (255, 46, 32) with t = 0.55 gives (255, 161, 155).
QColor lighter(QColor c, double t) { return mix(c, QColor(255, 255, 255, c.alpha()), t); }
QColor darker(QColor c, double t) { return mix(c, QColor(0, 0, 0, c.alpha()), t); }

QColor channelColour(int k)
{
    static const QColor colours[6] = {{255, 0, 0},   {255, 102, 51}, {255, 255, 0},
                                      {0, 255, 0},   {0, 0, 255},    {255, 0, 255}};
    // The double modulo maps negative k into range too: -1 becomes 5.
    return colours[((k % 6) + 6) % 6];
}

bool loadFonts(const QString& fontFolder)
{
    // addApplicationFont returns -1 on failure; with &&, the second font is not loaded if the
    // first one fails.
    return QFontDatabase::addApplicationFont(fontFolder + "/SonyFont.ttf") >= 0
        && QFontDatabase::addApplicationFont(fontFolder + "/Synthetique.ttf") >= 0;
}

static QFont makeFont(const char* family, double px, bool bold)
{
    QFont f(QString::fromLatin1(family));
    // Sizes below half a pixel round to 0, so they are clamped to 1.
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont sonyFont(double px, bool bold) { return makeFont("SonyFont", px, bold); }
QFont synthFont(double px, bool bold) { return makeFont("Synthetique", px, bold); }

QPainterPath textPath(const QString& text, const QFont& font, QPointF centre)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    // Centres the text's ink box on centre, rather than the baseline origin that addText uses.
    path.translate(centre - box.center());
    return path;
}

} // namespace art
