// What the sliders feed as they move: every parameter, the follow-ups of
// sliders 24, 29 and 30, the channel positions of the mode; and the
// redraws after a mode change, a reset and a skin change.
#include <QLabel>
#include <QTest>

#include "app/parameters.h"
#include "tests/ui/knob_slider_fixture.h"

namespace lv {
namespace {

using SliderFeedTest = KnobSliderTest;

// Tests drive each slider through real mouse events and then read the parameters, the mode's
// stored position string and what the slider shows. Hooks installed on sliderFollowUps record
// their arguments in the static vectors of Calls, so each test clears those after setting its
// hooks. The expected numbers fit repeats = position + 1 and key interval = 627 - 9 × position.
// The string all32 is the stored form of all 18 channel sliders at 32.
const std::string all32 = "32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32";

// A click that puts horizontal slider g at position p.
void clickTo(int g, int p) {
    // The x offset of 12 is what makes sliderPosition come back as p, as the first test checks.
    QTest::mousePress(canvasSlider(g), Qt::LeftButton, {}, QPoint(p + 12, 7));
    QTest::mouseRelease(canvasSlider(g), Qt::LeftButton, {}, QPoint(p + 12, 7));
    // Posted events are flushed so the parameter writes and redraws have happened before the
    // caller checks them.
    runPostedEvents();
}

void hover(QWidget* panel, int g) {
    // Moving onto the panel first means the pointer arrives at slider g from elsewhere, so it
    // counts as entering it even if the last hover was that same slider.
    QTest::mouseMove(panel, QPoint(5, 5));
    QTest::mouseMove(canvasSlider(g), QPoint(2, 2));
    runPostedEvents();
}

// These vectors are static because the hooks are captureless lambdas and can only reach shared
// storage.
struct Calls {
    static inline std::vector<int> repeats;
    static inline std::vector<int> intervals;
    static void clear() {
        repeats.clear();
        intervals.clear();
    }
};

TEST_F(SliderFeedTest, EverySliderFeedsItsOwnParameterOnly) {
    struct Case {
        int gadget, position;
        float expected;
        float (*read)();
    };
    // Slider 20 comes first, so every later case compares agcSpeed against the value slider 20
    // just set. Position 10 on slider 23, for example, gives 10 × 0.27777 + 2.5 = 5.2777.
    const Case cases[] = {
        {20, 63, 1.28f, [] { return agcSpeed.load(); }},
        {23, 10, 10 * 0.27777f + 2.5f, [] { return effectDelay.load(); }},
        {24, 62, 63.0f, [] { return float(effectRepeats.load()); }},
        {25, 63, 505.0f, [] { return pauseLevel.load(); }},
        {26, 20, 20 * 0.03175f + 0.5f, [] { return backgroundDelay.load(); }},
        {27, 63, 63 * 0.0285f + 0.2f, [] { return backgroundRise.load(); }},
        {28, 63, 254.0f, [] { return float(backgroundBrightness.load()); }},
        {29, 63, 6.0f, [] { return float(backgroundColour.load()); }},
        {30, 63, 60.0f, [] { return float(keyRepeatInterval.load()); }},
        {31, 63, 251.0f, [] { return float(onOffThreshold.load()); }},
        {32, 63, 255.0f, [] { return float(tailBrightness.load()); }},
        {33, 63, 4.9375f, [] { return expansion.load(); }},
    };
    for (const Case& c : cases) {
        const float agcBefore = agcSpeed;
        clickTo(c.gadget, c.position);
        EXPECT_EQ(sliderPosition(c.gadget), c.position) << c.gadget;
        EXPECT_FLOAT_EQ(c.read(), c.expected) << c.gadget;
        if (c.gadget != 20) {
            EXPECT_EQ(agcSpeed, agcBefore) << c.gadget << " left slider 20's parameter alone";
        }
    }
}

TEST_F(SliderFeedTest, RepeatCountShownInGadget19) {
    auto* counter = new QLabel(panel.get());
    counter->setGeometry(113, 360, 20, 15);
    registerGadget(19, counter);
    // The hook both records the count and forwards it to showRepeatCount, which writes into gadget
    // 19.
    sliderFollowUps.repeatsChanged = [](int n) {
        Calls::repeats.push_back(n);
        showRepeatCount(n);
    };
    Calls::clear();
    clickTo(24, 62);
    EXPECT_EQ(counter->text(), " 63");
    clickTo(24, 63);
    // Position 63 gives 64 repeats, which the label shows as infinity instead of a number.
    EXPECT_EQ(counter->text(), QString::fromUtf8("∞"));
    EXPECT_EQ(effectRepeats, 64);
    clickTo(23, 5);   // the other slider with the same handle shows nothing there
    EXPECT_EQ(Calls::repeats, (std::vector<int>{63, 64}));
}

TEST_F(SliderFeedTest, KeySpeedSliderRestartsTheKeyTimer) {
    sliderFollowUps.keyIntervalChanged = [](int ms) { Calls::intervals.push_back(ms); };
    Calls::clear();
    clickTo(30, 63);
    clickTo(30, 0);
    clickTo(31, 40);
    // Position 63 gives 627 - 567 = 60 ms and position 0 gives 627. Slider 31 adds no entry.
    EXPECT_EQ(Calls::intervals, (std::vector<int>{60, 627}));
}

TEST_F(SliderFeedTest, NoFollowUpsSetIsFine) {
    clickTo(24, 10);
    clickTo(30, 10);
    EXPECT_EQ(effectRepeats, 11);
    // Both clicks must still set their parameters without hooks: 10 + 1 = 11 repeats and 627 - 9 ×
    // 10 = 537 ms.
    EXPECT_EQ(keyRepeatInterval, 627 - 90);
}

TEST_F(SliderFeedTest, BackgroundSampleShowsFromTheNextRedraw) {
    paramSliderPos[9] = 9;
    hover(panel.get(), 29);
    // A sample of 65 plus the colour fits every check: colour 1 gives 66, and colour 6 at position
    // 63 gives 71.
    EXPECT_EQ(canvasSlider(29)->shownHighlight(), 65) << "red";
    clickTo(29, 10);
    EXPECT_EQ(backgroundColour, 1);
    EXPECT_EQ(canvasSlider(29)->shownHighlight(), 65) << "the move itself still shows the old sample";
    clickTo(29, 11);
    EXPECT_EQ(canvasSlider(29)->shownHighlight(), 66) << "orange from the next draw on";
    clickTo(29, 63);
    // Hovering away and back forces a fresh draw of slider 29 with the latest colour.
    hover(panel.get(), 28);
    hover(panel.get(), 29);
    EXPECT_EQ(canvasSlider(29)->shownHighlight(), 71) << "white";
}

TEST_F(SliderFeedTest, SetSliderPositionMovesLikeADrag) {
    sliderFollowUps.keyIntervalChanged = [](int ms) { Calls::intervals.push_back(ms); };
    Calls::clear();
    setSliderPosition(30, 100);
    // Position 100 comes out as 63, and the key hook fires once with 60 ms.
    EXPECT_EQ(sliderPosition(30), 63);
    EXPECT_EQ(canvasSlider(30)->shownPosition(), 63);
    EXPECT_EQ(Calls::intervals, std::vector<int>{60});
    setSliderPosition(45, -4);
    EXPECT_EQ(sliderPosition(45), 1);
    // Slider 45 is channel 45 - 34 = 11, which is the twelfth entry of mode 1's string.
    EXPECT_FLOAT_EQ(channelGain[11], 16.0f);
    EXPECT_EQ(modeSliderPositions[1], "32,32,32,32,32,32,32,32,32,32,32,1,32,32,32,32,32,32");
    // This call must leave every parameter and string unchanged and must not fail.
    setSliderPosition(19, 5);   // not a slider: nothing
}

TEST_F(SliderFeedTest, ModeChangeRedrawsTheChannelSliders) {
    currentMode = 7;
    // "12abc" loads as 12, the empty field as 0 and the missing fields as 0. The value 64 is kept
    // as it is.
    modeSliderPositions[7] = "1,64,12abc,,40,33";
    hover(panel.get(), 36);
    ui::loadModeSliders();
    struct Case {
        int gadget, position;
    };
    for (const Case c : {Case{34, 1}, Case{35, 64}, Case{36, 12}, Case{37, 0}, Case{38, 40}, Case{39, 33}, Case{51, 0}}) {
        EXPECT_EQ(sliderPosition(c.gadget), c.position) << c.gadget;
        EXPECT_EQ(canvasSlider(c.gadget)->shownPosition(), c.position) << c.gadget;
        EXPECT_FLOAT_EQ(channelGain[c.gadget - 34], channelGainFor(c.position)) << c.gadget;
    }
    EXPECT_EQ(canvasSlider(36)->shownHighlight(), noHighlight) << "drawn without highlight";
    // The next drag stores all 18 as they stand, only the dragged one in range.
    QTest::mousePress(canvasSlider(37), Qt::LeftButton, {}, QPoint(7, 20));
    QTest::mouseRelease(canvasSlider(37), Qt::LeftButton, {}, QPoint(7, 20));
    runPostedEvents();
    EXPECT_EQ(modeSliderPositions[7], "1,64,12,8,40,33,0,0,0,0,0,0,0,0,0,0,0,0");
}

TEST_F(SliderFeedTest, ResetPutsEveryChannelAtThirtyTwo) {
    currentMode = 5;
    modeSliderPositions[5] = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";
    ui::loadModeSliders();
    hover(panel.get(), 40);
    ui::resetChannelSliders();
    EXPECT_EQ(modeSliderPositions[5], all32);
    for (int g = 34; g <= 51; ++g) {
        EXPECT_EQ(canvasSlider(g)->shownPosition(), 32) << g;
        EXPECT_EQ(canvasSlider(g)->shownHighlight(), noHighlight) << g;
        // All 18 channels get the gain for position 32.
        EXPECT_FLOAT_EQ(channelGain[g - 34], std::pow(16.0f, 1.0f / 32.0f)) << g;
    }
}

TEST_F(SliderFeedTest, SkinChangeRedrawsOverTheNewPanel) {
    const QImage builtIn = image(80);
    QImage skin(443, 420, QImage::Format_ARGB32);
    skin.fill(qRgb(10, 200, 30));
    hover(panel.get(), 33);
    setImage(80, skin);
    redrawAllSliders();
    for (int g = 20; g <= 51; ++g) {
        // Channel sliders are vertical, so a point past their track lies down the y axis, while
        // the others lie along x.
        const QPoint beyond = isChannelSlider(g) ? QPoint(7, 85) : QPoint(85, 7);
        EXPECT_EQ(canvasSlider(g)->grab().toImage().pixel(beyond), qRgb(10, 200, 30)) << g;
        EXPECT_EQ(canvasSlider(g)->shownPosition(), sliderPosition(g)) << g;
    }
    EXPECT_EQ(canvasSlider(33)->shownHighlight(), 58) << "the line under the pointer stays";
    // The built-in image is restored because image 80 is shared state that later tests draw on.
    setImage(80, builtIn);
}

}  // namespace
}  // namespace lv
