// A picture of the window as a user sees it: the panel, the labels drawn at
// run time, and every gadget's picture at its place. For looking at the
// artwork only; the window code does the real drawing.
#include "art.h"
#include "layout.h"

#include <QPainter>
#include <cmath>

namespace art {

namespace {

struct Label {
    const char* text;
    int x, y, w, h;
    Qt::Alignment align;
};

const Label labelTable[] = {
    {"Пауза", 30, 12, 70, 20, Qt::AlignHCenter},   {"Выкл.", 347, 12, 70, 20, Qt::AlignHCenter},
    {"Скорость", 24, 79, 80, 20, Qt::AlignHCenter}, {"Яркость", 346, 79, 70, 20, Qt::AlignHCenter},
    {"Режим", 188, 129, 70, 20, Qt::AlignHCenter},  {"Установки", 113, 128, 70, 20, Qt::AlignHCenter},
    {"Батарея", 263, 129, 70, 20, Qt::AlignHCenter},
    {"Скорость АРУ", 12, 301, 120, 20, Qt::AlignRight},
    {"Скорость спада", 12, 316, 120, 20, Qt::AlignRight},
    {"Компрессия", 12, 331, 120, 20, Qt::AlignRight},
    {"Пауза до БО", 12, 346, 120, 20, Qt::AlignRight},
    {"Повторы", 0, 361, 115, 20, Qt::AlignRight},
    {"Порт", 357, 217, 100, 20, Qt::AlignLeft},     {"Эффект", 357, 232, 100, 20, Qt::AlignLeft},
    {"Микшер", 357, 247, 100, 20, Qt::AlignLeft},   {"Подсказки", 357, 262, 100, 20, Qt::AlignLeft},
    {"Автостарт", 357, 277, 100, 20, Qt::AlignLeft},
    {"Порог паузы", 311, 301, 150, 20, Qt::AlignLeft},
    {"Задержка фона", 311, 316, 150, 20, Qt::AlignLeft},
    {"Нарастание фона", 311, 331, 150, 20, Qt::AlignLeft},
    {"Яркость фона", 311, 346, 150, 20, Qt::AlignLeft},
    {"Цвет фона", 311, 361, 150, 20, Qt::AlignLeft},
    {"Скорость клавиш", 12, 376, 120, 20, Qt::AlignRight},
    {"Уровень(версия < 4)", 12, 391, 120, 20, Qt::AlignRight},
    {"Яркость хвостика", 311, 376, 120, 20, Qt::AlignLeft},
    {"Экспандирование", 311, 391, 120, 20, Qt::AlignLeft},
};

QPoint dotCorner(QPointF centre, double angle)
{
    // 57.2958 converts degrees to radians. The point lies at c + 20·(cos t + sin t, sin t − cos
    // t), which is 28.3 px from the centre in direction angle − 45°. For angle 90 this gives c +
    // (20, 20).
    const double t = angle / 57.2958, r = 20;
    const double px = std::nearbyint(centre.x() + r * std::cos(t) + r * std::sin(t));
    const double py = std::nearbyint(centre.y() + r * std::sin(t) - r * std::cos(t));
    // Rounded with nearbyint, then moved 8 px left and up to give a picture's top-left corner.
    return QPoint(int(px) - 8, int(py) - 8);
}

} // namespace

QImage preview(const QImage& panelPicture, const QImage& pointer, QColor labelColour, int variant,
               bool labels)
{
    using namespace layout;
    QImage img = panelPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont labelFont = sonyFont(12);
    labelFont.setHintingPreference(QFont::PreferDefaultHinting);
    p.setFont(labelFont);
    p.setPen(labelColour);
    for (const Label& l : labelTable) {
        // With labels off, the loop stops at once and no text is drawn. The About video uses this
        // so that it carries no words.
        if (!labels) break;
        p.save();
        // Each label is clipped to its own box, so long texts are cut at the box edge instead of
        // running into neighbouring artwork.
        p.setClipRect(l.x, l.y, l.w, l.h);
        p.drawText(QRect(l.x, l.y, l.w, l.h), l.align | Qt::AlignTop, QString::fromUtf8(l.text));
        p.restore();
    }
    // Level display: picture 86 under black from the top down to each level.
    QImage level(180, 63, QImage::Format_RGB32);
    level.fill(Qt::black);
    {
        QPainter d(&level);
        d.drawImage(0, 0, displayPicture(variant == 1 ? 87 : 86));
        for (int k = 0; k < 18; ++k) {
            // v swings between 8 and 248 along the 18 bars, with its phase set by variant.
            const int v = int(128 + 120 * std::sin(k * 0.7 + variant * 1.3));
            // Black covers each 8 px bar from the top down to 64 − v/4. For example k = 0 in
            // variant 0 gives v = 128, so the top 32 px are blacked out.
            d.fillRect(10 * k, 0, 8, 64 - v / 4, Qt::black);
        }
    }
    p.drawImage(indicator.topLeft(), level);
    p.setFont(synthFont(17));
    p.setPen(QColor(0, 160, 255));
    // The clip keeps the notice text inside noticeStrip, whatever its length.
    p.setClipRect(noticeStrip);
    p.drawText(QRectF(126, 105, 195, 18), Qt::AlignCenter,
               QString::fromUtf8(variant == 1 ? "Эффект: Радуга" : "Режим 7"));
    p.setClipping(false);
    // Round buttons, glows and the tray button.
    p.drawImage(353, 20, buttonPicture(11));
    if (variant == 1) {
        p.drawImage(38, 23, buttonPicture(2));
        p.drawImage(34, 20, buttonPicture(10));
        p.drawImage(175, 138, buttonPicture(2));
        p.drawImage(218, 138, buttonPicture(92));
        p.drawImage(405, 0, buttonPicture(9));
        p.drawImage(308, 241, buttonPicture(90));
    } else {
        p.drawImage(121, 138, buttonPicture(2));
        p.drawImage(118, 138, buttonPicture(13));
        p.drawImage(272, 138, buttonPicture(2));
        p.drawImage(269, 139, buttonPicture(14));
        p.drawImage(405, 0, buttonPicture(1));
    }
    p.drawImage(324, 48, remotePicture());
    // Knob dots.
    p.drawImage(dotCorner(knobLeft, variant == 1 ? 170 : 250), pointer);
    p.drawImage(dotCorner(knobRight, variant == 1 ? 100 : 40), pointer);
    // Parameter sliders with their handles; one highlighted.
    for (int g = 20; g <= 33; ++g) {
        int x, y;
        // Gadgets 20–24 fill the left column and 25–29 the right, one row every 15 px. Gadgets
        // 30–33 alternate columns across the two rows at y 375 and 390: 30 and 31 on the left, 32
        // and 33 on the right.
        if (g <= 24) { x = paramX[0]; y = paramY0 + 15 * (g - 20); }
        else if (g <= 29) { x = paramX[1]; y = paramY0 + 15 * (g - 25); }
        else { x = paramX[(g - 30) / 2]; y = 375 + 15 * ((g - 30) % 2); }
        // Highlight pictures are drawn before the handle so the handle stays on top.
        if (g == 22) p.drawImage(x + 4, y, sliderPicture(52));
        if (g == 29 && variant == 1) p.drawImage(x + 4, y, sliderPicture(69));
        // Gives a handle offset of 0..63 px. For example g = 20 in variant 0 gives 340 % 64 = 20.
        p.drawImage(x + (g * 17 + variant * 23) % 64, y, sliderPicture(g));
    }
    // Channel sliders: a smile of gains, one highlighted.
    for (int g = 34; g <= 51; ++g) {
        const int k = g - 34, x = channelX0 + channelPitch * k;
        // Variant 1 puts every channel at 32. Otherwise positions follow a cosine, for example k =
        // 0 gives 30 and k = 8 gives 54, so the middle channels sit lowest.
        const int pos = variant == 1 ? 32 : int(33 + 22 * std::cos((k - 8.5) / 5.0));
        if (g == 40) p.drawImage(x, channelY + 4, sliderPicture(59));
        // Pictures 34–39 are reused for every group of six channels via k % 6.
        p.drawImage(x, channelY + pos, sliderPicture(34 + k % 6));
    }
    p.drawImage(331, 215, buttonPicture(3));
    p.drawImage(331, 260, buttonPicture(8));
    if (variant != 1) p.drawImage(331, 275, buttonPicture(6));
    p.setFont(sonyFont(13));
    p.setPen(labelColour);
    p.drawText(QRect(113, 360, 20, 15), Qt::AlignRight | Qt::AlignVCenter, "3");
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace art
