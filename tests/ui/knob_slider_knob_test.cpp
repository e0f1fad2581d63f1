// The knobs driven with the mouse: drag directions, the dead zone, the dot,
// the change events.
#include <QTest>

#include "app/knob_math.h"
#include "tests/ui/knob_slider_fixture.h"
#include "ui/picture_gadget.h"

namespace lv {
namespace {

using KnobTest = KnobSliderTest;

// Places in the knob area (88 x 88, centre (44, 44)).
const QPoint leftOfCentre(14, 44);
const QPoint aboveCentre(44, 14);
const QPoint rightOfCentre(74, 44);
// belowCentre is 36 pixels under the centre, not 30 like the other three, and the cases below use
// it as a pointer whose angle falls inside the band between 100 and 170 that a knob never keeps.
const QPoint belowCentre(44, 80);

// Knob 11's area lies 319 pixels right of knob 10's (337 - 18), the same offset
// DotCentreFollowsTheAngle expects for the dot.
TEST_F(KnobTest, BothKnobsAndTheirDotsOnThePanel) {
    struct Case {
        int gadget;
        QRect area;
    };
    for (const Case c : {Case{10, QRect(18, 98, 88, 88)}, Case{11, QRect(337, 98, 88, 88)}}) {
        QWidget* area = gadget(c.gadget);
        ASSERT_NE(area, nullptr) << c.gadget;
        EXPECT_EQ(area->geometry(), c.area) << c.gadget;
        EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor);
        PictureGadget* dot = pictureGadget(knobDotGadget(c.gadget));
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->size(), QSize(16, 16));
        EXPECT_EQ(dot->picture(), image(15));
        // The dot never takes the mouse: a click on it reaches the knob.
        EXPECT_TRUE(dot->testAttribute(Qt::WA_TransparentForMouseEvents));
        // childAt at the dot's centre must return the knob area; that only holds because the dot
        // passes mouse events to the widget beneath it.
        EXPECT_EQ(panel->childAt(dot->geometry().center()), area);
    }
}

// Each press and release at one point sets the angle from that point alone. The screen directions
// left, up and right are 180, 270 and 0 degrees with y pointing down, and the expected angles are
// each of these plus 43: 223, 313 and 43.
TEST_F(KnobTest, DragTurnsTowardsThePointer) {
    struct Case {
        QPoint at;
        float angle;
    };
    for (int g : {10, 11})
        for (const Case c : {Case{leftOfCentre, 223.0f}, Case{aboveCentre, 313.0f}, Case{rightOfCentre, 43.0f}}) {
            QTest::mousePress(gadget(g), Qt::LeftButton, {}, c.at);
            QTest::mouseRelease(gadget(g), Qt::LeftButton, {}, c.at);
            EXPECT_NEAR(knobAngle(g), c.angle, 0.01) << g << " " << c.at.x() << "," << c.at.y();
        }
    // The knob writes its angle into the shared knobAngleLeft and knobAngleRight, so other code
    // reads a drag's result there without going through the widget.
    EXPECT_EQ(knobAngleLeft, knobAngle(10)) << "the knob's angle is the shared one";
    EXPECT_EQ(knobAngleRight, knobAngle(11));
}

// Value 13 on the left knob belongs to 313 degrees, the angle a press straight above the centre
// gives.
TEST_F(KnobTest, DragFromAboveGivesValueThirteen) {
    QTest::mousePress(gadget(10), Qt::LeftButton, {}, aboveCentre);
    QTest::mouseRelease(gadget(10), Qt::LeftButton, {}, aboveCentre);
    EXPECT_NEAR(knobAngle(10), 313.0f, 0.01);
    EXPECT_EQ(knobValue(10), 13);
}

// The drag starts on one side and moves straight down into the band. The angle stops at the band's
// edge on the side it came from: 100, value 25, from the right, and 170, value 1, from the left.
TEST_F(KnobTest, PullingIntoTheBottomStopsAtTheSideItCameFrom) {
    struct Case {
        QPoint start;
        float angle;
        int value;
    };
    for (const Case c : {Case{rightOfCentre, 100.0f, 25}, Case{leftOfCentre, 170.0f, 1}}) {
        QTest::mousePress(gadget(10), Qt::LeftButton, {}, c.start);
        QTest::mouseMove(gadget(10), belowCentre);
        QTest::mouseRelease(gadget(10), Qt::LeftButton, {}, belowCentre);
        EXPECT_EQ(knobAngle(10), c.angle);
        EXPECT_EQ(knobValue(10), c.value);
    }
}

// With no drag before it, a press straight below takes its edge from the stored angle: stored 180
// and 300 go to 170, while stored 50 and 100 go to 100.
TEST_F(KnobTest, PointerStraightBelowKeepsTheSideOfTheStoredAngle) {
    struct Case {
        float stored;
        float angle;
    };
    for (const Case c : {Case{180.0f, 170.0f}, Case{300.0f, 170.0f}, Case{50.0f, 100.0f}, Case{100.0f, 100.0f}}) {
        setKnobAngle(10, c.stored);
        QTest::mousePress(gadget(10), Qt::LeftButton, {}, belowCentre);
        QTest::mouseRelease(gadget(10), Qt::LeftButton, {}, belowCentre);
        EXPECT_EQ(knobAngle(10), c.angle) << c.stored;
    }
}

// The press, two moves and the release together must post exactly three knobChanged events for
// knob 11, and knob 10 must post none.
TEST_F(KnobTest, EveryDragStepPostsKnobChanged) {
    QTest::mousePress(gadget(11), Qt::LeftButton, {}, leftOfCentre);
    QTest::mouseMove(gadget(11), aboveCentre);
    QTest::mouseMove(gadget(11), rightOfCentre);
    QTest::mouseRelease(gadget(11), Qt::LeftButton, {}, rightOfCentre);
    runPostedEvents();
    EXPECT_EQ(countPosted(11, knobChanged), 3);
    EXPECT_EQ(countPosted(10, knobChanged), 0);
    EXPECT_NEAR(knobAngle(11), 43.0f, 0.01);
}

TEST_F(KnobTest, WhatLeavesTheKnobAlone) {
    struct Case {
        const char* what;
        void (*act)(QWidget* area);
    };
    // None of these actions may turn the knob or post knobChanged. The first shows that the exact
    // centre has no direction, the second that only the left button drags, and the last that a
    // drag leaving the area is dropped.
    const Case cases[] = {
        {"press at the centre",
         [](QWidget* a) {
             QTest::mousePress(a, Qt::LeftButton, {}, QPoint(44, 44));
             QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(44, 44));
         }},
        {"right press",
         [](QWidget* a) {
             QTest::mousePress(a, Qt::RightButton, {}, leftOfCentre);
             QTest::mouseRelease(a, Qt::RightButton, {}, leftOfCentre);
         }},
        {"move without a button", [](QWidget* a) { QTest::mouseMove(a, leftOfCentre); }},
        {"drag leaving the area",
         [](QWidget* a) {
             // The drag starts at the centre, which the first case shows changes nothing, so only
             // the move outside could turn the knob here.
             QTest::mousePress(a, Qt::LeftButton, {}, QPoint(44, 44));
             QTest::mouseMove(a, QPoint(-30, 44));   // left of the knob, outside it
             QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(-30, 44));
         }},
    };
    for (const Case& c : cases) {
        // Each case starts again from 270 with the queue drained and cleared, so the count covers
        // only that case's action.
        setKnobAngle(10, 270.0f);
        runPostedEvents();
        postedEvents().clear();
        c.act(gadget(10));
        runPostedEvents();
        EXPECT_EQ(knobAngle(10), 270.0f) << c.what;
        EXPECT_EQ(countPosted(10, knobChanged), 0) << c.what;
    }
}

// Each expected centre minus the knob centre (62, 142) gives 270 → (-20, -20), 0 → (20, -20), 90 →
// (20, 20) and 180 → (-20, 20). The dot therefore moves a quarter of the way round per 90 degrees,
// about 28 pixels out from the centre.
TEST_F(KnobTest, DotCentreFollowsTheAngle) {
    struct Case {
        float angle;
        QPoint centre;   // window coordinates, knob 10 (centre (62, 142))
    };
    const Case cases[] = {
        {170.0f, {46, 165}}, {180.0f, {42, 162}}, {270.0f, {42, 122}},
        {0.0f, {82, 122}},   {90.0f, {82, 162}},  {100.0f, {78, 165}},
    };
    for (const Case& c : cases) {
        setKnobAngle(10, c.angle);
        // The dot is 16 x 16, so its top-left corner is the expected centre less (8, 8).
        EXPECT_EQ(gadget(knobDotGadget(10))->pos(), c.centre - QPoint(8, 8)) << c.angle;
    }
    // Knob 11 is the same picture 319 pixels to the right.
    setKnobAngle(11, 270.0f);
    // At 270 the dot's centre is (42 + 319, 122); less the half size that gives (353, 114).
    EXPECT_EQ(gadget(knobDotGadget(11))->pos(), QPoint(42 + 319 - 8, 122 - 8));
}

// An angle asked for inside the 100..170 band goes to the edge the stored angle chooses, not to
// the nearer edge: 150 becomes 170 from 180 but 100 from 95. Asked angles outside the band, its
// two edges and 360 are kept as asked.
TEST_F(KnobTest, SetKnobAngleAppliesTheDeadZoneAndRaisesNothing) {
    struct Case {
        float stored, asked, kept;
    };
    const Case cases[] = {
        {180.0f, 150.0f, 170.0f}, {95.0f, 150.0f, 100.0f}, {180.0f, 100.0f, 100.0f},
        {95.0f, 170.0f, 170.0f},  {180.0f, 360.0f, 360.0f},
    };
    for (const Case& c : cases) {
        setKnobAngle(10, c.stored);
        setKnobAngle(10, c.asked);
        EXPECT_EQ(knobAngle(10), c.kept) << c.stored << " -> " << c.asked;
    }
    // The last case left 360 stored, and it reads as value 17, the same value 0 and 358.9 give.
    EXPECT_EQ(knobValue(10), 17) << "360 reads as 1";
    // A NaN request keeps the 360 already stored. The queue was cleared in SetUp and this case
    // never drains it, so the empty check covers every setKnobAngle call made here.
    setKnobAngle(10, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(knobAngle(10), 360.0f) << "not a number: the knob stays";
    runPostedEvents();
    EXPECT_TRUE(postedEvents().empty());
}

// The left knob spans values 1 to 25 and the right knob 0 to 64 over 170 → 100. At 358.9 and 0
// each knob reads the same value.
TEST_F(KnobTest, ValuesOverTheUsableAngles) {
    struct Case {
        float angle;
        int left, right;
    };
    const Case cases[] = {{170.0f, 1, 0},  {180.0f, 2, 3},  {270.0f, 9, 22}, {358.9f, 17, 42},
                          {0.0f, 17, 42}, {45.0f, 20, 52}, {90.0f, 24, 62}, {100.0f, 25, 64}};
    for (const Case& c : cases) {
        setKnobAngle(10, c.angle);
        setKnobAngle(11, c.angle);
        EXPECT_EQ(knobValue(10), c.left) << c.angle;
        EXPECT_EQ(knobValue(11), c.right) << c.angle;
    }
}

// Gadget 20 is a slider and 12 is neither. The knob calls answer 0 for both, a drag step on 12
// posts nothing, and createKnob with a null parent returns null.
TEST_F(KnobTest, GadgetsThatAreNotKnobs) {
    setKnobAngle(20, 200.0f);
    EXPECT_EQ(knobAngle(20), 0.0f);
    EXPECT_EQ(knobValue(20), 0);
    EXPECT_EQ(knobAngle(12), 0.0f);
    knobDragStep(12, 0, 0);
    runPostedEvents();
    EXPECT_TRUE(postedEvents().empty());
    EXPECT_EQ(createKnob(nullptr, 10, 18, 98, 88, 88, 15, -2, 28), nullptr);
    EXPECT_NE(gadget(10), nullptr) << "the failed call left the knob in place";
}

// The fixture's knobs are destroyed and the registry emptied, so createPanelKnobs builds fresh
// knobs from the saved shared angles. Each new knob posts one knobChanged, which arrives only
// after runPostedEvents.
TEST_F(KnobTest, StartUpTurnsTheKnobsToTheSavedAnglesAndAnnouncesThem) {
    panel.reset();
    forgetGadgets();
    knobAngleLeft = 270.0f;
    knobAngleRight = 150.0f;   // in the dead zone: a new knob holds 170
    panel = std::make_unique<PanelStandIn>();
    createPanelKnobs(panel.get());
    EXPECT_EQ(knobAngle(10), 270.0f);
    EXPECT_EQ(knobAngle(11), 170.0f);
    runPostedEvents();
    EXPECT_EQ(countPosted(10, knobChanged), 1);
    EXPECT_EQ(countPosted(11, knobChanged), 1);
}

// setImage replaces image 15 and refreshKnobDots hands it to both dots. The built-in image is put
// back at the end, so the dots picture it again afterwards.
TEST_F(KnobTest, SkinDotReachesBothKnobs) {
    const QImage builtIn = image(15);
    QImage skinDot(15, 15, QImage::Format_ARGB32);
    skinDot.fill(qRgba(0, 255, 0, 200));
    setImage(15, skinDot);
    refreshKnobDots();
    for (int g : {10, 11}) EXPECT_EQ(pictureGadget(knobDotGadget(g))->picture(), skinDot) << g;
    setImage(15, builtIn);
    refreshKnobDots();
    EXPECT_EQ(pictureGadget(knobDotGadget(10))->picture(), builtIn);
}

}  // namespace
}  // namespace lv
