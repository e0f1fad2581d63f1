// Tooltips: the texts of every gadget, the Tips command, the numbering of
// the channel sliders, language changes and the wrapping of long texts.
#include "tests/ui/buttons_fixture.h"

#include <QToolTip>

namespace lv::buttons_test {
namespace {

// The tooltip of every gadget with the built-in texts in mode 0.
const std::pair<int, const char*> builtInTips[] = {
    {5, "Выключение всех каналов"},
    {6, "Выход"},
    {8, "Панель дополнительных настроек"},
    {9, "Индикация уровня заряда батареи"},
    {10, "Скорость эффектов"},
    {11, "Общая яркость каналов"},
    {12, "Свернуть в трей"},
    {14, "Выбор канала связи"},
    {15, "Меню выбора эффектов"},
    {16, "Вызов Стерео Микшера"},
    {17, "Включение/Отключение подсказок"},
    {18, "Автозапуск при старте WINDOWS"},
    {20, "Скорость Автоматической Регулировки Уровня"},
    {21, "Скорость спада яркости каналов"},
    {22, "Уровень компрессии яркости"},
    {23, "Задержка включения эффектов"},
    {24, "Количество повторов эффекта"},
    {25, "Уровень сигнала паузы"},
    {26, "Задержка включения фоновой подсветки"},
    {27, "Скорость нарастания фоновой подсветки"},
    {28, "Яркость фоновой подсветки"},
    {29, "Цвет фоновой подсветки"},
    {30, "Скорость клавиш"},
    {31, "Уровень(версия < 4)"},
    {32, "Яркость хвостика"},
    {33, "Экспандирование"},
    {34, "1 канал"},
    {42, "9 канал"},
    {43, "10 канал"},
    {51, "18 канал"},
    {95, "Выбор режима отображения"},
    {96, "Выбор режима отображения"},
    {97, "Все регуляторы каналов в 0"},
    {98, "Подключен пульт ДУ"},
};

// The gadgets whose tooltips the Tips command switches.
std::vector<int> tipGadgets() {
    std::vector<int> g = {5, 6, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 95, 96, 97, 98};
    for (int n = 20; n <= 51; ++n) g.push_back(n);
    return g;
}

// What Qt shows, with the line breaks of the wrapping taken out again.
QString shownTip(int g) { return gadget(g)->toolTip().replace('\n', ' '); }

TEST_F(Buttons, TooltipsOfEveryGadgetWhileTipsAreOn) {
    addStandIns();
    showTooltips(1);
    for (const auto& [g, text] : builtInTips) {
        SCOPED_TRACE(g);
        EXPECT_TRUE(tooltipRegistered(g));
        EXPECT_EQ(registeredTooltip(g), QString(text));
        // shownTip turns wrapped line breaks back into spaces, so a long text such as gadget 20's
        // still matches the table.
        EXPECT_EQ(shownTip(g), QString(text));
    }
    for (int g : tipGadgets()) EXPECT_TRUE(tooltipRegistered(g)) << g;
    for (int g : {0, 1, 2, 3, 4}) EXPECT_FALSE(tooltipRegistered(g)) << "glow area " << g;
}

TEST_F(Buttons, NoTooltipWhileTipsAreOff) {
    addStandIns();
    // Switching on and then off checks that off removes what on registered, not only that nothing
    // was there to begin with.
    showTooltips(1);
    showTooltips(0);
    for (int g : tipGadgets()) {
        EXPECT_FALSE(tooltipRegistered(g)) << g;
        EXPECT_TRUE(gadget(g)->toolTip().isEmpty()) << g;
    }
    // Changing a tooltip that is not there adds none.
    updateTooltip(5, "x");
    // A mode change, a renumbering and a full update all run while tips are off. None of them may
    // bring a tooltip back.
    currentMode = 3;
    renumberChannelTooltips();
    updateAllTooltips();
    for (int g : tipGadgets()) EXPECT_TRUE(gadget(g)->toolTip().isEmpty()) << g;
}

TEST_F(Buttons, TipsButtonSwitchesTooltips) {
    addStandIns();
    // This handler stands in for the main loop: each click on 17 runs the Tips command. The first
    // click is expected to switch tips on and the second to switch them off.
    setGadgetHandler([](const GadgetEvent& e) {
        if (e.gadget == 17 && e.type == gadgetLeftClick) tipsCommand();
    });
    for (int on : {1, 0}) {
        QTest::mouseClick(gadget(17), Qt::LeftButton, {}, centreOf(17));
        // The click reaches the handler only through the event loop, so tipsOn is read after
        // runLoop.
        runLoop();
        EXPECT_EQ(tipsOn.load(), on);
        for (int g : tipGadgets()) EXPECT_EQ(tooltipRegistered(g), on == 1) << g;
    }
}

TEST_F(Buttons, ChannelTooltipsInModeThreeCountTheFirstNineDown) {
    addStandIns();
    currentMode = 3;
    showTooltips(1);
    // Slider 34 is channel index 1, so gadget 34+i-1 is index i. In mode 3, index 5 (gadget 38)
    // shows 9-5+1 = 5. Index 9 (gadget 42) shows 1, and from index 10 (gadget 43) the numbers run
    // unchanged.
    const std::pair<int, const char*> mode3[] = {
        {34, "9 канал"}, {38, "5 канал"}, {42, "1 канал"}, {43, "10 канал"}, {51, "18 канал"},
    };
    for (const auto& [g, text] : mode3) EXPECT_EQ(shownTip(g), QString(text)) << g;
}

TEST_F(Buttons, ChannelTooltipsRenumberedWhenTheModeChanges) {
    addStandIns();
    showTooltips(1);
    EXPECT_EQ(shownTip(34), "1 канал");
    currentMode = 3;
    renumberChannelTooltips();
    EXPECT_EQ(shownTip(34), "9 канал");
    EXPECT_EQ(shownTip(43), "10 канал");
    // Mode 4 numbers the channels in order again, so 34 goes back to 1.
    currentMode = 4;
    renumberChannelTooltips();
    EXPECT_EQ(shownTip(34), "1 канал");
    EXPECT_EQ(shownTip(5), "Выключение всех каналов") << "other tooltips untouched";
}

TEST_F(Buttons, NewLanguageReachesRegisteredTooltips) {
    addStandIns();
    showTooltips(1);
    removeTooltip(6);
    uiTexts[0] = "All channels off";
    uiTexts[1] = "Exit";
    // A plain word yields number, space, word, giving "18 channel". A word with %1 has the number
    // put in its place instead.
    channelWord.set("channel");
    updateAllTooltips();
    EXPECT_EQ(shownTip(5), "All channels off");
    EXPECT_EQ(shownTip(51), "18 channel");
    // The shipped language files put the number where their language wants
    // it: "Channel 18", not "18 channel".
    channelWord.set("Channel %1");
    updateAllTooltips();
    EXPECT_EQ(shownTip(51), "Channel 18");
    EXPECT_EQ(shownTip(34), "Channel 1");
    EXPECT_FALSE(tooltipRegistered(6));
    EXPECT_TRUE(gadget(6)->toolTip().isEmpty());
}

TEST_F(Buttons, TooltipCallsOnMissingGadgetsDoNothing) {
    addTooltip(77, "nobody");
    EXPECT_FALSE(tooltipRegistered(77));
    removeTooltip(77);
    updateTooltip(77, "still nobody");
    EXPECT_FALSE(tooltipRegistered(77));
    // A gadget that went away takes its tooltip with it.
    auto* gone = new QWidget(host);
    registerGadget(78, gone);
    addTooltip(78, "soon gone");
    EXPECT_TRUE(tooltipRegistered(78));
    // Deleting the widget alone drops its registration; no removeTooltip call is made.
    delete gone;
    EXPECT_FALSE(tooltipRegistered(78));
}

TEST(ChannelNumbering, ModeThreeReversesTheFirstNine) {
    struct Case {
        int i, mode, number;
    };
    const Case cases[] = {
        {1, 0, 1},  {9, 0, 9},  {18, 0, 18}, {1, 3, 9},  {2, 3, 8},  {9, 3, 1},
        {10, 3, 10}, {18, 3, 18}, {1, 2, 1},  {1, 4, 1},  {5, 29, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(channelNumber(c.i, c.mode), c.number) << c.i << " in mode " << c.mode;
    EXPECT_EQ(channelTooltipText(1, 3, "канал"), "9 канал");
}

TEST(TooltipWrap, LinesStayWithinTheWidth) {
    // These are the metrics of the tooltip font, the same ones wrapTooltip is given. The width
    // check therefore measures lines as Qt would draw them.
    const QFontMetrics metrics(QToolTip::font());
    const QString texts[] = {
        "Скорость Автоматической Регулировки Уровня",
        "Выход",
        "Задержка включения фоновой подсветки",
        "Одно_очень_длинное_слово_без_пробелов_которое_шире_любой_строки подсказки",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString wrapped = wrapTooltip(text, metrics);
        EXPECT_EQ(QString(wrapped).replace('\n', ' '), text);
        const QStringList lines = wrapped.split('\n');
        for (const QString& line : lines) {
            // A line with no space is one unbreakable word, like the underscored word in the
            // fourth text. It may exceed tooltipMaxWidth, so only lines with a space are checked.
            if (line.contains(' ')) {
                EXPECT_LE(metrics.horizontalAdvance(line), tooltipMaxWidth) << line.toStdString();
            }
        }
        // Greedy: no line could have taken the next line's first word.
        for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
            // Line k plus a space and the next line's first word must exceed the limit. Otherwise
            // a greedy wrap would have kept that word on line k.
            EXPECT_GT(metrics.horizontalAdvance(lines[k] + ' ' + lines[k + 1].section(' ', 0, 0)), tooltipMaxWidth);
        }
    }
    // A text that fits, and the empty text, come back unchanged with no line break added.
    EXPECT_EQ(wrapTooltip("Выход", metrics), "Выход");
    EXPECT_EQ(wrapTooltip("", metrics), "");
}

}  // namespace
}  // namespace lv::buttons_test
