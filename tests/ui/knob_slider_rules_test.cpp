// The sliders' pure rules: places, ranges, highlights, event targets and
// the repeat count text.
#include <gtest/gtest.h>

#include "ui/slider.h"

namespace lv {
namespace {

// Builds an event the way the canvases post it. x and y are canvas coordinates, a positive
// wheelNotches means away from the user, and leftOnly marks a move made with the left button
// alone.
GadgetEvent canvasEvent(int gadget, int type, int x, int y, int notches = 0, bool leftOnly = false) {
    GadgetEvent e;
    e.gadget = gadget;
    e.type = type;
    e.x = x;
    e.y = y;
    e.wheelNotches = notches;
    e.leftOnly = leftOnly;
    return e;
}

TEST(SliderRules, PlacesOfAllThirtyTwoSliders) {
    struct Row {
        int first, last;   // gadgets
        int x, y, dx, dy;  // first place and step
        int width, height;
    };
    const Row rows[] = {
        {20, 24, 133, 300, 0, 15, 87, 15}, {25, 29, 222, 300, 0, 15, 87, 15}, {30, 30, 133, 375, 0, 0, 87, 15},
        {31, 31, 133, 390, 0, 0, 87, 15},  {32, 32, 222, 375, 0, 0, 87, 15},  {33, 33, 222, 390, 0, 0, 87, 15},
        {34, 51, 35, 210, 15, 0, 15, 87},
    };
    int seen = 0;
    for (const Row& r : rows)
        for (int g = r.first; g <= r.last; ++g, ++seen) {
            const int k = g - r.first;
            EXPECT_EQ(sliderRect(g), QRect(r.x + k * r.dx, r.y + k * r.dy, r.width, r.height)) << g;
        }
    EXPECT_EQ(seen, 32);
    for (int g : {0, 10, 11, 19, 52, 99}) EXPECT_TRUE(sliderRect(g).isEmpty()) << g;
}

// Parameter sliders 20..33 clamp to 0..63 and channel sliders 34..51 to 1..64, so a channel slider
// turns 0 into 1 and 65 into 64.
TEST(SliderRules, KindsAndRanges) {
    struct Case {
        int gadget, asked, kept;
    };
    const Case cases[] = {
        {20, -5, 0}, {20, 0, 0}, {20, 63, 63}, {20, 64, 63}, {33, 200, 63},
        {34, 0, 1},  {34, 1, 1}, {34, 64, 64}, {51, 65, 64}, {51, -3, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(clampSliderPosition(c.gadget, c.asked), c.kept) << c.gadget << " " << c.asked;
    EXPECT_FALSE(isSlider(19));
    EXPECT_TRUE(isParamSlider(20) && isParamSlider(33) && !isParamSlider(34));
    EXPECT_TRUE(isChannelSlider(34) && isChannelSlider(51) && !isChannelSlider(52));
}

TEST(SliderRules, HighlightOfParameterSliders) {
    // The expected image for each slider 20..33. The -1 at index 9 belongs to slider 29, which is
    // skipped because its image depends on its position.
    const int expected[14] = {52, 52, 52, 53, 53, 54, 54, 54, 54, -1, 55, 56, 57, 58};
    for (int g = 20; g <= 33; ++g) {
        if (g != 29) {
            EXPECT_EQ(sliderHighlight(g, 1, 0), expected[g - 20]) << g;
        }
    }
    // Slider 29 shows the sample of the background colour it chooses.
    struct Case {
        int position, image;
    };
    // Positions 0 and 9 both give 65 and 10 gives 66. Every position from 63 up gives 71, so a
    // value beyond the range still picks the last sample.
    for (const Case c : {Case{0, 65}, Case{9, 65}, Case{10, 66}, Case{35, 68}, Case{63, 71}, Case{99, 71}}) {
        EXPECT_EQ(sliderHighlight(29, 1, c.position), c.image) << c.position;
        EXPECT_EQ(backgroundSample(c.position), c.image) << c.position;
    }
    EXPECT_EQ(sliderHighlight(19, 1, 0), noHighlight);
}

// Mode 2 gives runs of three climbing from 59 to 64, and mode 3 the same runs in reverse. Modes 0
// and 29 both cycle 59..64 every six sliders.
TEST(SliderRules, HighlightOfChannelSlidersByMode) {
    struct Case {
        int mode;
        int images[18];   // sliders 34..51
    };
    const Case cases[] = {
        {2, {59, 59, 59, 60, 60, 60, 61, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64}},
        {3, {64, 64, 64, 63, 63, 63, 62, 62, 62, 61, 61, 61, 60, 60, 60, 59, 59, 59}},
        {0, {59, 60, 61, 62, 63, 64, 59, 60, 61, 62, 63, 64, 59, 60, 61, 62, 63, 64}},
        {29, {59, 60, 61, 62, 63, 64, 59, 60, 61, 62, 63, 64, 59, 60, 61, 62, 63, 64}},
    };
    for (const Case& c : cases)
        for (int g = 34; g <= 51; ++g) EXPECT_EQ(sliderHighlight(g, c.mode, 0), c.images[g - 34]) << c.mode << " " << g;
}

// A wheel event with zero notches still counts as a move; sliderTarget then returns the stored
// position unchanged, so nothing shifts.
TEST(SliderRules, WhichEventsMoveTheHandle) {
    EXPECT_TRUE(movesSlider(canvasEvent(20, gadgetLeftClick, 0, 0)));
    EXPECT_TRUE(movesSlider(canvasEvent(20, gadgetMouseWheel, 0, 0, 0)));
    EXPECT_TRUE(movesSlider(canvasEvent(20, gadgetMouseMove, 0, 0, 0, true)));
    EXPECT_FALSE(movesSlider(canvasEvent(20, gadgetMouseMove, 0, 0, 0, false))) << "hovering, or another button too";
    EXPECT_FALSE(movesSlider(canvasEvent(20, gadgetMouseEnter, 0, 0, 0, true)));
    EXPECT_FALSE(movesSlider(canvasEvent(20, gadgetMouseLeave, 0, 0, 0, true)));
    EXPECT_FALSE(movesSlider(canvasEvent(20, knobChanged, 0, 0)));
}

// Horizontal sliders take x and vertical ones take y, minus 12 so the handle's middle lands under
// the pointer: 40 - 12 = 28, 11 - 12 clamps to 0, and 45 - 12 = 33. Each notch steps 2, and a
// positive count moves left or up. The step is applied before the clamp: stored 0 with one notch
// towards gives 2, not 3. A count whose doubled step lies beyond int range must still end at 63.
TEST(SliderRules, TargetOfClicksDragsAndWheel) {
    struct Case {
        const char* what;
        GadgetEvent event;
        int stored;
        int target;
    };
    const Case cases[] = {
        {"left end", canvasEvent(20, gadgetLeftClick, 11, 7), 30, 0},
        {"handle middle under the pointer", canvasEvent(20, gadgetLeftClick, 40, 14), 0, 28},
        {"right end", canvasEvent(20, gadgetLeftClick, 75, 0), 0, 63},
        {"beyond the right end (drag)", canvasEvent(20, gadgetMouseMove, 200, 0, 0, true), 0, 63},
        {"vertical takes y", canvasEvent(34, gadgetLeftClick, 80, 13), 32, 1},
        {"vertical unity", canvasEvent(34, gadgetLeftClick, 0, 45), 32, 33},
        {"vertical bottom", canvasEvent(34, gadgetMouseMove, 0, 86, 0, true), 32, 64},
        {"vertical above the top", canvasEvent(34, gadgetMouseMove, 0, -40, 0, true), 32, 1},
        {"wheel away: left", canvasEvent(20, gadgetMouseWheel, 70, 0, 1), 30, 28},
        {"wheel towards: right", canvasEvent(20, gadgetMouseWheel, 0, 0, -1), 30, 32},
        {"wheel three notches", canvasEvent(20, gadgetMouseWheel, 0, 0, 3), 30, 24},
        {"wheel away: up", canvasEvent(40, gadgetMouseWheel, 0, 80, 1), 32, 30},
        {"wheel less than a notch", canvasEvent(40, gadgetMouseWheel, 0, 0, 0), 32, 32},
        {"wheel into the end", canvasEvent(40, gadgetMouseWheel, 0, 0, 5), 3, 1},
        {"wheel from a field out of range", canvasEvent(40, gadgetMouseWheel, 0, 0, -1), 0, 2},
        {"huge wheel", canvasEvent(20, gadgetMouseWheel, 0, 0, -2000000000), 5, 63},
    };
    for (const Case& c : cases) EXPECT_EQ(sliderTarget(c.event, c.stored), c.target) << c.what;
}

// Positions under 64 print a leading space before the number, and 64, the top of the channel
// range, prints the infinity sign.
TEST(SliderRules, RepeatCountText) {
    EXPECT_EQ(repeatCountText(1), " 1");
    EXPECT_EQ(repeatCountText(63), " 63");
    EXPECT_EQ(repeatCountText(64), QString::fromUtf8("∞"));
}

}  // namespace
}  // namespace lv
