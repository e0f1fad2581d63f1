#include "ui/indicator.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/rounding.h"
#include "ui/picture_gadget.h"
#include "ui/registry.h"
#include "ui/tray_icon.h"

namespace lv {

ChannelLevels indicatorLevels{};

int indicatorBackground(int mode, int backgroundOn, int effectsOn) {
    if (backgroundOn || effectsOn) return 86;
    if (mode == 2) return 87;
    if (mode == 3) return 88;
    return 86;
}

int blackRows(int level) { return std::clamp(64 - level / 4, 0, indicatorHeight); }

int thresholdLineY(int threshold) { return roundToInt(61.0 - threshold / 4.1); }

namespace {

// The bar picture drawn with its alpha over black: the premultiplied colour,
// made opaque, on black where it ends. Made once per picture and then copied
// row by row.
const QImage& preparedBars(int mode, int backgroundOn, int effectsOn) {
    static qint64 preparedKey = -1;
    static QImage prepared;
    const QImage& stored = image(indicatorBackground(mode, backgroundOn, effectsOn));
    if (stored.cacheKey() != preparedKey || prepared.isNull()) {
        preparedKey = stored.cacheKey();
        prepared = QImage(indicatorWidth, indicatorHeight, QImage::Format_RGB32);
        prepared.fill(0xff000000u);
        const QImage back = stored.format() == QImage::Format_ARGB32 || stored.isNull()
                                ? stored
                                : stored.convertToFormat(QImage::Format_ARGB32);
        const int backWidth = std::min(back.width(), indicatorWidth);
        const int backHeight = std::min(back.height(), indicatorHeight);
        for (int y = 0; y < backHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(prepared.scanLine(y));
            const auto* src = reinterpret_cast<const QRgb*>(back.constScanLine(y));
            for (int x = 0; x < backWidth; ++x) row[x] = qPremultiply(src[x]) | 0xff000000u;
        }
    }
    return prepared;
}

void drawThresholdLine(QImage& picture, int onOffPresent, int threshold) {
    if (onOffPresent != 1) return;
    const int y = thresholdLineY(threshold);
    if (y < 0 || y >= indicatorHeight) return;
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    std::fill(row, row + indicatorWidth, thresholdLineColour);
}

}  // namespace

void drawIndicator(QImage& picture, const int32_t* levels, int mode, int backgroundOn, int effectsOn,
                   int onOffPresent, int threshold) {
    if (picture.width() != indicatorWidth || picture.height() != indicatorHeight ||
        picture.format() != QImage::Format_RGB32)
        picture = QImage(indicatorWidth, indicatorHeight, QImage::Format_RGB32);
    if (picture.isNull()) return;

    const QImage& prepared = preparedBars(mode, backgroundOn, effectsOn);
    for (int y = 0; y < indicatorHeight; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(prepared.constScanLine(y));
        std::copy(src, src + indicatorWidth, reinterpret_cast<QRgb*>(picture.scanLine(y)));
    }
    for (int k = 0; k < channelCount; ++k) {
        const int rows = blackRows(levels[k]);
        for (int y = 0; y < rows; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            std::fill(row + 10 * k, row + 10 * k + 8, 0xff000000u);
        }
    }
    drawThresholdLine(picture, onOffPresent, threshold);
}

QRegion redrawIndicatorBars(QImage& picture, const int32_t* was, const int32_t* levels, int mode, int backgroundOn,
                            int effectsOn, int onOffPresent, int threshold) {
    QRegion changed;
    if (picture.width() != indicatorWidth || picture.height() != indicatorHeight ||
        picture.format() != QImage::Format_RGB32) {
        drawIndicator(picture, levels, mode, backgroundOn, effectsOn, onOffPresent, threshold);
        return QRect(0, 0, indicatorWidth, indicatorHeight);
    }
    const QImage& prepared = preparedBars(mode, backgroundOn, effectsOn);
    for (int k = 0; k < channelCount; ++k) {
        const int before = blackRows(was[k]), now = blackRows(levels[k]);
        if (before == now) continue;
        for (int y = std::min(before, now); y < std::max(before, now); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y)) + 10 * k;
            if (y < now)
                std::fill(row, row + 8, 0xff000000u);
            else
                std::copy_n(reinterpret_cast<const QRgb*>(prepared.constScanLine(y)) + 10 * k, 8, row);
        }
        changed += QRect(10 * k, std::min(before, now), 8, std::abs(before - now));
    }
    drawThresholdLine(picture, onOffPresent, threshold);   // over a bar it may have been redrawn
    return changed;
}

void createIndicatorGadget(QWidget* parent) {
    auto* display = new PictureGadget(parent, indicatorGadget, 131, 42, indicatorWidth, 64);
    // Repainted with every level set: it paints the panel under its last
    // row itself, so the window behind need not be painted each time; the
    // notice area, which shares that row, stays on top of it.
    display->setOpaqueOverPanel();
    if (QWidget* notice = gadget(99)) notice->raise();
}

namespace {

// What the display shows now; a set that would draw the same is not drawn
// again (silence, a held effect step), so nothing is repainted for it.
struct ShownInputs {
    std::array<int32_t, channelCount> levels{};
    int mode = -1, backgroundOn = -1, effectsOn = -1, onOffPresent = -1, threshold = -1;
    qint64 backKey = -1;
    bool operator==(const ShownInputs&) const = default;
};

}  // namespace

void refreshIndicator(const int32_t* levels) {
    // The one working picture. The gadget and picture 220 share it; both let
    // go of it before drawing so that drawing never makes a copy.
    static QImage picture;
    static ShownInputs shown;
    PictureGadget* display = pictureGadget(indicatorGadget);

    ShownInputs now;
    std::copy(levels, levels + channelCount, now.levels.begin());
    now.mode = currentMode.load();
    now.backgroundOn = backgroundActive.load();
    now.effectsOn = effectsActive.load();
    now.onOffPresent = onOffDevicePresent.load();
    now.threshold = onOffThreshold.load();
    now.backKey = image(indicatorBackground(now.mode, now.backgroundOn, now.effectsOn)).cacheKey();
    const bool same = now == shown && !picture.isNull() && image(indicatorPicture).cacheKey() == picture.cacheKey() &&
                      (!display || display->picture().cacheKey() == picture.cacheKey());
    if (same) return;
    // With only the levels changed, only the rows between each bar's old
    // and new top change.
    ShownInputs levelsAside = now;
    levelsAside.levels = shown.levels;
    const bool levelsOnly = levelsAside == shown && !picture.isNull();

    if (display) display->releasePicture();
    setImage(indicatorPicture, QImage());

    QRegion changed(0, 0, indicatorWidth, indicatorHeight);
    if (levelsOnly)
        changed = redrawIndicatorBars(picture, shown.levels.data(), levels, now.mode, now.backgroundOn, now.effectsOn,
                                      now.onOffPresent, now.threshold);
    else
        drawIndicator(picture, levels, now.mode, now.backgroundOn, now.effectsOn, now.onOffPresent, now.threshold);
    shown = now;
    std::copy(levels, levels + channelCount, indicatorLevels.begin());

    setImage(indicatorPicture, picture);
    if (display) display->showPicture(picture, changed);
    if (appRunning.load() == 1) drawTrayIcon();
}

}  // namespace lv
