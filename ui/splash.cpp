/*
 * Shows a seasonal picture in a frameless translucent window at start-up and closes it after a
 * delay. showSplash picks the season from today's month. openSplash decodes the embedded PNG,
 * premultiplies it through a compile-time table and centres the window on the primary screen. A
 * single-shot timer later closes and deletes the window before running the caller's continuation.
 */
#include "ui/splash.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "assets/embedded.h"
#include "ui/png_image.h"

namespace lv {

namespace {

constexpr AlphaScaleTable makeAlphaScaleTable() {
    AlphaScaleTable t{};
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) t[a][b] = static_cast<std::uint8_t>((a * b) >> 8);
    return t;
}

// Shows its premultiplied picture as it is: transparent where the picture
// is, the desktop showing through.
class SplashWindow : public QWidget {
public:
    explicit SplashWindow(QImage picture) : picture_(std::move(picture)) {
        setObjectName("splash");
        setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setFixedSize(picture_.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Source mode copies the premultiplied pixels, alpha included, instead of blending them
        // over what the widget already holds.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
};

}  // namespace

constinit const AlphaScaleTable alphaScaleTable = makeAlphaScaleTable();

QImage premultiply(const QImage& picture) {
    if (picture.isNull()) return {};
    // Converted first so each scanline can be read as QRgb whatever format the picture came in.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const auto& scale = alphaScaleTable[qAlpha(in[x])];
            to[x] = qRgba(scale[qRed(in[x])], scale[qGreen(in[x])], scale[qBlue(in[x])], qAlpha(in[x]));
        }
    }
    return out;
}

int splashSeason(int month) {
    if (month >= 3 && month <= 5) return 1;
    if (month >= 6 && month <= 8) return 2;
    if (month >= 9 && month <= 11) return 3;
    return 0;
}

QWidget* openSplash(int season) {
    const Blob blob = splashBlob(season);
    auto* splash = new SplashWindow(premultiply(decodePng(blob.data, blob.size)));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        splash->move(area.x() + (area.width() - splash->width()) / 2,
                     area.y() + (area.height() - splash->height()) / 2);
    }
    splash->show();
    return splash;
}

void closeSplash(QWidget* splash) {
    if (!splash) return;
    splash->close();
    delete splash;
}

void showSplash(std::function<void()> then, int ms) {
    QWidget* splash = openSplash(splashSeason(QDate::currentDate().month()));
    // The lambda owns the moved continuation and the only copy of the window pointer, so the
    // window is closed and deleted exactly once, when the timer fires.
    QTimer::singleShot(ms, [splash, then = std::move(then)] {
        closeSplash(splash);
        if (then) then();
    });
}

}  // namespace lv
