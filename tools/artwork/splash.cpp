// The four seasonal splash pictures (376 x 317, soft transparent edges):
// a small landscape of the season with the product's name over the sky.
#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace art {

namespace {

// The card leaves 12 px of margin on the left and right, 10 at the top and 14 at the bottom (10 +
// 293 = 303 of 317). That leaves room for the shadow that splash() drops 4 px below it.
constexpr int W = 376, H = 317;
const QRectF card(12, 10, 352, 293);

// One sine term of a ridge: amp in pixels, freq in radians per pixel, phase in radians.
struct Wave {
    double amp, freq, phase;
};

// Builds a closed region from the bottom-left corner, up along a ridge sampled every 2 px across
// the full width, and back down at the bottom-right. The ridge is base plus the sum of the waves,
// and a larger y lies lower. For example, hill(214, {{14, 0.016, 0.5}, {6, 0.045, 1}}) at x = 0
// gives 214 + 6.7 + 5.0 ≈ 225.8.
QPainterPath hill(double base, std::initializer_list<Wave> waves)
{
    QPainterPath path;
    path.moveTo(0, H);
    for (int x = 0; x <= W; x += 2) {
        double y = base;
        for (const Wave& w : waves) y += w.amp * std::sin(x * w.freq + w.phase);
        path.lineTo(x, y);
    }
    path.lineTo(W, H);
    path.closeSubpath();
    return path;
}

void fillV(QPainter& p, const QPainterPath& path, QColor top, QColor bottom)
{
    const QRectF b = path.boundingRect();
    QLinearGradient g(QPointF(0, b.top()), QPointF(0, std::min<double>(b.bottom(), H)));
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(path, g);
}

void sky(QPainter& p, std::initializer_list<std::pair<double, QColor>> stops)
{
    // Stops are (position 0..1, colour) down the full height. Below the last stop the last colour
    // carries on, as QLinearGradient pads by default.
    QLinearGradient g(0, 0, 0, H);
    for (const auto& [at, c] : stops) g.setColorAt(at, c);
    p.fillRect(QRect(0, 0, W, H), g);
}

// Opens its own painter on img, so each caller ends its painter first and begins it again
// afterwards. The haze disc has 4.5 times the core radius (72 px for r = 16) and fades from alpha
// 150 to 0 at its rim. The opaque core is drawn over it.
void sun(QImage& img, QPointF c, double r, QColor core, QColor haze)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(c, r * 4.5);
    QColor h0 = haze, h1 = haze;
    h0.setAlpha(150);
    h1.setAlpha(0);
    g.setColorAt(0, h0);
    g.setColorAt(1, h1);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r * 4.5, r * 4.5);
    p.setBrush(core);
    p.drawEllipse(c, r, r);
}

// Particles: snow, petals or leaves, soft when far, sharp when near.
void particles(QImage& img, uint32_t seed, int count, int kind)
{
    Rng rng{seed};
    QImage far = blank(W, H);
    for (int i = 0; i < count; ++i) {
        // Every third particle (i = 0, 3, 6, ...) is near and is drawn straight onto img; the rest
        // go onto far, which is blurred once after the loop. So 90 particles give 30 near ones.
        const bool near = i % 3 == 0;
        // A fresh painter for each particle means translate and rotate start from the identity
        // each time instead of piling up.
        QPainter p(near ? &img : &far);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF at(rng.range(0, W), rng.range(0, H));
        const double size = near ? rng.range(2.2, 4.2) : rng.range(1.0, 2.4);
        p.translate(at);
        p.rotate(rng.range(0, 360));
        p.setPen(Qt::NoPen);
        // Kind 0 is a snow dot and 1 an oval petal; any other value draws a leaf made of two
        // quadratic curves.
        if (kind == 0) {
            p.setBrush(QColor(255, 255, 255, near ? 230 : 170));
            p.drawEllipse(QPointF(), size * 0.6, size * 0.6);
        } else if (kind == 1) {
            p.setBrush(QColor(255, int(rng.range(170, 215)), int(rng.range(200, 230)), 230));
            p.drawEllipse(QPointF(), size * 1.1, size * 0.6);
        } else {
            static const QColor leaf[4] = {{230, 90, 20}, {250, 170, 30}, {200, 40, 20}, {170, 110, 30}};
            p.setBrush(leaf[rng.next() % 4]);
            QPainterPath l;
            l.moveTo(-size * 1.4, 0);
            l.quadTo(0, -size * 1.1, size * 1.4, 0);
            l.quadTo(0, size * 1.1, -size * 1.4, 0);
            p.drawPath(l);
        }
    }
    blur(far, 2.5);
    QPainter p(&img);
    p.drawImage(0, 0, far);
}

void title(QImage& img, QColor glowColour)
{
    QFont f = synthFont(50, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    const QPainterPath word = textPath("Lumivexor", f, QPointF(W / 2.0, 92));
    // Order matters: the shadow, then the glow, then the gradient fill, so the white letters sit
    // on top of their own halo.
    softShadow(img, word, 8, QPointF(0, 3), 170);
    glow(img, word, glowColour, 14, 0.8);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, word.boundingRect().top(), 0, word.boundingRect().bottom());
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(226, 234, 248));
    p.fillPath(word, g);
    // The six channel colours under the name, and the subtitle.
    const QRectF box = word.boundingRect();
    // Six bars span the word's width, 9 px below it, each inset 1 px on both sides to leave 2 px
    // gaps. For a 300 px word, each bar is 48 px wide and they start 50 px apart.
    const double w = box.width() / 6.0;
    for (int k = 0; k < 6; ++k) {
        QColor c = channelColour(k);
        p.fillRect(QRectF(box.left() + k * w + 1, box.bottom() + 9, w - 2, 2.5), c);
    }
    QFont s = synthFont(14, true);
    s.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    const QPainterPath sub = textPath("COLOUR MUSIC", s, QPointF(W / 2.0, box.bottom() + 26));
    // softShadow paints img itself, and a QImage can be painted by only one painter at a time, so
    // p is ended here and begun again afterwards.
    p.end();
    softShadow(img, sub, 5, QPointF(0, 1), 200);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A dark copy 1.2 px lower sits under the white subtitle as a hard edge.
    p.fillPath(sub.translated(0, 1.2), QColor(0, 0, 0, 120));
    p.fillPath(sub, QColor(255, 255, 255, 235));
}

void winter(QImage& img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    sky(p, {{0.0, QColor(6, 10, 34)}, {0.55, QColor(26, 48, 104)}, {0.8, QColor(70, 100, 160)}});
    Rng rng{17};
    for (int i = 0; i < 120; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(rng.range(60, 230))));
        p.drawEllipse(QPointF(rng.range(0, W), rng.range(0, 190)), 0.7, 0.7);
    }
    p.end();
    // Aurora ribbons.
    QImage aurora = blank(W, H);
    {
        QPainter a(&aurora);
        a.setRenderHint(QPainter::Antialiasing);
        const QColor colours[3] = {{60, 255, 160, 120}, {60, 220, 255, 90}, {200, 90, 255, 70}};
        for (int r = 0; r < 3; ++r) {
            QPainterPath ribbon;
            for (int x = -10; x <= W + 10; x += 4) {
                // Each ribbon sits 20 px higher than the one before, with a thinner pen (16, 13,
                // 10). x runs from -10 to W + 10, so the round caps fall outside the canvas.
                const double y = 150 - 20 * r + 22 * std::sin(x * 0.018 + r * 1.7) + 8 * std::sin(x * 0.05);
                x == -10 ? ribbon.moveTo(x, y) : ribbon.lineTo(x, y);
            }
            a.setPen(QPen(colours[r], 16 - 3 * r, Qt::SolidLine, Qt::RoundCap));
            a.drawPath(ribbon);
        }
    }
    blur(aurora, 14);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Plus adds the blurred colours to the sky rather than covering it; SourceOver is restored
    // before the hills are drawn.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(0, 0, aurora);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    fillV(p, hill(214, {{14, 0.016, 0.5}, {6, 0.045, 1}}), QColor(96, 126, 182), QColor(60, 86, 140));
    // Pines on the far slope.
    Rng trees{5};
    for (int i = 0; i < 26; ++i) {
        const double x = trees.range(0, W), h = trees.range(12, 26);
        // Repeats the far hill's formula from the line above (base 214 and the same two waves)
        // plus 6, so each pine stands just below that ridge; change both together. The triangle is
        // h tall and 0.64 h wide, 12.8 px for h = 20.
        const double base = 214 + 14 * std::sin(x * 0.016 + 0.5) + 6 * std::sin(x * 0.045 + 1) + 6;
        QPolygonF t;
        t << QPointF(x, base - h) << QPointF(x + h * 0.32, base) << QPointF(x - h * 0.32, base);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 34, 60));
        p.drawPolygon(t);
    }
    fillV(p, hill(246, {{12, 0.011, 2}, {5, 0.03, 0}}), QColor(236, 244, 255), QColor(170, 196, 232));
    fillV(p, hill(276, {{9, 0.014, 4}, {4, 0.04, 1}}), QColor(250, 252, 255), QColor(196, 214, 240));
    p.end();
    particles(img, 101, 90, 0);
    title(img, QColor(80, 200, 255));
}

void spring(QImage& img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    sky(p, {{0.0, QColor(96, 170, 240)}, {0.5, QColor(180, 214, 246)}, {0.75, QColor(255, 214, 222)}});
    p.end();
    sun(img, QPointF(290, 180), 16, QColor(255, 250, 230), QColor(255, 236, 190));
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    fillV(p, hill(212, {{12, 0.013, 0.3}, {5, 0.04, 2}}), QColor(168, 214, 150), QColor(120, 184, 110));
    fillV(p, hill(242, {{14, 0.01, 2.5}, {4, 0.05, 0.7}}), QColor(116, 196, 90), QColor(70, 150, 60));
    fillV(p, hill(276, {{10, 0.016, 1.2}, {3, 0.06, 0}}), QColor(84, 170, 64), QColor(40, 110, 40));
    Rng flowers{23};
    for (int i = 0; i < 160; ++i) {
        // The 160 flower dots fall only in the band from y 262 to the bottom, over the nearest
        // hill.
        const double x = flowers.range(0, W), y = flowers.range(262, H);
        static const QColor c[4] = {{255, 255, 255}, {255, 220, 60}, {255, 140, 190}, {200, 150, 255}};
        p.setPen(Qt::NoPen);
        p.setBrush(c[flowers.next() % 4]);
        p.drawEllipse(QPointF(x, y), 1.3, 1.3);
    }
    // A blossoming branch reaching in from the upper left.
    QPainterPath branch;
    // The branch starts at x = 8, outside the card, where the feathered mask hides its cut end.
    branch.moveTo(card.left() - 4, 58);
    branch.cubicTo(50, 52, 96, 36, 150, 24);
    QPainterPath twig;
    twig.moveTo(70, 47);
    twig.quadTo(88, 58, 104, 64);
    p.setPen(QPen(QColor(86, 58, 50), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(branch);
    p.setPen(QPen(QColor(86, 58, 50), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(twig);
    p.setPen(Qt::NoPen);
    Rng bloom{3};
    for (int i = 0; i < 26; ++i) {
        // Every fourth blossom (i = 3, 7, ..., 23: six in all) goes on the twig and the rest on
        // the branch. Each sits 0.1 + 0.9 × unit() of the way along its path, then is shifted by a
        // random offset.
        const bool onTwig = i % 4 == 3;
        const QPointF at = (onTwig ? twig : branch).pointAtPercent(0.1 + 0.9 * bloom.unit())
                           + QPointF(bloom.range(-6, 6), bloom.range(-6, 7));
        const double size = bloom.range(2.4, 3.4);
        for (int petal = 0; petal < 5; ++petal) {
            // Five petals 72° apart, turned by i radians per blossom so neighbours differ. Each
            // petal's centre lies size away from the heart with radius 0.9 size (3 and 2.7 px for
            // size 3), so the petals overlap.
            const double a = petal * 72 * M_PI / 180 + i;
            p.setBrush(QColor(255, 196, 218, 240));
            p.drawEllipse(at + QPointF(size * std::cos(a), size * std::sin(a)), size * 0.9, size * 0.9);
        }
        p.setBrush(QColor(236, 96, 146));
        p.drawEllipse(at, size * 0.45, size * 0.45);
    }
    p.end();
    particles(img, 202, 45, 1);
    title(img, QColor(255, 120, 180));
}

void summer(QImage& img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    sky(p, {{0.0, QColor(40, 24, 96)}, {0.35, QColor(170, 50, 110)}, {0.62, QColor(255, 130, 60)},
            {0.7, QColor(255, 196, 90)}});
    p.end();
    // The sun's centre lies on the horizon at y = 214, so the sea drawn next covers its lower
    // half.
    sun(img, QPointF(250, 214), 26, QColor(255, 236, 150), QColor(255, 170, 70));
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sea(0, 214, W, H - 214);
    QLinearGradient sg(sea.topLeft(), sea.bottomLeft());
    sg.setColorAt(0, QColor(70, 40, 110));
    sg.setColorAt(1, QColor(14, 16, 60));
    p.fillRect(sea, sg);
    Rng glints{9};
    for (int i = 0; i < 70; ++i) {
        // The glints widen with depth around the sun's x of 250. Spread = (y - 210) × 0.9 gives
        // ±5.4 px at y = 216 and about ±96 px at the bottom.
        const double y = glints.range(216, H), spread = (y - 210) * 0.9;
        const double x = 250 + glints.range(-spread, spread);
        p.setPen(QPen(QColor(255, 200, 110, int(glints.range(80, 220))), 1.2));
        p.drawLine(QPointF(x - 6, y), QPointF(x + 6, y));
    }
    // A shore and a palm in the lower left.
    QPainterPath shore;
    shore.moveTo(0, H);
    shore.lineTo(0, 246);
    shore.cubicTo(40, 240, 100, 250, 170, H);
    shore.closeSubpath();
    fillV(p, shore, QColor(52, 24, 62), QColor(22, 10, 32));
    const QColor palm(30, 12, 38);
    QPainterPath trunk;
    trunk.moveTo(58, 262);
    trunk.cubicTo(64, 220, 78, 186, 98, 158);
    p.setPen(QPen(palm, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(trunk);
    p.setPen(Qt::NoPen);
    p.setBrush(palm);
    const QPointF crown(98, 158);
    for (int i = 0; i < 7; ++i) {
        // Each frond a curved, tapering leaf that droops towards its tip.
        const double a = (-175 + i * 30) * M_PI / 180, len = 44 + 6 * (i % 2);
        const QPointF dir(std::cos(a), std::sin(a)), side(-dir.y(), dir.x());
        // The tip is lowered by 14 + 6 |cos a|, so the more level fronds droop further. The curves
        // through mid + 5 side and mid - 2 side give the frond its width.
        const QPointF tip = crown + dir * len + QPointF(0, 14 + 6 * std::abs(std::cos(a)));
        const QPointF mid = crown + dir * (len * 0.55) - QPointF(0, 6);
        QPainterPath frond;
        frond.moveTo(crown);
        frond.quadTo(mid + side * 5, tip);
        frond.quadTo(mid - side * 2, crown);
        p.drawPath(frond);
    }
    p.drawEllipse(crown, 3.5, 3.5);
    for (int b = 0; b < 3; ++b) {
        const QPointF at(300 + b * 18, 150 + b * 9);
        QPainterPath bird;
        bird.moveTo(at + QPointF(-6, -2));
        bird.quadTo(at + QPointF(-3, -4), at);
        bird.quadTo(at + QPointF(3, -4), at + QPointF(6, -2));
        p.setPen(QPen(QColor(40, 16, 50), 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(bird);
    }
    p.end();
    title(img, QColor(255, 140, 60));
}

void autumn(QImage& img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    sky(p, {{0.0, QColor(60, 40, 86)}, {0.45, QColor(200, 96, 80)}, {0.72, QColor(255, 176, 96)}});
    p.end();
    sun(img, QPointF(110, 196), 18, QColor(255, 220, 150), QColor(255, 150, 80));
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    fillV(p, hill(200, {{12, 0.014, 1}, {6, 0.05, 0}}), QColor(170, 90, 80), QColor(140, 66, 60));
    fillV(p, hill(228, {{14, 0.011, 3}, {5, 0.04, 1}}), QColor(196, 96, 40), QColor(150, 60, 26));
    Rng trees{41};
    for (int i = 0; i < 30; ++i) {
        const double x = trees.range(0, W);
        // Repeats the second hill's ridge (base 228, same two waves) plus 4, so the trees stand on
        // it; change both together. Each crown is r by 0.9 r, centred 1.6 r above the base, on a
        // trunk r tall.
        const double base = 228 + 14 * std::sin(x * 0.011 + 3) + 5 * std::sin(x * 0.04 + 1) + 4;
        const double r = trees.range(6, 11);
        static const QColor c[4] = {{240, 140, 30}, {220, 70, 30}, {250, 200, 60}, {180, 50, 30}};
        p.setPen(QPen(QColor(70, 30, 20), 1.6));
        p.drawLine(QPointF(x, base), QPointF(x, base - r));
        p.setPen(Qt::NoPen);
        p.setBrush(c[trees.next() % 4]);
        p.drawEllipse(QPointF(x, base - r - r * 0.6), r, r * 0.9);
    }
    fillV(p, hill(268, {{10, 0.015, 0.4}, {4, 0.05, 2}}), QColor(130, 60, 26), QColor(70, 30, 16));
    // A haze band from y 220 to 260, clear at both ends with alpha 60 at 240.
    QLinearGradient mist(0, 220, 0, 260);
    mist.setColorAt(0, QColor(255, 220, 200, 0));
    mist.setColorAt(0.5, QColor(255, 220, 200, 60));
    mist.setColorAt(1, QColor(255, 220, 200, 0));
    p.fillRect(QRectF(0, 220, W, 40), mist);
    p.end();
    particles(img, 303, 54, 2);
    title(img, QColor(255, 150, 50));
}

} // namespace

QImage splash(int season)
{
    QImage scene(W, H, QImage::Format_ARGB32_Premultiplied);
    scene.fill(Qt::black);
    // Any season other than 0, 1 or 2, including negative ones, gives autumn.
    switch (season) {
    case 0: winter(scene); break;
    case 1: spring(scene); break;
    case 2: summer(scene); break;
    default: autumn(scene); break;
    }
    // Soft edges: a feathered rounded card over a faint shadow.
    QImage mask = blank(W, H);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The white card is 3 px smaller on each side and then blurred by 7, so the scene fades
        // out at the card's edge.
        p.drawRoundedRect(card.adjusted(3, 3, -3, -3), 22, 22);
    }
    blur(mask, 7);
    {
        QPainter p(&scene);
        // DestinationIn keeps the scene only where the mask has alpha; everywhere else becomes
        // transparent.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    QImage out = blank(W, H);
    QPainterPath shape;
    shape.addRoundedRect(card, 22, 22);
    // The shadow takes the full card and is painted first, so only the part that spreads past the
    // faded edge shows.
    softShadow(out, shape, 12, QPointF(0, 4), 110);
    QPainter p(&out);
    p.drawImage(0, 0, scene);
    p.end();
    return out.convertToFormat(QImage::Format_ARGB32);
}

} // namespace art
