// The slider canvases driven with the mouse: places, clicks and drags,
// wheel, highlight, and what each move feeds.
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include "app/parameters.h"
#include "ui/main_window.h"
#include "tests/ui/knob_slider_fixture.h"

namespace lv {
namespace {

using SliderTest = KnobSliderTest;

// Renders the canvas on its own as RGB32, so it compares pixel for pixel with panelPiece.
QImage grabbed(int g) { return canvasSlider(g)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The part of panel image 80 that lies under slider g, the background the canvas paints over.
QImage panelPiece(int g) { return image(80).copy(sliderRect(g)).convertToFormat(QImage::Format_RGB32); }

// The most opaque pixel of the highlight line that the handle at position
// 0 (or 1) does not cover, in canvas coordinates.
QPoint highlightPixel(int g, int highlight) {
    // The highlight image sits 4 pixels in along the slider's length. Points before 26 are skipped
    // because the 24-long handle at position 0, or at 1 on a channel slider, can reach that far.
    const bool vertical = isChannelSlider(g);
    const QImage& line = image(highlight);
    QPoint best(-1, -1);
    int bestAlpha = 0;
    for (int y = 0; y < line.height(); ++y)
        for (int x = 0; x < line.width(); ++x) {
            const QPoint at = vertical ? QPoint(x, y + 4) : QPoint(x + 4, y);
            if ((vertical ? at.y() : at.x()) < 26) continue;
            if (qAlpha(line.pixel(x, y)) > bestAlpha) {
                bestAlpha = qAlpha(line.pixel(x, y));
                best = at;
            }
        }
    // Stays (-1, -1) when every pixel past the handle is fully transparent; the caller asserts
    // against that.
    return best;
}

// angleDelta follows Qt's eighths of a degree, so 120 is one notch and a positive value points
// away from the user. The gadget events it posts are run before returning.
void sendWheel(QWidget* w, QPoint at, int angleDelta) {
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
    runPostedEvents();
}

void click(int g, QPoint at) {
    QTest::mousePress(canvasSlider(g), Qt::LeftButton, {}, at);
    QTest::mouseRelease(canvasSlider(g), Qt::LeftButton, {}, at);
    runPostedEvents();
}

// Sliders 23 and 51 are built again after their stored positions change, which shows that a canvas
// takes its handle position from stored state when it is created.
TEST_F(SliderTest, EveryCanvasAtItsPlaceWithItsHandle) {
    paramSliderPos[3] = 40;   // slider 23
    channelSliderPos[17] = 64;
    createSlider(panel.get(), 23);
    createSlider(panel.get(), 51);
    for (int g = 20; g <= 51; ++g) {
        CanvasSlider* c = canvasSlider(g);
        ASSERT_NE(c, nullptr) << g;
        EXPECT_EQ(c->parentWidget(), panel.get());
        EXPECT_EQ(c->geometry(), sliderRect(g)) << g;
        EXPECT_EQ(c->cursor().shape(), Qt::PointingHandCursor) << g;
        EXPECT_EQ(c->shownPosition(), sliderPosition(g)) << g;
        EXPECT_EQ(c->shownHighlight(), noHighlight) << g;
    }
    EXPECT_EQ(canvasSlider(23)->shownPosition(), 40);
    EXPECT_EQ(canvasSlider(51)->shownPosition(), 64);
    EXPECT_EQ(createSlider(panel.get(), 52), nullptr);
    EXPECT_EQ(canvasSlider(10), nullptr);
}

TEST_F(SliderTest, CanvasShowsThePanelPieceAndTheHandle) {
    for (int g : {20, 33, 34, 51}) {
        const QImage shot = grabbed(g);
        const QImage piece = panelPiece(g);
        ASSERT_EQ(shot.size(), piece.size());
        // Beyond the handle the canvas is the panel itself.
        const QPoint beyond = isChannelSlider(g) ? QPoint(7, 80) : QPoint(80, 7);
        EXPECT_EQ(shot.pixel(beyond), piece.pixel(beyond)) << g;
        // Under the handle it is not.
        int changed = 0;
        // Horizontal handles are checked at 0, where every parameter slider stands after
        // resetState. Vertical ones start at their stored position.
        const QRect handle = isChannelSlider(g) ? QRect(0, sliderPosition(g), 15, 24) : QRect(0, 0, 24, 15);
        for (int y = handle.top(); y <= handle.bottom(); ++y)
            for (int x = handle.left(); x <= handle.right(); ++x) changed += shot.pixel(x, y) != piece.pixel(x, y);
        EXPECT_GT(changed, 40) << g;
    }
}

TEST_F(SliderTest, ClickAndDragHorizontal) {
    // x 40 puts the handle's middle under the pointer: 40 - 12 = 28. For that position agcSpeed
    // must come out as 29/50.
    click(20, QPoint(40, 7));
    EXPECT_EQ(paramSliderPos[0], 28);
    EXPECT_FLOAT_EQ(agcSpeed, 29.0f / 50.0f);
    EXPECT_EQ(canvasSlider(20)->shownPosition(), 28);

    // Once pressed, the drag keeps following the pointer even far outside the canvas, clamped to
    // 0..63. fallSpeed comes out as 1 at position 0 and as 63^2.5 / 768 + 1 at 63.
    QTest::mousePress(canvasSlider(21), Qt::LeftButton, {}, QPoint(30, 7));
    QTest::mouseMove(canvasSlider(21), QPoint(5, 7));
    runPostedEvents();
    EXPECT_EQ(paramSliderPos[1], 0) << "left end";
    EXPECT_FLOAT_EQ(fallSpeed, 1.0f);
    QTest::mouseMove(canvasSlider(21), QPoint(80, 7));
    runPostedEvents();
    EXPECT_EQ(paramSliderPos[1], 63) << "right end";
    QTest::mouseMove(canvasSlider(21), QPoint(300, 40));   // far outside: the drag holds on, clamped
    QTest::mouseRelease(canvasSlider(21), Qt::LeftButton, {}, QPoint(300, 40));
    runPostedEvents();
    EXPECT_EQ(paramSliderPos[1], 63);
    EXPECT_FLOAT_EQ(fallSpeed, std::pow(63.0f, 2.5f) / 768.0f + 1.0f);
    EXPECT_EQ(canvasSlider(21)->shownPosition(), 63);
    EXPECT_EQ(paramSliderPos[0], 28) << "no other slider moved";
}

TEST_F(SliderTest, ClickAndDragVertical) {
    // Mode 4 is set first because a channel move is also written into that mode's comma list.
    // Index 6 is slider 40 (34 + 6): y 13 gives position 1 and gain 16, and y 45 gives 33 and gain
    // 1.
    currentMode = 4;
    click(40, QPoint(7, 13));
    EXPECT_EQ(channelSliderPos[6], 1);
    EXPECT_FLOAT_EQ(channelGain[6], 16.0f);
    EXPECT_EQ(modeSliderPositions[4], "32,32,32,32,32,32,1,32,32,32,32,32,32,32,32,32,32,32");

    QTest::mousePress(canvasSlider(40), Qt::LeftButton, {}, QPoint(7, 30));
    QTest::mouseMove(canvasSlider(40), QPoint(7, 45));
    QTest::mouseRelease(canvasSlider(40), Qt::LeftButton, {}, QPoint(7, 45));
    runPostedEvents();
    EXPECT_EQ(channelSliderPos[6], 33);
    EXPECT_FLOAT_EQ(channelGain[6], 1.0f);
    EXPECT_EQ(modeSliderPositions[4], "32,32,32,32,32,32,33,32,32,32,32,32,32,32,32,32,32,32");
    EXPECT_EQ(modeSliderPositions[1], "32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32") << "other modes untouched";

    click(51, QPoint(7, 86));
    EXPECT_EQ(channelSliderPos[17], 64);
    EXPECT_FLOAT_EQ(channelGain[17], channelGainFor(64));
    EXPECT_EQ(canvasSlider(51)->shownPosition(), 64);
}

TEST_F(SliderTest, MovesWithAnotherButtonOrNoneChangeNothing) {
    paramSliderPos[5] = 20;
    // With tracking on, hover moves reach the canvas, so each move is posted exactly once.
    // sliderEvent must still ignore it, because leftOnly is false whenever the left button is not
    // held on its own.
    trackMouseEverywhere(panel.get());   // as the window does: hovering reports moves too
    struct Case {
        const char* what;
        Qt::MouseButtons buttons;
    };
    for (const Case c : {Case{"hover", Qt::NoButton}, Case{"left and right", Qt::LeftButton | Qt::RightButton},
                         Case{"right", Qt::RightButton}}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(70, 7), canvasSlider(25)->mapToGlobal(QPointF(70, 7)),
                         Qt::NoButton, c.buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvasSlider(25), &move);
        runPostedEvents();
        EXPECT_EQ(paramSliderPos[5], 20) << c.what;
        EXPECT_EQ(countPosted(25, gadgetMouseMove), 1) << c.what << ": posted, and ignored by sliderEvent";
        postedEvents().clear();
    }
    QTest::mousePress(canvasSlider(25), Qt::RightButton, {}, QPoint(70, 7));
    QTest::mouseRelease(canvasSlider(25), Qt::RightButton, {}, QPoint(70, 7));
    runPostedEvents();
    EXPECT_EQ(paramSliderPos[5], 20) << "right click";
}

TEST_F(SliderTest, OtherEventTypesChangeNothing) {
    paramSliderPos[0] = 10;
    // Event types sliderEvent does not handle, including 99 and -1, go to it directly. The canvas
    // still shows 0 because it was built before the stored 10 was set, so any redraw would have
    // moved its handle.
    for (int type : {static_cast<int>(knobChanged), 99, -1}) {
        GadgetEvent e;
        e.gadget = 20;
        e.type = type;
        e.x = 60;
        e.leftOnly = true;
        sliderEvent(e);
        EXPECT_EQ(paramSliderPos[0], 10) << type;
        EXPECT_EQ(canvasSlider(20)->shownPosition(), 0) << type << ": not even redrawn";
    }
    // The event's type is left at its default; only the gadget id outside 20..51 matters here.
    GadgetEvent notSlider;
    notSlider.gadget = 19;
    notSlider.x = 60;
    sliderEvent(notSlider);   // nothing to do, nothing breaks
}

// -120 is one notch towards the user, so 30 → 32. 360 is three notches away, so 32 - 6 = 26. 60 is
// less than a notch, so the position stays, yet each of the three wheel events is still posted.
TEST_F(SliderTest, WheelMovesTwoStepsPerNotch) {
    paramSliderPos[2] = 30;
    sendWheel(canvasSlider(22), QPoint(40, 7), -120);   // towards the user: right
    EXPECT_EQ(paramSliderPos[2], 32);
    EXPECT_FLOAT_EQ(compressionLevel, 1.0f - std::sqrt(32.0f) / 9.0f);
    sendWheel(canvasSlider(22), QPoint(40, 7), 360);   // three notches away: left
    EXPECT_EQ(paramSliderPos[2], 26);
    sendWheel(canvasSlider(22), QPoint(40, 7), 60);   // less than a notch
    EXPECT_EQ(paramSliderPos[2], 26);
    EXPECT_EQ(countPosted(22, gadgetMouseWheel), 3);

    // On channel slider 34 one notch away lowers 32 to 30. Twenty more notches would reach -10 but
    // stop at 1.
    sendWheel(canvasSlider(34), QPoint(7, 40), 120);   // away: up, more gain
    EXPECT_EQ(channelSliderPos[0], 30);
    EXPECT_FLOAT_EQ(channelGain[0], channelGainFor(30));
    for (int i = 0; i < 20; ++i) sendWheel(canvasSlider(34), QPoint(7, 40), 120);
    EXPECT_EQ(channelSliderPos[0], 1);
}

TEST_F(SliderTest, WheelOverTheWindowGoesToTheSliderUnderThePointer) {
    // routeWheel takes a global point and a notch count and hands the event to the slider under
    // it, in that slider's own coordinates. Panel point (262, 307) falls in slider 25 at (222,
    // 300), giving x 40 and y 7. One notch towards the user takes 0 to 2.
    routeWheel(panel->mapToGlobal(QPoint(222 + 40, 300 + 7)), -1);   // slider 25
    runPostedEvents();
    EXPECT_EQ(paramSliderPos[5], 2);
    EXPECT_FLOAT_EQ(pauseLevel, 17.0f);
    ASSERT_EQ(countPosted(25, gadgetMouseWheel), 1);
    EXPECT_EQ(postedEvents().back().x, 40);
    EXPECT_EQ(postedEvents().back().y, 7);

    // Slider 39 starts at x 35 + 15 * 5 = 110, so the point is 3 pixels inside it. Two notches
    // away lower 32 to 28.
    routeWheel(panel->mapToGlobal(QPoint(35 + 15 * 5 + 3, 210 + 50)), 2);   // slider 39
    runPostedEvents();
    EXPECT_EQ(channelSliderPos[5], 28);

    postedEvents().clear();
    for (QPoint elsewhere : {QPoint(60, 140), QPoint(5, 5), QPoint(331 + 5, 215 + 5)}) {
        routeWheel(panel->mapToGlobal(elsewhere), 1);
        runPostedEvents();
    }
    EXPECT_TRUE(postedEvents().empty()) << "a knob, the bare panel and a button take no wheel";
}

TEST_F(SliderTest, HighlightWhileThePointerIsOver) {
    struct Case {
        int gadget;
        int mode;
        int highlight;
    };
    // Each case first parks the pointer on the bare panel so that the move onto the canvas is a
    // fresh enter. The line is checked at the pixel highlightPixel chose outside the handle, once
    // shown and once gone.
    for (const Case c : {Case{20, 1, 52}, Case{33, 1, 58}, Case{34, 3, 64}, Case{51, 3, 59}, Case{40, 0, 59}}) {
        currentMode = c.mode;
        CanvasSlider* canvas = canvasSlider(c.gadget);
        const QPoint at = highlightPixel(c.gadget, c.highlight);
        ASSERT_GE(at.x(), 0);
        QTest::mouseMove(panel.get(), QPoint(5, 5));
        runPostedEvents();
        QTest::mouseMove(canvas, QPoint(2, 2));
        runPostedEvents();
        EXPECT_EQ(countPosted(c.gadget, gadgetMouseEnter), 1) << c.gadget;
        EXPECT_EQ(canvas->shownHighlight(), c.highlight) << c.gadget;
        EXPECT_NE(grabbed(c.gadget).pixel(at), panelPiece(c.gadget).pixel(at)) << c.gadget << ": line shown";

        QTest::mouseMove(panel.get(), QPoint(5, 5));
        runPostedEvents();
        EXPECT_EQ(countPosted(c.gadget, gadgetMouseLeave), 1) << c.gadget;
        EXPECT_EQ(canvas->shownHighlight(), noHighlight) << c.gadget;
        EXPECT_EQ(grabbed(c.gadget).pixel(at), panelPiece(c.gadget).pixel(at)) << c.gadget << ": line gone";
        EXPECT_EQ(sliderPosition(c.gadget), canvas->shownPosition()) << "enter and leave move nothing";
        postedEvents().clear();
    }
}

}  // namespace
}  // namespace lv
