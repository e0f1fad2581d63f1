/*
 * Keeps one tray icon and its 16 x 16 picture, drawn from a character map turned into pixel tables
 * at compile time. showTrayIcon creates the icon and has drawTrayIcon paint it, drawTrayIcon
 * repaints picture 1737 from indicatorLevels and masks it with 2737 into 3737 for the icon, and
 * removeTrayIcon drops it. The pictures live in the image registry, shared with the window. Clicks
 * reach the window only through trayIconHandlers, whose empty entries are skipped.
 */
#include "ui/tray_icon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <algorithm>
#include <string_view>

#include "ui/indicator.h"
#include "ui/registry.h"

namespace lv {

namespace {

// The tray picture, row 0 at the top: A is channel 1 .. R channel 18,
// + the grey ring, o the dark centre.
constexpr std::string_view trayMap[trayIconSize] = {
    "PPQQQRRRAAABBBCC",
    "PPQQQRRRAAABBCCC",
    "PPPQQQRRAABBBCCC",
    "OPPPQQRRAABBCCCD",
    "OOPPPQQRABBCCCDD",
    "OOOOPPQRABCCDDDD",
    "NOOOOOP++CCDDDDE",
    "NNNNNN+oo+DDEEEE",
    "NNNNMM+oo+EEEEEE",
    "NMMMMLL++GFFFFFE",
    "MMMMLLKJIHGGFFFF",
    "MMLLLKKJIHHGGGFF",
    "MLLLKKJJIIHHGGGF",
    "LLLKKKJJIIHHHGGG",
    "LLLKKJJJIIIHHHGG",
    "LLKKKJJJIIIHHHGG",
};

// Collects the pixels of one mark in row order. N must equal the mark's count in trayMap: fewer
// slots make constant evaluation fail, more leave {0, 0} entries that draw over the top-left
// pixel.
template <size_t N>
constexpr std::array<TrayPixel, N> mapPixels(char mark) {
    std::array<TrayPixel, N> out{};
    size_t n = 0;
    for (int y = 0; y < trayIconSize; ++y)
        for (int x = 0; x < trayIconSize; ++x)
            if (trayMap[y][x] == mark) out[n++] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
    return out;
}

// One pass sorts each letter into its channel's list ('A' to entry 0), so every list keeps
// row-then-column order; a segment over 18 pixels would overflow and fail constant evaluation.
constexpr std::array<TrayPixelList, channelCount> channelPixels() {
    std::array<TrayPixelList, channelCount> lists{};
    for (int y = 0; y < trayIconSize; ++y)
        for (int x = 0; x < trayIconSize; ++x) {
            const char c = trayMap[y][x];
            if (c < 'A' || c > 'R') continue;
            TrayPixelList& list = lists[c - 'A'];
            list.pixels[list.count++] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
        }
    return lists;
}

// QPointer turns null by itself once the icon object is deleted.
QPointer<QSystemTrayIcon>& tray() {
    static QPointer<QSystemTrayIcon> icon;
    return icon;
}

// Only a right click (Context) and a double click act; any other activation is ignored.
void onActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Context) {
        if (auto f = trayIconHandlers.rightClick) f(QCursor::pos());
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        if (auto f = trayIconHandlers.doubleClick) f();
    }
}

}  // namespace

// constinit: the tables are built at compile time, ready before any initialiser or drawing runs.
constinit const std::array<TrayPixelList, channelCount> trayPixelLists = channelPixels();
constinit const std::array<TrayPixel, 8> trayRingPixels = mapPixels<8>('+');
constinit const std::array<TrayPixel, 4> trayCentrePixels = mapPixels<4>('o');

TrayIconHandlers trayIconHandlers;

void drawTrayPicture(QImage& picture, const int32_t* levels) {
    if (picture.width() != trayIconSize || picture.height() != trayIconSize ||
        picture.format() != QImage::Format_ARGB32)
        picture = QImage(trayIconSize, trayIconSize, QImage::Format_ARGB32);
    // A picture that could not be allocated is left undrawn.
    if (picture.isNull()) return;
    picture.fill(0xff000000u);
    auto put = [&picture](TrayPixel p, QRgb colour) {
        reinterpret_cast<QRgb*>(picture.scanLine(p.y))[p.x] = colour;
    };
    for (int k = 0; k < channelCount; ++k) {
        // Example: red component 200 at level 128 gives 200 x 128 / 255 = 100 by integer division;
        // a level of 300 counts as 255, full colour.
        const int level = std::clamp(levels[k], 0, 255);
        const QRgb colour = qRgb(channelRed[k] * level / 255, channelGreen[k] * level / 255,
                                 channelBlue[k] * level / 255);
        const TrayPixelList& list = trayPixelLists[k];
        for (int i = 0; i < list.count; ++i) put(list.pixels[i], colour);
    }
    for (TrayPixel p : trayRingPixels) put(p, trayRingColour);
    for (TrayPixel p : trayCentrePixels) put(p, trayCentreColour);
}

QIcon composeIconImage(int icon, int colour, int mask) {
    QImage composed = image(colour).convertToFormat(QImage::Format_ARGB32);
    if (composed.isNull()) return QIcon();
    const QImage& cut = image(mask);
    // Only the area both pictures cover is masked; a smaller mask leaves the rest opaque.
    for (int y = 0; y < std::min(composed.height(), cut.height()); ++y) {
        auto* row = reinterpret_cast<QRgb*>(composed.scanLine(y));
        for (int x = 0; x < std::min(composed.width(), cut.width()); ++x)
            if (qGray(cut.pixel(x, y)) != 0) row[x] = 0;
    }
    setImage(icon, composed);
    return QIcon(QPixmap::fromImage(composed));
}

void createTrayImages() {
    QImage black(trayIconSize, trayIconSize, QImage::Format_ARGB32);
    black.fill(0xff000000u);
    // copy() gives the colour picture pixels of its own, apart from the mask's.
    setImage(trayColourPicture, black.copy());
    setImage(trayMaskPicture, black);
    composeIconImage(trayIconPicture, trayColourPicture, trayMaskPicture);
}

void showTrayIcon() {
    if (tray()) return;
    if (image(trayColourPicture).isNull()) createTrayImages();
    auto* icon = new QSystemTrayIcon(qApp);
    // The icon is the connection's context, so deleting it also disconnects.
    QObject::connect(icon, &QSystemTrayIcon::activated, icon, onActivated);
    // Stored before drawing, because drawTrayIcon does nothing while tray() is null.
    tray() = icon;
    drawTrayIcon();
    icon->show();
}

void removeTrayIcon() {
    QSystemTrayIcon* icon = tray();
    if (!icon) return;
    // Cleared first, so trayIcon() already reports null while the object waits for deletion.
    tray() = nullptr;
    icon->hide();
    icon->deleteLater();   // it may be inside its own click signal now
}

QSystemTrayIcon* trayIcon() { return tray(); }

void drawTrayIcon() {
    QSystemTrayIcon* icon = tray();
    if (!icon) return;
    // Let go of the registered picture so that drawing reuses its pixels.
    QImage picture = image(trayColourPicture);
    setImage(trayColourPicture, QImage());
    // indicatorLevels must hold channelCount entries.
    drawTrayPicture(picture, indicatorLevels.data());
    setImage(trayColourPicture, picture);
    icon->setIcon(composeIconImage(trayIconPicture, trayColourPicture, trayMaskPicture));
}

}  // namespace lv
