// The extension plate of the panel (y 195..420): channel sliders with their
// +24 / 0 / -24 scale, parameter sliders, the small key column, reset key.
#include "art.h"
#include "layout.h"

#include <QLinearGradient>
#include <QPainter>

namespace art {

using namespace layout;

// A recessed area with a soft inner shadow along its top and left.
static void inset(QImage& img, QRectF r, const Palette& pal, double radius)
{
    // Opened before any shadow work. The painter lives to the end of the function and draws only
    // fills and lines.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath area;
    area.addRoundedRect(r, radius, radius);
    // Light plates (lightness above 128, such as the silver palette) get a lighter darkening,
    // alpha 28, than dark ones, alpha 55.
    p.fillPath(area, QColor(0, 0, 0, pal.plate.lightness() > 128 ? 28 : 55));
    // The clip keeps the 6 px top and 4 px left inner shadows inside the rounded area.
    p.setClipPath(area);
    QLinearGradient top(r.topLeft(), r.topLeft() + QPointF(0, 6));
    top.setColorAt(0, QColor(0, 0, 0, 110));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(r, top);
    QLinearGradient left(r.topLeft(), r.topLeft() + QPointF(4, 0));
    left.setColorAt(0, QColor(0, 0, 0, 70));
    left.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(r, left);
    // Clipping is turned off so the highlight lines can sit half a pixel outside the bottom and
    // right edges. Each line is shortened by the radius at both ends so it stays off the rounded
    // corners.
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 45), 1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(r.left() + radius, r.bottom() + 0.5),
               QPointF(r.right() - radius, r.bottom() + 0.5));
    p.drawLine(QPointF(r.right() + 0.5, r.top() + radius),
               QPointF(r.right() + 0.5, r.bottom() - radius));
}

// A slot milled into the plate: dark with a light lower lip.
static void groove(QPainter& p, QRectF r)
{
    // A radius of half the short side gives fully rounded, pill-shaped ends.
    const double rad = std::min(r.width(), r.height()) / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // The light lip is drawn first, 0.6 px right and 0.8 px down, so only its lower-right edge
    // shows past the dark slot. A fully black core, inset 0.4 px, then deepens the slot.
    p.drawRoundedRect(r.translated(0.6, 0.8), rad, rad);
    p.setBrush(QColor(0, 0, 0, 235));
    p.drawRoundedRect(r, rad, rad);
    p.setBrush(QColor(0, 0, 0, 255));
    p.drawRoundedRect(r.adjusted(0.4, 0.4, -0.4, -0.4), rad, rad);
}

static void scaleText(QPainter& p, const QString& text, QPointF rightCentre, const Palette& pal)
{
    // The path is built at the origin and then shifted so that its right edge lands on
    // rightCentre.x(), which right-aligns the scale numbers at x = 28.
    const QPainterPath path = textPath(text, sonyFont(9), QPointF());
    const QRectF box = path.boundingRect();
    engraveText(p, path.translated(rightCentre.x() - box.right(), rightCentre.y()), pal.engrave);
}

static void channelBankArt(QImage& img, const Palette& pal)
{
    inset(img, channelBank, pal, 4);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double left = channelBank.left() + 3, right = channelBank.right() - 3;
    // Scale lines across the bank: +24, +12, 0, -12, -24 dB.
    for (int i = 0; i <= 4; ++i) {
        // Five evenly spaced lines from dbPlus24 down to dbMinus24. The middle one, i = 2 (0 dB),
        // is solid and brighter; the others are dotted.
        const double y = dbPlus24 + i * (dbMinus24 - dbPlus24) / 4.0 + 0.5;
        QColor c = pal.engrave;
        c.setAlpha(i == 2 ? 95 : 42);
        p.setPen(QPen(c, i == 2 ? 1.0 : 0.8, i == 2 ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
    // Group dividers between the three groups of six channels.
    for (int g = 1; g < 3; ++g) {
        // Dividers every 90 px from channelX0, at g = 1 and 2, each drawn as a dark line with a
        // light line beside it, like a cut.
        const double x = channelX0 + 90 * g;
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.drawLine(QPointF(x - 0.5, channelBank.top() + 4), QPointF(x - 0.5, channelBank.bottom() - 4));
        p.setPen(QPen(QColor(255, 255, 255, 28), 1));
        p.drawLine(QPointF(x + 0.5, channelBank.top() + 4), QPointF(x + 0.5, channelBank.bottom() - 4));
    }
    for (int k = 0; k < 18; ++k) {
        // The centre of slot k, 7.5 px right of its pitch origin.
        const double cx = channelX0 + channelPitch * k + 7.5;
        // Short ticks beside each slot, every 6 dB.
        for (int j = 0; j <= 8; ++j) {
            // Eight intervals between +24 and -24 dB give 6 dB per tick. Ticks j = 0, 4 and 8
            // (+24, 0, -24) are longer and brighter.
            const double y = dbPlus24 + j * (dbMinus24 - dbPlus24) / 8.0 + 0.5;
            const double len = (j % 4 == 0) ? 4.5 : 2.5;
            QColor c = pal.engrave;
            c.setAlpha(j % 4 == 0 ? 170 : 110);
            p.setPen(QPen(c, 0.9));
            // Ticks are drawn on both sides, starting 3.2 px from the slot centre so they clear
            // the 3 px groove.
            p.drawLine(QPointF(cx - 3.2 - len, y), QPointF(cx - 3.2, y));
            p.drawLine(QPointF(cx + 3.2, y), QPointF(cx + 3.2 + len, y));
        }
        groove(p, QRectF(cx - 1.5, grooveTop, 3, grooveBottom - grooveTop));
        // Channel colour mark above the slot, like a small lamp lens.
        const QRectF lamp(cx - 4, 201.5, 8, 4);
        QColor c = channelColour(k);
        QLinearGradient lg(lamp.topLeft(), lamp.bottomLeft());
        lg.setColorAt(0, lighter(c, 0.35));
        lg.setColorAt(1, darker(c, 0.25));
        p.setPen(QPen(QColor(0, 0, 0, 160), 0.8));
        p.setBrush(lg);
        p.drawRoundedRect(lamp, 1.6, 1.6);
    }
    scaleText(p, "+24", QPointF(28, dbPlus24 + 0.5), pal);
    scaleText(p, "0", QPointF(28, db0 + 0.5), pal);
    scaleText(p, "-24", QPointF(28, dbMinus24 + 0.5), pal);
    const QPainterPath db = textPath("dB", sonyFont(8), QPointF(23, 209));
    // "dB" is pushed 35 % toward the plate colour so it reads fainter than the numbers.
    engraveText(p, db, mix(pal.engrave, pal.plate, 0.35));
}

static void paramBankArt(QImage& img, const Palette& pal)
{
    inset(img, paramBank, pal, 4);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < paramRows; ++row) {
            const double x = paramX[col], y = paramY0 + paramPitch * row;
            // Handle centres run from x + 12 to x + 75: ticks at the eighths.
            for (int j = 0; j <= 8; ++j) {
                // Nine ticks over the 63 px of handle travel. For example j = 4 lands at x + 43.5,
                // the middle.
                const double tx = x + 12 + 63.0 * j / 8.0 + 0.5;
                QColor c = pal.engrave;
                c.setAlpha(j % 4 == 0 ? 150 : 80);
                p.setPen(QPen(c, 0.8));
                // Each tick has an upper mark (y + 2.5 down) and a lower one (from y + 10). At the
                // quarter positions (j = 0, 4, 8) both marks are longer; between them the lower
                // mark is only 0.4 px.
                p.drawLine(QPointF(tx, y + 2.5), QPointF(tx, y + (j % 4 == 0 ? 5.0 : 4.6)));
                p.drawLine(QPointF(tx, y + 10.0), QPointF(tx, y + (j % 4 == 0 ? 12.5 : 10.4)));
            }
            // The 75 × 3 slot spans x + 6 to x + 81, centred between the two rows of ticks.
            groove(p, QRectF(x + 6, y + 6, 75, 3));
        }
    }
    // Divider between the two columns and a separator above the last two rows.
    p.setPen(QPen(QColor(0, 0, 0, 110), 1));
    // A fixed x of 221 separates the two columns.
    p.drawLine(QPointF(221.0, paramBank.top() + 4), QPointF(221.0, paramBank.bottom() - 4));
    QColor c = pal.engrave;
    c.setAlpha(50);
    p.setPen(QPen(c, 0.8, Qt::DotLine));
    // The dotted line lies at y 375, where preview places the last slider rows (gadgets 30–33).
    p.drawLine(QPointF(paramBank.left() + 6, 375), QPointF(paramBank.right() - 6, 375));
}

static void smallKeys(QImage& img, const Palette& pal)
{
    inset(img, keyBank, pal, 3);
    static const char glyphs[keys] = {'p', 'f', 'm', 't', 'a'};
    for (int i = 0; i < keys; ++i) {
        // Keys are 21 × 12 px, inset 1.5 px within each keyPitch cell.
        const QRectF key(keyX + 1.5, keyY0 + keyPitch * i + 1.5, 21, 12);
        QPainterPath body;
        body.addRoundedRect(key, 2.5, 2.5);
        // The shadow comes before this iteration's painter opens. That painter is destroyed at the
        // end of the iteration, so the next key's softShadow finds no active painter.
        softShadow(img, body, 2, QPointF(0, 1), 170);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(key.topLeft(), key.bottomLeft());
        g.setColorAt(0, lighter(pal.keyFace, 0.2));
        g.setColorAt(1, darker(pal.keyFace, 0.4));
        p.setPen(QPen(QColor(0, 0, 0, 200), 0.8));
        p.setBrush(g);
        p.drawPath(body);
        p.setPen(QPen(QColor(255, 255, 255, 45), 0.8));
        p.drawLine(QPointF(key.left() + 2, key.top() + 0.8), QPointF(key.right() - 2, key.top() + 0.8));
        // The glyph centre sits 12 px right of keyX and 7.5 px down the cell, in the middle of the
        // key.
        const QPointF centre(keyX + 12, keyY0 + keyPitch * i + 7.5);
        const QPainterPath sym = buttonGlyph(glyphs[i], centre, 7.5);
        p.fillPath(sym.translated(0, 0.6), QColor(0, 0, 0, 120));
        p.fillPath(sym, QColor(196, 202, 212, 200));
    }
}

void paintExtension(QImage& img, const Palette& pal)
{
    // Covers everything below topHeight with opaque grain, seeded 195.
    fillPlate(img, QRect(0, topHeight, width, height - topHeight), pal.ext, pal.extLow,
              pal.grain, 195);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The extension plate sits below the top plate: shadow under its edge.
        QLinearGradient sh(QPointF(0, topHeight), QPointF(0, topHeight + 7));
        sh.setColorAt(0, QColor(0, 0, 0, 150));
        sh.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, topHeight, width, 7), sh);
        bevelRect(p, QRectF(0, topHeight, width, height - topHeight), QColor(255, 255, 255, 20),
                  QColor(0, 0, 0, 170));
    }
    // Drawn after the shadow and bevel so the screws lie on top of them; the banks then go over
    // the plate in order.
    for (QPointF s : {QPointF(9, 204), QPointF(434, 204), QPointF(7, 413), QPointF(436, 413)})
        screw(img, s, pal);
    channelBankArt(img, pal);
    paramBankArt(img, pal);
    smallKeys(img, pal);
    roundButton(img, resetButton.cap, resetButton.radius,
                buttonGlyph(resetButton.glyph, resetButton.cap, resetButton.radius), pal);
}

} // namespace art
