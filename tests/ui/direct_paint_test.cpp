// Frames put straight onto the screen (the ticker strip, the level display),
// checked against the pixels the X server holds. On another platform than X
// they are not put at all and the widgets repaint the usual way, which the
// notice and display tests cover there.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/state.h"
#include "ui/direct_paint.h"
#include "ui/indicator.h"
#include "ui/notice.h"
#include "ui/picture_gadget.h"
#include "ui/registry.h"
#include "tests/ui/wait_for.h"

namespace lv {
namespace {

constexpr QRgb grey = 0xff808080u, green = 0xff00c000u, blue = 0xff0000ffu;

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The window's pixels as the X server holds them. Asked on Qt's own
// connection, so the answer comes after every request sent before it.
QImage screenPixels(QWidget* top, const QRect& r) {
    auto* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto asked = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(top->winId()),
                                     static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                                     static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(c, asked, nullptr),
                                                                       &std::free);
    QImage out(r.size(), QImage::Format_RGB32);
    if (!reply || xcb_get_image_data_length(reply.get()) < 4 * r.width() * r.height()) return QImage();
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) out.setPixel(x, y, data[y * r.width() + x] | 0xff000000u);
    return out;
}

// A widget that paints one colour and counts its paints.
class Solid : public QWidget {
public:
    Solid(QWidget* parent, QRect at, QRgb c) : QWidget(parent), colour(c) {
        setGeometry(at);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QRgb colour;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), QColor(colour));
    }
};

QImage pattern(QSize size) {
    QImage p(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) p.setPixel(x, y, qRgb(2 * x, 4 * y, 77));
    return p;
}

class DirectPaint : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onX()) GTEST_SKIP() << "needs an X server (run under on_xvfb.sh)";
        top = std::make_unique<QWidget>();
        top->setGeometry(0, 0, 300, 200);
        top->setWindowFlag(Qt::X11BypassWindowManagerHint);
        child = new Solid(top.get(), QRect(40, 30, 120, 60), grey);
        cover = new Solid(top.get(), QRect(140, 30, 40, 60), green);   // over the child's right 20 columns
        top->show();
        ASSERT_TRUE(waitFor([&] { return top->windowHandle()->isExposed() && child->paints > 0 && cover->paints > 0; }));
        ASSERT_TRUE(waitFor([&] { return screenPixels(top.get(), QRect(40, 30, 1, 1)).pixel(0, 0) == grey; }));
    }
    std::unique_ptr<QWidget> top;
    Solid* child = nullptr;
    Solid* cover = nullptr;
};

TEST_F(DirectPaint, PutsWhereTheWidgetIsButNotOverWhatCoversIt) {
    const QImage before = screenPixels(top.get(), top->rect());
    const QImage picture = pattern(QSize(120, 60));
    ASSERT_TRUE(paintDirect(child, picture, QPoint(0, 0)));
    QImage screen = screenPixels(top.get(), QRect(40, 30, 120, 60));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(screen.pixel(x, y), x < 100 ? picture.pixel(x, y) : green) << x << "," << y;

    // Only the parts asked for, at the place asked for.
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(blue);
    ASSERT_TRUE(paintDirect(child, small, QPoint(50, 20), QRect(10, 5, 5, 5)));
    screen = screenPixels(top.get(), QRect(40, 30, 120, 60));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inPart = x >= 60 && x < 65 && y >= 25 && y < 30;
            ASSERT_EQ(screen.pixel(x, y), inPart ? blue : picture.pixel(x, y)) << x << "," << y;
        }
    const QImage after = screenPixels(top.get(), top->rect());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (!QRect(40, 30, 100, 60).contains(x, y)) {
                ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << "outside the widget " << x << "," << y;
            }

    // A picture in another format is left to the widget's own repaint.
    EXPECT_FALSE(paintDirect(child, picture.convertToFormat(QImage::Format_ARGB32), QPoint(0, 0)));
}

// What covers the widget is worked out again after every change of the
// layout: a cover moved, hidden, or a new sibling raised over the widget.
TEST_F(DirectPaint, EachPutFollowsTheLayoutAsItIsNow) {
    const QImage picture = pattern(QSize(120, 60));
    const auto expectScreen = [&](auto covered) {
        const QImage screen = screenPixels(top.get(), QRect(40, 30, 120, 60));
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x)
                if (!covered(x, y)) {
                    ASSERT_EQ(screen.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
                }
    };
    ASSERT_TRUE(paintDirect(child, picture, QPoint(0, 0)));

    // Each change is on the screen (the widgets have repainted and the X
    // server has their pixels) before the next put, however slow the machine.
    const auto shown = [&](QPoint at, QRgb c) {
        return waitFor([&] { return screenPixels(top.get(), QRect(at, QSize(1, 1))).pixel(0, 0) == c; });
    };
    cover->move(40, 30);   // now over the child's left 40 columns
    ASSERT_TRUE(shown(QPoint(45, 35), green));
    ASSERT_TRUE(paintDirect(child, picture, QPoint(0, 0)));
    expectScreen([](int x, int) { return x < 40; });
    EXPECT_EQ(screenPixels(top.get(), QRect(45, 35, 1, 1)).pixel(0, 0), green);

    const int paintsBefore = child->paints;
    cover->hide();
    ASSERT_TRUE(waitFor([&] { return child->paints > paintsBefore; })) << "uncovered, the child paints there";
    ASSERT_TRUE(shown(QPoint(45, 35), grey));
    ASSERT_TRUE(paintDirect(child, picture, QPoint(0, 0)));
    expectScreen([](int, int) { return false; });

    auto* raised = new Solid(top.get(), QRect(100, 60, 20, 20), blue);
    raised->show();
    ASSERT_TRUE(waitFor([&] { return raised->paints > 0; }));
    ASSERT_TRUE(shown(QPoint(105, 65), blue));
    ASSERT_TRUE(paintDirect(child, pattern(QSize(120, 60)), QPoint(0, 0)));
    expectScreen([](int x, int y) { return x >= 60 && x < 80 && y >= 30 && y < 50; });
    EXPECT_EQ(screenPixels(top.get(), QRect(105, 65, 1, 1)).pixel(0, 0), blue);
}

// The backing store still holds what Qt painted last. When the window is
// uncovered it is the widget that paints again, as it paints now, not the
// older frame the backing store holds.
TEST_F(DirectPaint, AWindowUncoveredShowsTheWidgetAsItPaintsNow) {
    QImage now(120, 60, QImage::Format_RGB32);
    now.fill(blue);
    child->colour = blue;   // what the widget's owner now draws
    ASSERT_TRUE(paintDirect(child, now, QPoint(0, 0)));
    ASSERT_EQ(screenPixels(top.get(), QRect(50, 40, 1, 1)).pixel(0, 0), blue);

    const int paintsBefore = child->paints;
    QWidget over;
    over.setWindowFlag(Qt::X11BypassWindowManagerHint);
    over.setGeometry(0, 0, 300, 200);
    over.setAutoFillBackground(true);
    over.show();
    ASSERT_TRUE(waitFor([&] { return over.windowHandle()->isExposed(); }));
    // Covered on the screen too, before it is uncovered again.
    ASSERT_TRUE(waitFor([&] { return screenPixels(top.get(), QRect(50, 40, 1, 1)).pixel(0, 0) != blue; }));
    over.hide();
    ASSERT_TRUE(waitFor([&] { return child->paints > paintsBefore; })) << "uncovered, the widget paints again";
    // The X server takes the hide and the new picture in its own time: wait
    // for them, within a generous bound, rather than for one event pass.
    QRgb seen = 0;
    EXPECT_TRUE(waitFor([&] {
        seen = screenPixels(top.get(), QRect(50, 40, 1, 1)).pixel(0, 0);
        return seen == blue;
    })) << std::hex << seen;
}

// The ticker and the level display of the window, on X: every frame goes
// straight to the screen (neither widget is repainted for it), and what the
// screen shows is what they composed.
TEST(FramesOnX, TheScreenShowsWhatTheTickerAndTheDisplayDrew) {
    if (!onX()) GTEST_SKIP() << "needs an X server (run under on_xvfb.sh)";
    resetState();
    QWidget panel;
    panel.setWindowFlag(Qt::X11BypassWindowManagerHint);
    panel.setGeometry(0, 0, 443, 420);
    createIndicatorGadget(&panel);
    createNoticeGadgets(&panel);
    panel.show();
    ASSERT_TRUE(waitFor([&] { return panel.windowHandle()->isExposed(); }));
    struct PaintCount : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } displayPaints, areaPaints;
    gadget(indicatorGadget)->installEventFilter(&displayPaints);
    gadget(noticeArea)->installEventFilter(&areaPaints);

    const QRect display(131, 42, indicatorWidth, indicatorHeight);
    ChannelLevels levels{};
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < channelCount; ++k) levels[k] = (round * 37 + k * 53) % 256;
        if (round == 20) onOffDevicePresent = 1;   // the threshold line appears: all of it anew
        refreshIndicator(levels.data());
        ASSERT_EQ(screenPixels(&panel, display), image(indicatorPicture)) << "round " << round;
    }
    QApplication::processEvents();
    const int displayRepaints = displayPaints.n;

    noticeParams.text = "Lumivexor Lumivexor";   // shorter than the strip: only its columns change
    noticeParams.colour = qRgb(255, 128, 0);
    noticeParams.initialDelay = 0;
    noticeParams.stepInterval = 1;
    noticeParams.stepPixels = 2;
    noticeParams.font.setStrikeOut(true);   // ink up to the text's last column
    static int frames;
    frames = 0;
    noticeFrameShown = [] { ++frames; };
    repaintNoticeArea(true);
    startNotice();
    const QRect area(126, 105, noticeAreaWidth, noticeAreaHeight);
    ASSERT_TRUE(waitFor([] { return frames > 3; }));
    const int areaRepaints = areaPaints.n;
    // Each frame on the screen is the whole strip composed anew for some
    // place of the text (only the columns that changed were composed).
    const QImage text = renderNoticeText(noticeParams.text, noticeParams.font, noticeParams.colour);
    const int height = std::min(noticeAreaHeight, QFontMetrics(noticeParams.font).height());
    QImage background(noticeParams.width, height, QImage::Format_RGB32), whole = background;
    background.fill(0xff000000u);
    // Checked until the text has gone right through the strip and come back.
    int lastPlace = INT32_MAX;
    for (bool wrapped = false; !wrapped;) {
        const int at = frames;
        ASSERT_TRUE(waitFor([&] { return frames > at; }));
        const QImage screen = screenPixels(&panel, area);
        ASSERT_EQ(screen, noticeAreaPixels()) << "frame " << frames;
        const QImage strip = screen.copy(0, 0, noticeParams.width, height);
        int place = noticeParams.width + 4;
        for (; place >= -text.width() - 8; --place) {
            composeNoticeFrame(whole, background, text, place);
            if (whole == strip) break;
        }
        ASSERT_GE(place, -text.width() - 8) << "frame " << frames << " is no whole frame";
        wrapped = place > lastPlace;
        lastPlace = place;
    }
    stopNotice();
    noticeFrameShown = nullptr;
    noticeParams.font.setStrikeOut(false);
    EXPECT_EQ(areaPaints.n, areaRepaints) << "the ticker's frames are put, not repainted";
    EXPECT_EQ(displayPaints.n, displayRepaints) << "nor are the display's";
    gadget(indicatorGadget)->removeEventFilter(&displayPaints);
    gadget(noticeArea)->removeEventFilter(&areaPaints);
}

}  // namespace
}  // namespace lv
