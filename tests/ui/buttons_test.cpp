// Picture buttons (ImageButton): where they sit, what they show while the
// pointer is over them, pressed, released and gone, toggling, and how they
// lie over the panel. Driven with QTest mouse input on the offscreen platform.
#include "tests/ui/buttons_fixture.h"

namespace lv::buttons_test {
namespace {

TEST_F(Buttons, PictureButtonsSitWhereTheLayoutSaysWithTheirPictures) {
    for (const ImageButtonSpec& s : mainWindowButtons) {
        SCOPED_TRACE(s.gadget);
        ImageButton* b = imageButton(s.gadget);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->geometry(), QRect(s.x, s.y, s.width, s.height));
        EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(shows(b, none));
        hover(s.gadget);
        EXPECT_TRUE(shows(b, s.hoverImage));
        press(s.gadget);
        EXPECT_TRUE(shows(b, s.pressedImage));
        release(s.gadget);
        leaveToPanel();
        EXPECT_TRUE(shows(b, s.flags & toggleButton ? s.pressedImage : none));
    }
    const std::pair<int, QRect> layout[] = {
        {12, {405, 0, 38, 38}},    {14, {331, 215, 24, 15}}, {15, {331, 230, 24, 15}},
        {16, {331, 245, 24, 15}},  {17, {331, 260, 24, 15}}, {18, {331, 275, 24, 15}},
        {95, {175, 138, 40, 51}},  {96, {218, 138, 40, 51}}, {97, {308, 241, 22, 24}},
    };
    for (const auto& [g, rect] : layout) EXPECT_EQ(gadget(g)->geometry(), rect) << g;
}

TEST_F(Buttons, PlainButtonShowsHoverPressedHoverThenNothing) {
    QWidget* b = gadget(14);
    hover(14);
    EXPECT_TRUE(shows(b, 3));
    press(14);
    EXPECT_TRUE(shows(b, 4));
    release(14);
    EXPECT_TRUE(shows(b, 3));
    leaveToPanel();
    EXPECT_TRUE(shows(b, none));
    runLoop();
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{14, 0}}));
}

TEST_F(Buttons, ToggleButtonKeepsItsOnPictureUntilClickedAgain) {
    QWidget* b = gadget(17);
    hover(17);
    EXPECT_TRUE(shows(b, 7));
    press(17);
    EXPECT_TRUE(shows(b, 8));
    release(17);
    leaveToPanel();
    EXPECT_TRUE(shows(b, 8)) << "on stays lit after the pointer left";
    hover(17);
    EXPECT_TRUE(shows(b, 8));
    press(17);
    EXPECT_TRUE(shows(b, 7));
    release(17);
    EXPECT_TRUE(shows(b, 7));
    leaveToPanel();
    EXPECT_TRUE(shows(b, none));
    runLoop();
    // The loop sees the state after each flip.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{17, 1}, {17, 0}}));
}

TEST_F(Buttons, DoubleClickIsTwoClicks) {
    // Through the window system, which makes the second press a double click.
    const QPoint at = gadget(18)->geometry().center();
    QTest::mouseDClick(host->windowHandle(), Qt::LeftButton, {}, at);
    runLoop();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].first, 18);
    EXPECT_EQ(clicks[1].first, 18);
    EXPECT_EQ(toggleState(18), 0) << "on and off again";
    EXPECT_TRUE(shows(gadget(18), 5));
}

TEST_F(Buttons, PressedButtonDraggedOffLosesItsPicture) {
    press(16);
    QTest::mouseMove(gadget(16), {40, 7});   // outside, button still held
    EXPECT_TRUE(shows(gadget(16), none));
    QTest::mouseRelease(gadget(16), Qt::LeftButton, {}, {40, 7});
    EXPECT_TRUE(shows(gadget(16), none));
}

TEST_F(Buttons, ToggleStateSetFromOutside) {
    setToggleState(17, 1);
    EXPECT_EQ(toggleState(17), 1);
    EXPECT_TRUE(shows(gadget(17), 8));
    setToggleState(17, 0);
    EXPECT_EQ(toggleState(17), 0);
    EXPECT_TRUE(shows(gadget(17), none));
    // A button without toggle keeps its look; gadgets without a record read 0.
    setToggleState(14, 1);
    EXPECT_TRUE(shows(gadget(14), none));
    setToggleState(5, 1);
    EXPECT_EQ(toggleState(5), 0);
    EXPECT_EQ(toggleState(77), 0);
    EXPECT_EQ(createImageButton(nullptr, 77, 0, 0, 5, 5, {}, {}, {}, 0), nullptr);
    EXPECT_EQ(gadget(77), nullptr);
}

TEST_F(Buttons, PicturesWiderThanTheButtonTakeNoMouse) {
    // The ring of "<" and ">" (51 x 50) is wider than the buttons (40 x 51).
    EXPECT_EQ(imageButton(95)->face()->geometry(), QRect(175, 138, 51, 51));
    EXPECT_EQ(imageButton(96)->face()->geometry(), QRect(218, 138, 51, 51));
    EXPECT_EQ(imageButton(14)->face()->geometry(), QRect(331, 215, 24, 15));
    EXPECT_EQ(host->childAt(220, 160), gadget(96)) << "under the ring of 95 lies 96";
    EXPECT_EQ(host->childAt(262, 160), nullptr) << "beside 96 lies the panel";
    EXPECT_EQ(host->childAt(200, 160), gadget(95));
    hover(95);
    EXPECT_TRUE(shows(gadget(95), 2)) << "the whole ring";
}

TEST_F(Buttons, FaceGoesWhereTheButtonGoes) {
    ImageButton* b = imageButton(14);
    b->hide();
    EXPECT_FALSE(b->face()->isVisible());
    b->show();
    EXPECT_TRUE(b->face()->isVisible());
    b->move(10, 20);
    EXPECT_EQ(b->face()->pos(), QPoint(10, 20));
    QPointer<QWidget> face = b->face();
    delete b;
    EXPECT_TRUE(face.isNull()) << "the face goes with its button";
}

TEST_F(Buttons, LitButtonsLieOverThePanel) {
    panelMouse(panelMouseMove, globalAt({63, 48}));   // glow behind button 5
    toggleAllChannelsOff();                            // image 10 on button 5
    toggleExtensionPanel();                            // image 13 on button 8
    setToggleState(17, 1);                             // image 8
    hover(95);                                         // image 2, wider than the button
    const QImage face = grabbed(host);

    // The panel with each picture clipped to its control, in creation order.
    QImage expected = image(80).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&expected);
        const std::pair<int, int> lit[] = {{0, 2}, {5, 10}, {6, 11}, {8, 13}, {17, 8}, {95, 2}};
        for (const auto& [g, n] : lit) {
            const QRect r = drawnOn(gadget(g))->geometry();
            p.setClipRect(r);
            p.drawImage(r.topLeft(), image(n));
        }
    }
    EXPECT_TRUE(face == expected) << "an empty control shows the panel, a lit one its picture";
    if (const char* dir = getenv("LV_UI_SHOTS")) face.save(QString(dir) + "/buttons-lit.png");
}

}  // namespace
}  // namespace lv::buttons_test
