// The round panel buttons, their glow areas, the panel's mouse handling and
// the commands of buttons 5, 8, 9 and 15.
#include "tests/ui/buttons_fixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

namespace lv::buttons_test {
namespace {

TEST_F(Buttons, RoundButtonsAndGlowAreas) {
    for (const PanelSpot& s : glowAreas) {
        SCOPED_TRACE(s.gadget);
        ASSERT_NE(pictureGadget(s.gadget), nullptr);
        EXPECT_EQ(gadget(s.gadget)->geometry(), QRect(s.x, s.y, s.width, s.height));
        EXPECT_TRUE(gadget(s.gadget)->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(shows(gadget(s.gadget), none));
    }
    const std::pair<int, QRect> layout[] = {
        {0, {38, 23, 51, 50}},   {1, {356, 23, 51, 50}},  {2, {122, 138, 51, 50}}, {3, {121, 138, 51, 50}},
        {4, {272, 138, 51, 50}}, {5, {34, 20, 58, 55}},   {6, {353, 20, 58, 55}},  {8, {118, 138, 58, 52}},
        {9, {269, 139, 58, 52}},
    };
    for (const auto& [g, rect] : layout) EXPECT_EQ(gadget(g)->geometry(), rect) << g;
    for (int g : {5, 6, 8, 9}) {
        EXPECT_FALSE(gadget(g)->testAttribute(Qt::WA_TransparentForMouseEvents)) << g;
        EXPECT_EQ(gadget(g)->cursor().shape(), Qt::PointingHandCursor) << g;
    }
    EXPECT_TRUE(shows(gadget(6), 11));
    for (int g : {5, 8, 9}) EXPECT_TRUE(shows(gadget(g), none)) << g;
    // A click on a round button reaches the loop.
    QTest::mouseClick(gadget(5), Qt::LeftButton, {}, centreOf(5));
    runLoop();
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{5, 0}}));
}

TEST_F(Buttons, GlowFollowsThePointer) {
    struct Step {
        QPoint at;   // in the window
        std::array<uint8_t, 5> lit;
    };
    const Step steps[] = {
        {{63, 48}, {1, 0, 0, 0, 0}},     // over button 5
        {{64, 49}, {1, 0, 0, 0, 0}},     // still there
        {{381, 48}, {0, 1, 0, 0, 0}},    // over the power button
        {{146, 163}, {0, 0, 0, 1, 0}},   // over button 8: area 3, never area 2
        {{172, 160}, {0, 0, 0, 0, 0}},   // in area 2 only
        {{297, 163}, {0, 0, 0, 0, 1}},   // over the battery button
        {{322, 187}, {0, 0, 0, 0, 1}},   // its last pixel
        {{323, 187}, {0, 0, 0, 0, 0}},   // just beside it
        {{38, 23}, {1, 0, 0, 0, 0}},     // area 0's first pixel
        {{220, 20}, {0, 0, 0, 0, 0}},    // a free spot
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.at.x() << "," << s.at.y());
        EXPECT_EQ(panelMouse(panelMouseMove, globalAt(s.at)), 1);
        EXPECT_EQ(glowLit, s.lit);
        for (int a = 0; a < 5; ++a) EXPECT_TRUE(shows(gadget(a), s.lit[a] ? 2 : none)) << "area " << a;
    }
    EXPECT_EQ(panelMouse(panelLeftDown, globalAt({220, 20})), 0) << "the window drags itself";
}

TEST_F(Buttons, PointerOverUsesTheGadgetsRectangle) {
    const std::pair<QPoint, int> cases[] = {
        {{331, 215}, 1}, {{354, 229}, 1}, {{355, 229}, 0}, {{354, 230}, 0}, {{330, 215}, 0},
    };
    for (const auto& [at, inside] : cases) EXPECT_EQ(pointerOver(14, globalAt(at)), inside) << at.x() << "," << at.y();
    EXPECT_EQ(pointerOver(77, globalAt({0, 0})), 0);
    QCursor::setPos(globalAt({340, 220}));
    EXPECT_EQ(pointerOver(14), 1);
    QCursor::setPos(globalAt({5, 5}));
    EXPECT_EQ(pointerOver(14), 0);
}

TEST_F(Buttons, AllChannelsOffButtonFlipsTheFlagAndItsLight) {
    for (int expected : {1, 0, 1}) {
        toggleAllChannelsOff();
        EXPECT_EQ(allChannelsOff.load(), expected);
        EXPECT_EQ(pauseLit, expected);
        EXPECT_TRUE(shows(gadget(5), expected ? 10 : none));
    }
}

TEST_F(Buttons, PowerButtonLightGoesOffAndOn) {
    togglePowerLight();
    EXPECT_TRUE(shows(gadget(6), none));
    togglePowerLight();
    EXPECT_TRUE(shows(gadget(6), 11));
}

TEST_F(Buttons, ExtensionPanelButtonOpensAndClosesTheWindow) {
    setMainWindowHeight(shortHeight);
    windowHeight = shortHeight;
    const QPoint where = host->pos();
    for (int open : {1, 0, 1}) {
        toggleExtensionPanel();
        EXPECT_EQ(extensionPanelOpen, open);
        EXPECT_EQ(host->height(), open ? tallHeight : shortHeight);
        EXPECT_EQ(windowHeight, host->height()) << "saved with the settings";
        EXPECT_EQ(host->width(), mainWindowWidth);
        EXPECT_EQ(host->pos(), where);
        EXPECT_TRUE(shows(gadget(8), open ? 13 : none));
    }
}

TEST_F(Buttons, ExtensionPanelStateAtStartUp) {
    showExtensionPanelState(tallHeight);
    EXPECT_EQ(extensionPanelOpen, 1);
    EXPECT_TRUE(shows(gadget(8), 13));
    showExtensionPanelState(shortHeight);
    EXPECT_EQ(extensionPanelOpen, 0);
    EXPECT_TRUE(shows(gadget(8), none));
}

TEST_F(Buttons, BatteryRequestLastsUntilReleasedOverTheBatteryArea) {
    const QPoint battery = globalAt({297, 163});
    const QPoint elsewhere = globalAt({63, 48});
    panelMouse(panelMouseMove, battery);
    batteryRequest();
    EXPECT_EQ(frameTail.load(), 170);
    EXPECT_TRUE(shows(gadget(9), 14));

    // Released elsewhere: the request goes on.
    panelMouse(panelMouseMove, elsewhere);
    EXPECT_TRUE(shows(gadget(9), none));
    panelMouse(panelLeftUp, elsewhere);
    EXPECT_EQ(frameTail.load(), 170);

    // The next release over the battery area ends it.
    panelMouse(panelMouseMove, battery);
    panelMouse(panelLeftUp, battery);
    EXPECT_EQ(frameTail.load(), 0);
}

TEST_F(Buttons, BatteryReleaseWithoutAMoveBeforeStillCounts) {
    batteryRequest();
    panelMouse(panelLeftUp, globalAt({297, 163}));
    EXPECT_EQ(frameTail.load(), 0);
    EXPECT_TRUE(shows(gadget(9), none));
}

TEST_F(Buttons, BatteryPictureGoesByItselfWithoutBlocking) {
    panelMouse(panelMouseMove, globalAt({297, 163}));
    batteryRequest();   // returns at once, the picture still on
    EXPECT_TRUE(shows(gadget(9), 14));
    QTRY_VERIFY_WITH_TIMEOUT(pictureGadget(9)->picture().isNull(), 10000);
    EXPECT_EQ(frameTail.load(), 170) << "the request itself goes on";
}

TEST_F(Buttons, HeldBatteryButtonEndsOnReleaseOverIt) {
    // As the loop runs it: the click posts, the loop starts the request.
    setGadgetHandler([](const GadgetEvent& e) {
        if (e.gadget == 9 && e.type == gadgetLeftClick) batteryRequest();
    });
    const QPoint at = centreOf(9);
    panelMouse(panelMouseMove, gadget(9)->mapToGlobal(at));
    QTest::mousePress(gadget(9), Qt::LeftButton, {}, at);
    runLoop();
    EXPECT_EQ(frameTail.load(), 170);
    // The release reaches the control, and the window hands it to the panel.
    QTest::mouseRelease(gadget(9), Qt::LeftButton, {}, at);
    panelMouse(panelLeftUp, gadget(9)->mapToGlobal(at));
    EXPECT_EQ(frameTail.load(), 0);
}

TEST_F(Buttons, BatteryButtonShowsPressedForAsLongAsItIsHeld) {
    setGadgetHandler([](const GadgetEvent& e) {
        if (e.gadget == 9 && e.type == gadgetLeftClick) batteryRequest();
    });
    // Through the window, as the desktop delivers a press: the application
    // then knows the button is down.
    QWindow* window = host->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = gadget(9)->mapTo(host, centreOf(9));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    runLoop();
    ASSERT_TRUE(shows(gadget(9), 14));
    // Well past the moment a quick click lets it go: still pressed.
    QTest::qWait(3 * 300);
    EXPECT_TRUE(shows(gadget(9), 14)) << "held, so it stays pressed";
    EXPECT_EQ(frameTail.load(), 170);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    panelMouse(panelLeftUp, host->mapToGlobal(at));
    EXPECT_TRUE(shows(gadget(9), none));
    EXPECT_EQ(frameTail.load(), 0);
}

// ---- the effect file ------------------------------------------------------

struct Asked {
    QString title;
    QStringList filters;
    QString answer;
};
Asked asked;
QString fakeRequester(QWidget*, const QString& title, const QStringList& filters) {
    asked.title = title;
    asked.filters = filters;
    return asked.answer;
}

// A file in the working folder is taken by its name (effect files are read
// from there); files elsewhere are copied first (window_behaviour_test).
TEST_F(Buttons, PickedEffectFileKeepsOnlyItsName) {
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    for (const char* name : {"party.sdu", "Новые эффекты.sdu", "plain.sdu"}) {
        QFile f(work.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    setOpenFileRequester(fakeRequester);
    const std::pair<QString, std::string> cases[] = {
        {work.filePath("party.sdu"), "party.sdu"},
        {work.filePath(QString::fromUtf8("Новые эффекты.sdu")), "Новые эффекты.sdu"},
        {"plain.sdu", "plain.sdu"},
        {"", "plain.sdu"},   // cancelled: unchanged
    };
    for (const auto& [path, name] : cases) {
        asked = {{}, {}, path};
        pickEffectFile();
        EXPECT_EQ(effectFileName.get(), name) << path.toStdString();
        EXPECT_EQ(asked.title, "Открыть файл");
        EXPECT_EQ(asked.filters, QStringList{"Файлы эффектов (*.sdu)"});
    }
    QDir::setCurrent(before);
}

TEST(EffectFileFilters, FromTextAndPatternPairs) {
    const std::pair<std::string, QStringList> cases[] = {
        {"Файлы эффектов (*.sdu)|*.sdu", {"Файлы эффектов (*.sdu)"}},
        {"Effects|*.sdu|All files|*.*", {"Effects (*.sdu)", "All files (*.*)"}},
        {"Several (*.sdu;*.txt)|*.sdu;*.txt", {"Several (*.sdu *.txt)"}},
        {"Effects (new)|*.sdu", {"Effects (new) (*.sdu)"}},
        {"|*.sdu", {"(*.sdu)"}},
        {"Lonely text", {}},
        {"Effects|", {}},
        {"", {}},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(effectFileFilters(filter), expected) << filter;
}

TEST(EffectFileFilters, NameWithoutFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/b/c.sdu", "c.sdu"}, {"a\\b\\c.sdu", "c.sdu"}, {"a\\b/c.sdu", "c.sdu"},
        {"c.sdu", "c.sdu"},     {"dir/", ""},             {"", ""},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(fileNameOnly(path), name) << path;
}

TEST_F(Buttons, TheFileDialogAsksWithTitleAndFilters) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("chosen.sdu");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString title;
    QStringList filters;
    QString filter;
    // Plays the user: once the dialog is up, types the path and opens it.
    // Anything else that comes up modal later (a "file not found" box) is
    // closed, so a failure shows as a failed expectation, not a hang.
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (answered || (modal && !dialog)) {
            if (modal) modal->close();
            return;
        }
        if (!dialog || !dialog->isVisible()) return;
        answered = true;
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        filter = dialog->selectedNameFilter();
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    answer.start(20);
    pickEffectFile();
    answer.stop();
    EXPECT_TRUE(answered);
    EXPECT_EQ(title, "Открыть файл");
    EXPECT_EQ(filters, QStringList{"Файлы эффектов (*.sdu)"});
    EXPECT_EQ(filter, "Файлы эффектов (*.sdu)");
    EXPECT_EQ(effectFileName.get(), "chosen.sdu");
}

}  // namespace
}  // namespace lv::buttons_test
