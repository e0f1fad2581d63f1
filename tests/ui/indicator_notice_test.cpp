// The level display (gadget 13), the tray icon and the notice area (99, 91).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "app/state.h"
#include "ui/indicator.h"
#include "ui/notice.h"
#include "ui/picture_gadget.h"
#include "ui/registry.h"
#include "tests/ui/wait_for.h"
#include "ui/tray_icon.h"

namespace lv {
namespace {

// The colour of every pixel the display or the tray picture leaves empty: opaque black.
constexpr QRgb black = 0xff000000u;

// Puts every channel at all, then channel 1 (index 0) at first if first is not negative:
// levelsOf(0, 100) gives channel 1 at 100 and the rest at 0.
ChannelLevels levelsOf(int all, int first = -1) {
    ChannelLevels l{};
    for (int k = 0; k < channelCount; ++k) l[k] = all;
    if (first >= 0) l[0] = first;
    return l;
}

// A bar picture as the display shows it: drawn with its alpha over black.
QRgb barPixel(int picture, int x, int y) { return qPremultiply(image(picture).pixel(x, y)) | black; }

// ---- the display ------------------------------------------------------------------

TEST(IndicatorPicture, DrawnAsTheLevelsSay) {
    // wantPicture is the image number drawIndicator should copy bars from; the row fields follow
    // blackRows and thresholdLineY.
    struct Case {
        const char* what;
        int all, first, mode, backgroundOn, effectsOn, device, threshold;
        int wantPicture;      // the bar picture that shows
        int wantFirstRow;     // first coloured row of channel 1 (64: none)
        int wantOtherRow;     // ... of the other channels
        int wantLine;         // row of the grey line, -1 none
    };
    // Traced: level 100 leaves 39 black rows, so coloured rows start at 39. Level 19 leaves 60,
    // which is the bars' end, so it shows nothing, while 20 leaves 59, one row. Threshold 3 puts
    // the line at row 60, 41 at row 51 and 251 at row 0, drawn only with an on/off device. Mode 2
    // uses picture 87 and mode 3 uses 88, unless effects or the background light bring back 86.
    const Case cases[] = {
        {"all 0", 0, -1, 0, 0, 0, 0, 3, 86, 64, 64, -1},
        {"all 0, on/off device, threshold 3", 0, -1, 0, 0, 0, 1, 3, 86, 64, 64, 60},
        {"all 0, on/off device, threshold 251", 0, -1, 0, 0, 0, 1, 251, 86, 64, 64, 0},
        {"all 255 in mode 0", 255, -1, 0, 0, 0, 0, 3, 86, 1, 1, -1},
        {"level 100 on channel 1 only", 0, 100, 0, 0, 0, 0, 3, 86, 39, 64, -1},
        {"level 19 shows nothing, 20 one row", 19, 20, 0, 0, 0, 0, 3, 86, 59, 64, -1},
        {"mode 2", 255, -1, 2, 0, 0, 0, 3, 87, 1, 1, -1},
        {"mode 3", 255, -1, 3, 0, 0, 0, 3, 88, 1, 1, -1},
        {"mode 2 with effects playing", 255, -1, 2, 0, 1, 0, 3, 86, 1, 1, -1},
        {"mode 3 with the background light", 255, -1, 3, 1, 0, 0, 3, 86, 1, 1, -1},
        {"line over full bars", 255, -1, 0, 0, 0, 1, 41, 86, 1, 1, 51},
    };
    // One image serves all cases, so drawIndicator must size it to 180×63 and overwrite what the
    // last case left.
    QImage picture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChannelLevels levels = levelsOf(c.all, c.first);
        drawIndicator(picture, levels.data(), c.mode, c.backgroundOn, c.effectsOn, c.device, c.threshold);
        ASSERT_EQ(picture.size(), QSize(180, 63));
        int wrong = 0;
        for (int y = 0; y < 63; ++y)
            for (int x = 0; x < 180; ++x) {
                // Columns are 10 px apart with 8-px bars (x % 10 < 8), and x < 10 is channel 1.
                // Columns 178 and 179 stay black, and bars fill rows firstRow to 59.
                const int firstRow = x < 10 ? c.wantFirstRow : c.wantOtherRow;
                QRgb want = black;
                // The grey line wins over any bar pixel in its row.
                if (y == c.wantLine) want = 0xff505050u;
                else if (x < 178 && x % 10 < 8 && y >= firstRow && y < 60) want = barPixel(c.wantPicture, x, y);
                // All wrong pixels are counted, but only the first four are reported.
                if (picture.pixel(x, y) != want && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << picture.pixel(x, y)
                                  << " instead of " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Redrawing only the bars that moved gives the picture a whole drawing
// gives, and says which rows it touched: every pixel that changed lies in
// them. Levels from silence to beyond full, the threshold line crossing
// bars that rise and fall through it.
TEST(IndicatorPicture, RedrawingTheMovedBarsGivesTheWholeDrawing) {
    for (int device : {0, 1}) {
        SCOPED_TRACE(device ? "with the threshold line" : "no line");
        ChannelLevels was = levelsOf(0), now{};
        QImage picture, whole;
        drawIndicator(picture, was.data(), 3, 0, 0, device, 100);
        for (int round = 0; round < 60; ++round) {
            // Levels range from -10 to 289, below silence and past full 255; round 1 gives channel
            // 1 (1·71 + 0)%300 − 10 = 61.
            for (int k = 0; k < channelCount; ++k) now[k] = (round * 71 + k * 29) % 300 - 10;
            // Every seventh round repeats the last levels, so the redraw must change no pixel.
            if (round % 7 == 0) now = was;   // nothing moved
            const QImage before = picture.copy();
            const QRegion changed =
                redrawIndicatorBars(picture, was.data(), now.data(), 3, 0, 0, device, 100);
            drawIndicator(whole, now.data(), 3, 0, 0, device, 100);
            // The in-place redraw of moved bars must match a drawing made from scratch.
            ASSERT_EQ(picture, whole) << "round " << round;
            for (int y = 0; y < 63; ++y)
                for (int x = 0; x < 180; ++x)
                    if (before.pixel(x, y) != picture.pixel(x, y)) {
                        // The returned region may be larger than what changed, but every changed
                        // pixel must lie in it.
                        ASSERT_TRUE(changed.contains(QPoint(x, y))) << x << "," << y << " round " << round;
                    }
            was = now;
        }
    }
}

TEST(IndicatorPicture, PiecesOfTheArithmetic) {
    // Line rows: threshold 0 gives 61 and 3 gives 60. Both 250 and 251 give 0, and 254 gives -1,
    // no line.
    const std::pair<int, int> lines[] = {{3, 60}, {251, 0}, {0, 61}, {20, 56}, {41, 51}, {250, 0}, {254, -1}};
    for (auto [threshold, y] : lines) EXPECT_EQ(thresholdLineY(threshold), y) << threshold;
    // blackRows: 0 to 4 and negatives give 63, all black. Then 19 gives 60, 100 gives 39 and 255
    // gives 1; 256 and above give 0.
    const std::pair<int, int> rows[] = {{0, 63}, {3, 63}, {4, 63}, {19, 60}, {20, 59}, {100, 39},
                                        {255, 1}, {256, 0}, {400, 0}, {-7, 63}};
    for (auto [level, n] : rows) EXPECT_EQ(blackRows(level), n) << level;
    struct Bg {
        int mode, backgroundOn, effectsOn, picture;
    };
    // Picture 87 for mode 2 and 88 for mode 3; any other mode, or either light on, gives 86.
    for (Bg b : {Bg{0, 0, 0, 86}, Bg{1, 0, 0, 86}, Bg{2, 0, 0, 87}, Bg{3, 0, 0, 88}, Bg{29, 0, 0, 86},
                 Bg{2, 1, 0, 86}, Bg{2, 0, 1, 86}, Bg{3, 1, 1, 86}})
        EXPECT_EQ(indicatorBackground(b.mode, b.backgroundOn, b.effectsOn), b.picture) << b.mode;
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        // resetState first, because the code under test reads global state such as currentMode and
        // onOffDevicePresent.
        resetState();
        // The main window's stand-in. It paints nothing of its own: Qt
        // converts big pictures on a thread pool of its own, which the
        // ThreadSanitizer run cannot follow.
        panel = std::make_unique<QWidget>();
        panel->resize(443, 420);
        createIndicatorGadget(panel.get());
        createNoticeGadgets(panel.get());
        createTrayImages();
    }
    void TearDown() override {
        stopNotice();
        // endNameDisplay starts the ticker again (see NameShownStillThenScrolled), so the notice
        // is stopped once more after it.
        if (nameShown()) endNameDisplay();
        stopNotice();
        removeTrayIcon();
        // noticeParams is global and kept between tests, so the pause one test sets is cleared
        // here.
        noticeParams.pause = 0;
        panel.reset();
    }
    std::unique_ptr<QWidget> panel;
};

TEST_F(Window, GadgetsWhereTheLayoutPutsThem) {
    ASSERT_TRUE(pictureGadget(13));
    // The gadget is one row taller than the 63-row picture drawIndicator makes.
    EXPECT_EQ(gadget(13)->geometry(), QRect(131, 42, 180, 64));
    ASSERT_TRUE(gadget(99));
    EXPECT_EQ(gadget(99)->geometry(), QRect(126, 105, 190, 18));
    auto* text = qobject_cast<QLabel*>(gadget(91));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->parentWidget(), gadget(99));
    // The label is 195 wide, wider than its 190-wide parent.
    EXPECT_EQ(text->geometry(), QRect(0, 0, 195, 18));
    EXPECT_TRUE(text->isHidden());
    EXPECT_EQ(text->palette().color(QPalette::WindowText).rgb(), nameTextColour);
    // Plain text keeps a name containing "<" from being taken as markup.
    EXPECT_EQ(text->textFormat(), Qt::PlainText) << "a name is never read as markup";
    EXPECT_EQ(noticeParams.font, uiFont(2));
}

TEST_F(Window, RefreshShowsTheLevelsAndKeepsThem) {
    currentMode = 0;
    const ChannelLevels first = levelsOf(255);
    // With no on/off device the threshold 3 is drawn without its line, in the current mode 0.
    refreshIndicator(first.data());
    QImage want;
    drawIndicator(want, first.data(), 0, 0, 0, 0, 3);
    EXPECT_EQ(pictureGadget(13)->picture(), want);
    // Image 220 holds the same picture and indicatorLevels keeps the levels, so later refreshes
    // can compare against them.
    EXPECT_EQ(image(220), want);
    EXPECT_EQ(indicatorLevels, first);

    // One picture serves every refresh: the pixels stay where they are.
    const uchar* pixels = pictureGadget(13)->picture().constBits();
    const ChannelLevels second = levelsOf(0, 100);
    // The device makes the second refresh draw the threshold line as well.
    onOffDevicePresent = 1;
    refreshIndicator(second.data());
    drawIndicator(want, second.data(), 0, 0, 0, 1, 3);
    EXPECT_EQ(pictureGadget(13)->picture(), want);
    // The unchanged pixel address shows the picture is drawn over in place, not replaced.
    EXPECT_EQ(pictureGadget(13)->picture().constBits(), pixels);
    EXPECT_EQ(indicatorLevels, second);
}

// ---- the tray icon --------------------------------------------------------------------

TEST(TrayPixels, EveryChannelHasItsSegment) {
    // The counts repeat for channels 10 to 18. The sum is 2·122 = 244 pixels, and the ring's 8 and
    // the centre's 4 fill the 256 of the 16×16 icon.
    const int counts[channelCount] = {12, 13, 18, 13, 12, 12, 16, 14, 12, 12, 13, 18, 13, 12, 12, 16, 14, 12};
    // Each pixel must be counted exactly once: segments, ring and centre tile the icon with no gap
    // or overlap.
    int seen[16][16] = {};
    for (int k = 0; k < channelCount; ++k) {
        const TrayPixelList& list = trayPixelLists[k];
        EXPECT_EQ(list.count, counts[k]) << "channel " << k + 1;
        for (int i = 0; i < list.count; ++i) {
            ++seen[list.pixels[i].y][list.pixels[i].x];
            if (i > 0) {   // row by row, left to right
                // A strictly rising y·16 + x proves row-major order.
                EXPECT_LT(list.pixels[i - 1].y * 16 + list.pixels[i - 1].x, list.pixels[i].y * 16 + list.pixels[i].x);
            }
        }
    }
    for (TrayPixel p : trayRingPixels) ++seen[p.y][p.x];
    for (TrayPixel p : trayCentrePixels) ++seen[p.y][p.x];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(seen[y][x], 1) << x << "," << y;
    // Channel 1 starts just right of the top centre, channel 18 left of it.
    EXPECT_EQ(trayPixelLists[0].pixels[0].x, 8);
    EXPECT_EQ(trayPixelLists[0].pixels[0].y, 0);
    EXPECT_EQ(trayPixelLists[17].pixels[0].x, 5);
    EXPECT_EQ(trayCentrePixels[0].x, 7);
    EXPECT_EQ(trayCentrePixels[0].y, 7);
}

TEST(TrayPixels, ChannelsOneAndSevenAtFull) {
    ChannelLevels levels{};
    levels[0] = 255;
    levels[6] = 255;
    QImage picture;
    drawTrayPicture(picture, levels.data());
    ASSERT_EQ(picture.size(), QSize(16, 16));
    auto in = [](int k, int x, int y) {
        const TrayPixelList& l = trayPixelLists[k];
        for (int i = 0; i < l.count; ++i)
            if (l.pixels[i].x == x && l.pixels[i].y == y) return true;
        return false;
    };
    // Coloured pixels must be full red, the ring 0x808080 and the centre 0x404040; everything else
    // stays black.
    int red = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            QRgb want = black;
            if (in(0, x, y) || in(6, x, y)) want = 0xffff0000u;
            if ((x == 7 || x == 8) && (y == 6 || y == 9)) want = 0xff808080u;
            if ((y == 7 || y == 8) && (x == 6 || x == 9)) want = 0xff808080u;
            if ((x == 7 || x == 8) && (y == 7 || y == 8)) want = 0xff404040u;
            EXPECT_EQ(picture.pixel(x, y), want) << x << "," << y;
            if (picture.pixel(x, y) == 0xffff0000u) {
                ++red;
                EXPECT_TRUE(y <= 5 || (x >= 9 && y >= 9)) << "a wedge at the top, one at the lower right";
            }
        }
    // 12 pixels of channel 1 plus 16 of channel 7.
    EXPECT_EQ(red, 12 + 16);

    // A part level scales each component: orange (255, 102, 51) at 128.
    levels = {};
    levels[1] = 128;
    levels[2] = 300;   // above full counts as full
    drawTrayPicture(picture, levels.data());
    const TrayPixel p = trayPixelLists[1].pixels[0];
    // Each component is scaled by 128/255 and truncated: 102 gives 51.2, so 51, and 51 gives 25.6,
    // so 25.
    EXPECT_EQ(picture.pixel(p.x, p.y), qRgb(128, 51, 25));
    const TrayPixel q = trayPixelLists[2].pixels[0];
    // Level 300 is drawn exactly like 255, in channel 3's full yellow.
    EXPECT_EQ(picture.pixel(q.x, q.y), qRgb(255, 255, 0));
}

TEST_F(Window, TrayIconDrawnOnlyWhileInTheTray) {
    const QImage before = image(trayColourPicture);
    const ChannelLevels full = levelsOf(255);
    refreshIndicator(full.data());
    // Nothing is drawn while the icon is absent: the image is not even detached, as its cache key
    // shows.
    EXPECT_EQ(image(trayColourPicture).cacheKey(), before.cacheKey()) << "no tray icon, nothing drawn";
    EXPECT_EQ(image(trayColourPicture), before);

    // Shown with the levels of the last refresh, not blank.
    showTrayIcon();
    ASSERT_TRUE(trayIcon());
    EXPECT_TRUE(trayIcon()->toolTip().isEmpty());
    QImage want;
    drawTrayPicture(want, full.data());
    EXPECT_EQ(image(trayColourPicture), want) << "put up with the current levels";

    ChannelLevels some{};
    some[6] = 255;
    refreshIndicator(some.data());
    drawTrayPicture(want, some.data());
    EXPECT_EQ(image(trayColourPicture), want);
    // The icon picture equals the colour picture pixel for pixel.
    EXPECT_EQ(image(trayIconPicture), want) << "an opaque black mask keeps every pixel";
    EXPECT_FALSE(trayIcon()->icon().isNull());

    appRunning = 0;   // shutting down: the display goes on, the tray icon rests
    refreshIndicator(full.data());
    // While shutting down, a refresh leaves the tray picture at the levels it had before.
    EXPECT_EQ(image(trayColourPicture), want);

    removeTrayIcon();
    EXPECT_FALSE(trayIcon());
}

TEST_F(Window, TrayClicksReachTheWindow) {
    static int rightClicks, doubleClicks;
    rightClicks = doubleClicks = 0;
    // Only these two handlers are set; a single click (Trigger) should reach neither.
    trayIconHandlers.rightClick = [](QPoint) { ++rightClicks; };
    trayIconHandlers.doubleClick = [] {
        ++doubleClicks;
        removeTrayIcon();   // restore from the tray, inside the click
    };
    showTrayIcon();
    ASSERT_TRUE(trayIcon());
    // QPointer turns null when the icon object is deleted, which shows when it is released.
    QPointer<QSystemTrayIcon> icon = trayIcon();
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(doubleClicks, 0);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(doubleClicks, 1);
    // trayIcon() is cleared at once, but the object lives until deferred deletions run, so
    // emitting from it inside its own signal stays valid.
    EXPECT_FALSE(trayIcon());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // as the main loop does
    EXPECT_TRUE(icon.isNull()) << "released";
    trayIconHandlers = {};
}

// ---- the notice: stepping and fading ----------------------------------------------------

TEST(NoticeSteps, FirstAndLastPlaceOfTheText) {
    struct Case {
        int width, textWidth, first, last;
    };
    // Traced: firstNoticeX is width + 4, so 185 gives 189 and 30 gives 34. The last place is
    // −(textWidth + 7), so text 100 ends at −107 and text 0 at −7.
    for (Case c : {Case{185, 100, 189, -107}, Case{185, 400, 189, -407}, Case{185, 0, 189, -7}, Case{30, 5, 34, -12}}) {
        SCOPED_TRACE(c.textWidth);
        int x = firstNoticeX(c.width);
        EXPECT_EQ(x, c.first);
        int lowest = x, steps = 0;
        while (x != c.last && ++steps < 10000) x = nextNoticeX(x, c.width, c.textWidth), lowest = std::min(lowest, x);
        EXPECT_EQ(x, c.last);
        EXPECT_EQ(lowest, c.last);
        // After the last place the text starts again at the right edge, and from there it moves
        // one pixel left.
        EXPECT_EQ(nextNoticeX(x, c.width, c.textWidth), c.width) << "then again from the right edge";
        EXPECT_EQ(nextNoticeX(c.width, c.width, c.textWidth), c.width - 1);
    }
}

TEST(NoticeSteps, EdgeFadeStrengths) {
    struct Case {
        int width, column, strength;
    };
    // On the left, column c has strength 4c, so 24 gives 96 and 25 gives 100. On the right the
    // ramp falls by 4 per column to 8 in the last column: width 185 gives 96 at 162 and 8 at 184.
    // Widths of 49 and below get no fade.
    const Case cases[] = {
        {185, 0, 0},    {185, 1, 4},    {185, 24, 96},  {185, 25, 100}, {185, 26, 100}, {185, 160, 100},
        {185, 161, 100}, {185, 162, 96}, {185, 183, 12}, {185, 184, 8},  {50, 24, 96},   {50, 25, 100},
        {50, 26, 100},  {50, 27, 96},   {50, 49, 8},    {49, 0, 100},   {49, 48, 100},  {10, 0, 100},
    };
    for (Case c : cases) EXPECT_EQ(noticeFadeStrength(c.column, c.width), c.strength) << c.width << " " << c.column;

    struct Blend {
        QRgb b, f;
        int c;
        QRgb want;
    };
    // Each component moves from b toward f by c percent, truncated: 0 to 255 at 50 gives 127.5, so
    // 127; at 8 it gives 20.4, so 20.
    const Blend blends[] = {
        {qRgb(200, 100, 0), qRgb(0, 100, 255), 50, qRgb(100, 100, 127)},
        {qRgb(200, 100, 0), qRgb(0, 100, 255), 0, qRgb(200, 100, 0)},
        {qRgb(200, 100, 0), qRgb(0, 100, 255), 100, qRgb(0, 100, 255)},
        {qRgb(0, 0, 0), qRgb(255, 255, 255), 8, qRgb(20, 20, 20)},
        {qRgb(9, 9, 9), qRgb(9, 9, 9), 0, qRgb(9, 9, 9)},
    };
    for (Blend b : blends) EXPECT_EQ(blendNoticeColour(b.b, b.f, b.c), b.want) << b.c;
}

TEST(NoticeSteps, FrameFadesTheTextAtBothEnds) {
    QImage text(3, 2, QImage::Format_ARGB32_Premultiplied);
    // The text is 3 px wide and 2 rows high, so row 3 of the frame lies below it.
    text.fill(0xffffffffu);   // an opaque white block
    struct Case {
        int width, x;
        std::vector<std::pair<int, int>> columns;   // column, grey level in row 0
    };
    // At x 0, columns 1 and 2 get strengths 4 and 8: 255·0.04 gives 10 and 255·0.08 gives 20,
    // while column 0 at strength 0 stays black. At x 182 the right ramp gives 16, 12 and 8, so 40,
    // 30 and 20. At −2 only the text's last column lands, on column 0, at strength 0.
    const Case cases[] = {
        {185, 100, {{99, 0}, {100, 255}, {102, 255}, {103, 0}}},
        {185, 0, {{0, 0}, {1, 10}, {2, 20}, {3, 0}}},
        {185, 182, {{182, 40}, {183, 30}, {184, 20}}},
        {185, -2, {{0, 0}, {1, 0}}},
        {40, 0, {{0, 255}, {2, 255}, {3, 0}}},   // narrow: no fading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.x);
        QImage background(c.width, 4, QImage::Format_RGB32), frame(c.width, 4, QImage::Format_RGB32);
        background.fill(black);
        composeNoticeFrame(frame, background, text, c.x);
        for (auto [column, grey] : c.columns) EXPECT_EQ(frame.pixel(column, 0), qRgb(grey, grey, grey)) << column;
        EXPECT_EQ(frame.pixel(std::clamp(c.x + 1, 0, c.width - 1), 3), black) << "below the text";
    }
    // Where no text is, the frame is the background, faded or not.
    QImage background(185, 4, QImage::Format_RGB32), frame(185, 4, QImage::Format_RGB32);
    background.fill(qRgb(10, 20, 30));
    // A null text image leaves the frame exactly the background.
    composeNoticeFrame(frame, background, QImage(), 0);
    EXPECT_EQ(frame, background);
}

// ---- the notice thread --------------------------------------------------------------------

int countEntries(const char* folder) {
    int n = 0;
    // Counts entries of a Linux /proc folder: one per thread under task and one per open
    // descriptor under fd.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

bool anyPixel(const QImage& picture, bool (*test)(QRgb)) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (test(picture.pixel(x, y))) return true;
    return false;
}
// Ignores the alpha byte, so only colour counts.
bool notBlack(QRgb p) { return (p & 0xffffff) != 0; }
bool reddish(QRgb p) { return qRed(p) > 0; }
bool greenish(QRgb p) { return qGreen(p) > 0; }

class Notice : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        noticeParams.text = "Lumivexor";
        noticeParams.colour = qRgb(255, 0, 0);
        noticeParams.width = 185;
        // No initial delay and an interval of 1, so frames come quickly.
        noticeParams.initialDelay = 0;
        noticeParams.stepInterval = 1;
        // Starts from an erased area; BackgroundIsTheAreaAsRepainted shows that unerased text
        // stays behind a new notice.
        repaintNoticeArea(true);
    }
};

TEST_F(Notice, ScrollsIntoTheArea) {
    panel->show();
    int paints = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            return false;
        }
    } counter(&paints);
    // Counts paint events of the notice area, showing that each frame reaches the screen.
    gadget(noticeArea)->installEventFilter(&counter);
    startNotice();
    EXPECT_TRUE(noticeRunning());
    ASSERT_TRUE(waitFor([] { return anyPixel(noticeAreaPixels(), notBlack); }));
    EXPECT_FALSE(anyPixel(noticeAreaPixels(), greenish)) << "red text on black";
    const int before = paints;
    EXPECT_TRUE(waitFor([&] { return paints > before + 3; })) << "each new frame repaints the area";
    stopNotice();
    EXPECT_FALSE(noticeRunning());
    gadget(noticeArea)->removeEventFilter(&counter);
    // After the stop, the grabbed widget equals the frame buffer, so the buffer is what was
    // painted.
    EXPECT_EQ(gadget(noticeArea)->grab().toImage().convertToFormat(QImage::Format_RGB32), noticeAreaPixels());
}

// The window repaints only what changed: a level set that shows what is
// shown already repaints nothing (silence), and a step of the ticker
// repaints its strip, never the whole area, and nothing while no text is
// in view.
TEST_F(Notice, RepaintsOnlyWhatChanged) {
    panel->show();
    struct Recorder : QObject {
        std::vector<QRect> rects;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(e)->rect());
            return false;
        }
    } display, area;
    gadget(indicatorGadget)->installEventFilter(&display);
    gadget(noticeArea)->installEventFilter(&area);
    const ChannelLevels quiet = levelsOf(0, 40);
    refreshIndicator(quiet.data());
    // The first refresh paints; the next processEvents flushes what is left, so the cleared list
    // starts from quiet.
    ASSERT_TRUE(waitFor([&] { return !display.rects.empty(); }));
    QApplication::processEvents();
    display.rects.clear();

    for (int i = 0; i < 5; ++i) refreshIndicator(quiet.data());
    QApplication::processEvents();
    EXPECT_TRUE(display.rects.empty()) << "the same levels again repaint nothing";
    const ChannelLevels louder = levelsOf(0, 200);
    refreshIndicator(louder.data());
    EXPECT_TRUE(waitFor([&] { return !display.rects.empty(); })) << "new levels are shown";
    // Same levels, new bar picture 87: the background alone must trigger a repaint.
    currentMode = 2;   // the same levels over another bar picture
    display.rects.clear();
    refreshIndicator(louder.data());
    EXPECT_TRUE(waitFor([&] { return !display.rects.empty(); })) << "a new bar picture is shown";

    QApplication::processEvents();
    area.rects.clear();   // the display's last row lies under the area
    noticeParams.x = 2;
    noticeParams.y = 1;
    noticeParams.width = 150;
    startNotice();
    ASSERT_TRUE(waitFor([&] { return area.rects.size() > 3; }));
    stopNotice();
    // The strip is the notice's x, y and width, one font line high; every repaint must fit inside
    // it.
    const QRect strip(2, 1, 150, QFontMetrics(noticeParams.font).height());
    for (const QRect& r : area.rects) EXPECT_TRUE(strip.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();

    // Nothing in view: the steps go on and repaint nothing.
    static int steps;
    steps = 0;
    // The hook counts steps even when nothing is drawn, proving the ticker runs while painting
    // nothing.
    noticeFrameShown = [] { ++steps; };
    noticeParams.text.clear();
    QApplication::processEvents();   // the last frame above
    area.rects.clear();
    startNotice();
    EXPECT_TRUE(waitFor([] { return steps > 20; }));
    stopNotice();
    noticeFrameShown = nullptr;
    QApplication::processEvents();
    EXPECT_TRUE(area.rects.empty()) << "an empty notice repaints nothing, yet " << area.rects.size();
    gadget(indicatorGadget)->removeEventFilter(&display);
    gadget(noticeArea)->removeEventFilter(&area);
}

// The window's pace: two pixels a step. Every frame then has the text at
// the same parity of x as the first one, and it still moves on.
TEST_F(Notice, MovesStepPixelsAStep) {
    noticeParams.stepPixels = 2;
    startNotice();
    std::set<int> lefts;
    // Capped at 20 s in case the text never reaches six places.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lefts.size() < 6 && std::chrono::steady_clock::now() < until) {
        QApplication::processEvents();   // the ticker steps on the main thread
        const QImage area = noticeAreaPixels();
        int left = -1;
        for (int x = 0; x < area.width() && left < 0; ++x)
            for (int y = 0; y < area.height(); ++y)
                if (notBlack(area.pixel(x, y))) {
                    left = x;
                    break;
                }
        // Only while the text's left end comes in from the right, past the fade.
        if (left > 30 && left < 150) lefts.insert(left);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stopNotice();
    // stepPixels is global, so it is put back to 1 for later tests.
    noticeParams.stepPixels = 1;
    ASSERT_GE(lefts.size(), 6u) << "the text did not move on";
    // With two pixels a step, all left edges share the parity of the first one.
    for (int left : lefts) EXPECT_EQ(left % 2, *lefts.begin() % 2) << "a frame one pixel off the pace";
}

TEST_F(Notice, NoFrameAfterStop) {
    for (int round = 0; round < 3; ++round) {
        startNotice();
        ASSERT_TRUE(waitFor([] { return anyPixel(noticeAreaPixels(), notBlack); }));
        stopNotice();
        repaintNoticeArea(true);
        // Whatever was on its way is dropped or already in: the area stays black.
        for (int i = 0; i < 50; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(anyPixel(noticeAreaPixels(), notBlack));
    }
}

TEST_F(Notice, BackgroundIsTheAreaAsRepainted) {
    // Red text, stopped while on show; then green text.
    startNotice();
    ASSERT_TRUE(waitFor([] { return anyPixel(noticeAreaPixels(), reddish); }));
    stopNotice();
    noticeParams.colour = qRgb(0, 255, 0);

    // Erased first: the new notice scrolls over clean black.
    repaintNoticeArea(true);
    startNotice();
    ASSERT_TRUE(waitFor([] { return anyPixel(noticeAreaPixels(), greenish); }));
    EXPECT_FALSE(anyPixel(noticeAreaPixels(), reddish));
    stopNotice();

    // Not erased: what the area showed stays behind the new text.
    noticeParams.colour = qRgb(255, 0, 0);
    repaintNoticeArea(true);
    startNotice();
    ASSERT_TRUE(waitFor([] { return anyPixel(noticeAreaPixels(), reddish); }));
    stopNotice();
    noticeParams.colour = qRgb(0, 255, 0);
    startNotice();
    ASSERT_TRUE(waitFor([] { return anyPixel(noticeAreaPixels(), greenish); }));
    // The red left in the area stays behind the green text, so a new notice is drawn over what the
    // area showed.
    EXPECT_TRUE(anyPixel(noticeAreaPixels(), reddish));
}

TEST_F(Notice, PausedDrawsNothingAndGoesOn) {
    noticeParams.pause = 1;
    noticeParams.width = 60;   // the text would be in view within the first 100 steps
    startNotice();
    // About a second of pausing draws nothing, while the thread keeps running; clearing the pause
    // lets frames appear.
    for (int i = 0; i < 200; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(anyPixel(noticeAreaPixels(), notBlack));
    EXPECT_TRUE(noticeRunning());
    noticeParams.pause = 0;
    EXPECT_TRUE(waitFor([] { return anyPixel(noticeAreaPixels(), notBlack); }));
}

TEST_F(Notice, StopDoesNotWaitForTheFirstStep) {
    noticeParams.initialDelay = 600000;   // ten minutes
    const auto start = std::chrono::steady_clock::now();
    startNotice();
    stopNotice();
    // The stop must return long before the ten-minute delay ends, so the wait for the first step
    // can be cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(5));
    EXPECT_FALSE(noticeRunning());
}

TEST_F(Notice, ThousandsOfRestartsLeaveNothingBehind) {
    for (int round = 0; round < 2; ++round) {   // threads that have drawn
        startNotice();
        ASSERT_TRUE(waitFor([] { return anyPixel(noticeAreaPixels(), notBlack); }));
        stopNotice();
    }
    // Counted after the first threads: a sanitizer's runtime starts a
    // helper thread of its own with the first one.
    const int threads = countEntries("/proc/self/task");
    const int files = countEntries("/proc/self/fd");
    for (int i = 0; i < 3000; ++i) {
        noticeParams.text = QString("Notice %1").arg(i);
        startNotice();
        // Odd rounds stop explicitly; even rounds are replaced by the next start.
        if (i % 2) stopNotice();   // also started over a running one
    }
    stopNotice();
    EXPECT_FALSE(noticeRunning());
    EXPECT_EQ(countEntries("/proc/self/task"), threads);
    EXPECT_EQ(countEntries("/proc/self/fd"), files);
}

TEST_F(Notice, EmptyTextRunsAndDrawsNothing) {
    noticeParams.text.clear();
    startNotice();
    // Empty text still runs; only the drawing is empty.
    EXPECT_TRUE(noticeRunning());
    for (int i = 0; i < 100; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(anyPixel(noticeAreaPixels(), notBlack));
    EXPECT_TRUE(noticeRunning());
}

// ---- the name display ------------------------------------------------------------------------

TEST_F(Notice, NameShownStillThenScrolled) {
    startNotice();
    const QString name = QString::fromUtf8("Цветовой режим 1");
    showName(name, nameColour, 50);
    auto* text = qobject_cast<QLabel*>(gadget(nameText));
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->isHidden());
    EXPECT_EQ(text->text(), name);
    EXPECT_FALSE(noticeRunning()) << "the ticker waits while the name stands";
    EXPECT_TRUE(nameShown());
    // The notice takes the name and its colour, so the same text scrolls once the still display
    // ends.
    EXPECT_EQ(noticeParams.text, name);
    EXPECT_EQ(noticeParams.colour, nameColour);

    ASSERT_TRUE(waitFor([] { return !nameShown(); })) << "timer 100 fires";
    EXPECT_TRUE(text->isHidden());
    EXPECT_TRUE(noticeRunning()) << "the name scrolls";
    EXPECT_EQ(noticeParams.text, name);

    // A second name while one stands starts the time over; firing it at
    // once does the same as the timer.
    showName("A", nameColour, 600000);
    // The second call replaces text and colour and starts the time over; 600000 ms is long enough
    // that only endNameDisplay ends it.
    showName("B", qRgb(1, 2, 3), 600000);
    EXPECT_EQ(text->text(), "B");
    EXPECT_EQ(noticeParams.colour, qRgb(1, 2, 3));
    endNameDisplay();
    EXPECT_FALSE(nameShown());
    EXPECT_TRUE(text->isHidden());
    EXPECT_TRUE(noticeRunning());
    EXPECT_EQ(noticeParams.text, "B");
}

TEST_F(Notice, ReplacingTheNoticeHidesTheName) {
    showName("Mode", nameColour, 600000);
    // Replacing the notice hides any standing name and starts the ticker with the new text.
    replaceNotice("Device", connectedColour);
    EXPECT_TRUE(gadget(nameText)->isHidden());
    EXPECT_TRUE(noticeRunning());
    EXPECT_EQ(noticeParams.text, "Device");
    EXPECT_EQ(noticeParams.colour, connectedColour);

    // From the engine's hooks: UTF-8 and 0xRRGGBB.
    showNameUtf8("Радуга", 0x00b4ff, 600000);
    EXPECT_EQ(qobject_cast<QLabel*>(gadget(nameText))->text(), QString::fromUtf8("Радуга"));
    // The expected colours show that 0x00b4ff arrives as nameColour and 0x00ff40 as
    // connectedColour.
    EXPECT_EQ(noticeParams.colour, nameColour);
    replaceNoticeUtf8("Подключено HID устройство", 0x00ff40);
    EXPECT_TRUE(gadget(nameText)->isHidden());
    EXPECT_EQ(noticeParams.text, QString::fromUtf8("Подключено HID устройство"));
    EXPECT_EQ(noticeParams.colour, connectedColour);
}

}  // namespace
}  // namespace lv
