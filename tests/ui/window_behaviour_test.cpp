// How the window behaves for a user: the status notice tells the serial
// port's state (not "No device found" while frames flow) and greets a first
// start with the brightness hint once; the wheel turns a knob as the keys
// do; a moving control shows its value in the name line; a tap on the panel
// does not drag the window; an effect file picked elsewhere is copied into
// the working folder or refused with a message naming it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cerrno>
#include <thread>

#include "analysis/audio_notices.h"
#include "app/extra_texts.h"
#include "app/hooks.h"
#include "app/language.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "devices/detection.h"
#include "devices/serial.h"
#include "knob_slider_fixture.h"
#include "tests/support/pty.h"
#include "ui/control_values.h"
#include "ui/effect_file_take.h"
#include "ui/main_window.h"
#include "ui/notice.h"
#include "ui/panel_buttons.h"
#include "ui/port_status.h"
#include "ui/sound_notices.h"
#include "ui/knob_beckon.h"
#include "wait_for.h"

namespace lv {
namespace {

// The texts of a shipped language file.
void useLanguage(const char* name) {
    applyLanguageTexts(readLanguageFile(std::string(LV_SOURCE_DIR) + "/Files/Language/" + name + ".lng"));
}

SerialReport report(SerialEvent e, const std::string& name, int error = 0, std::string path = "/dev/x") {
    return SerialReport{e, name, std::move(path), error};
}

// ---- the port's state -------------------------------------------------------------

TEST(PortStatus, ReportsGiveTheSentenceInTheChosenLanguage) {
    useLanguage("English");
    struct Step {
        SerialReport report;
        const char* sentence;
    };
    const Step steps[] = {
        {report(SerialEvent::opened, "ttyUSB0"), "Serial port ttyUSB0 open: sending frames"},
        {report(SerialEvent::lost, "ttyUSB0"), "Serial port ttyUSB0 went away; trying again every 2 s"},
        // tried again while away: still "went away", not a new failure
        {report(SerialEvent::failed, "ttyUSB0", ENOENT), "Serial port ttyUSB0 went away; trying again every 2 s"},
        {report(SerialEvent::opened, "ttyUSB0"), "Serial port ttyUSB0 is back: sending frames"},
        {report(SerialEvent::failed, "COM3", EACCES), "Cannot open serial port COM3: no permission (group dialout)"},
        {report(SerialEvent::failed, "COM3", EBUSY), "Cannot open serial port COM3: in use by another program"},
        {report(SerialEvent::failed, "COM3", ENOTTY), "Cannot open serial port COM3: not a serial port"},
        {report(SerialEvent::failed, "a/../b", EINVAL, ""), "Cannot open serial port a/../b: not a port name"},
        {report(SerialEvent::opened, "COM3"), "Serial port COM3 open: sending frames"},
    };
    PortStatus status;
    for (const Step& s : steps) {
        status = nextPortStatus(status, s.report);
        EXPECT_EQ(portStatusSentence(status), s.sentence);
    }
    useLanguage("Русский");
    EXPECT_EQ(portStatusSentence(status), "Порт COM3 открыт: кадры отправляются");
    applyLanguageTexts(LanguageFile{});
}

// A stand-in main window with the notice area, the port followed as the
// window follows it, the engine's notices landing in the window's notice.
class StatusNotice : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        resetDeviceState();
        resetPortStatus();
        useLanguage("English");
        window_ = std::make_unique<QWidget>();
        window_->setGeometry(100, 100, 443, 195);
        registerWindow(0, window_.get());
        createNoticeGadgets(window_.get());
        window_->show();
        hooks = InterfaceHooks{};
        hooks.showNotice = [](const std::string& text, uint32_t rgb) { showStatusNotice(text, rgb); };
        installPortStatus();
    }
    void TearDown() override {
        closeDataPort();
        if (nameShown()) endNameDisplay();
        stopNotice();
        noticeParams.stepInterval = 20;
        noticeParams.stepPixels = 1;
        noticePassEnded = nullptr;
        noticeAfterName = nullptr;
        serialReportHook = nullptr;
        portNoticeText = nullptr;
        hooks = InterfaceHooks{};
        resetPortStatus();
        resetDeviceState();
        window_.reset();
        forgetGadgets();
        applyLanguageTexts(LanguageFile{});
        resetState();
    }
    static std::string shown() { return noticeParams.text.toStdString(); }
    std::unique_ptr<QWidget> window_;
};

TEST_F(StatusNotice, TellsThePortsStateInsteadOfNoDevice) {
    test::Pty line;
    serialEnabled = 1;
    startStatusNotice(false);
    EXPECT_EQ(shown(), "No device found");
    ASSERT_TRUE(openDataPort(line.path));
    EXPECT_EQ(shown(), "Serial port " + line.path + " open: sending frames \u00b7 no USB light device");
    EXPECT_EQ(noticeParams.colour, connectedColour);
    openDataPort(line.path + "-gone");
    EXPECT_EQ(shown(), "Cannot open serial port " + line.path + "-gone: no such device");
    EXPECT_EQ(noticeParams.colour, noDeviceColour);

    // With serial output off the port is none of the notice's business.
    serialEnabled = 0;
    showDeviceStatus();
    EXPECT_EQ(shown(), "No device found");
}

TEST_F(StatusNotice, DevicesAndPortShareTheLine) {
    PortStatus sending;
    serialEnabled = 1;
    std::array<std::string, usbSlots> products{"Lamp"};
    std::array<bool, usbSlots> open{true};
    bool green = false;
    EXPECT_EQ(deviceNotice(products, open, 1, &green), "Lamp HID device connected");
    EXPECT_TRUE(green);
    test::Pty line;
    ASSERT_TRUE(openDataPort(line.path));
    EXPECT_EQ(deviceNotice(products, open, 1, &green),
              "Lamp HID device connected \u00b7 Serial port " + line.path + " open: sending frames");
    EXPECT_EQ(deviceNotice(products, open, 0, &green),
              "Serial port " + line.path + " open: sending frames \u00b7 no USB light device");
    EXPECT_TRUE(green);
}

// A first start greets with the hint. It holds the notice for three passes,
// whatever else wants it: the status waits for the end of a pass, a name
// from the engine (the effects start at once on a silent source) until the
// hint lets go. A later start says nothing of it.
TEST_F(StatusNotice, FirstStartHintHoldsTheNoticeForThreePasses) {
    noticeParams.stepInterval = 1;    // quick passes; the first wait stays 500 ms
    noticeParams.stepPixels = 64;
    const std::string hint = "Turn the \u201cBrightness\u201d knob clockwise for more light   \u2022   ";
    startStatusNotice(true);
    EXPECT_TRUE(noticeOnceShown());
    EXPECT_EQ(shown(), hint + "No device found");

    test::Pty line;
    serialEnabled = 1;
    ASSERT_TRUE(openDataPort(line.path));
    showNameWhenFree("Running 1LED", 0x00B4FF, effectNameMs);
    EXPECT_EQ(shown(), hint + "No device found") << "the pass is not over";
    EXPECT_FALSE(nameShown()) << "the effect's name waits";
    // At the end of the first pass the new status joins the hint.
    ASSERT_TRUE(waitFor([&] { return shown() != hint + "No device found"; }));
    EXPECT_EQ(shown(), hint + "Serial port " + line.path + " open: sending frames \u00b7 no USB light device");
    EXPECT_TRUE(noticeOnceShown());
    EXPECT_FALSE(nameShown());
    // After the third pass: the waiting name, then the status alone.
    ASSERT_TRUE(waitFor([] { return !noticeOnceShown(); }));
    EXPECT_TRUE(nameShown());
    EXPECT_EQ(qobject_cast<QLabel*>(gadget(nameText))->text(), "Running 1LED");

    // The effects' start as the main loop tells it waits too, for the knob.
    endNameDisplay();
    startStatusNotice(true);
    showNoticeWhenFree("Running 1LED", 0x00B4FF);
    EXPECT_EQ(shown(), hint + "No device found");
    brightnessKnobTurned();
    EXPECT_FALSE(noticeOnceShown());
    EXPECT_EQ(shown(), "Running 1LED");

    startStatusNotice(false);
    EXPECT_FALSE(noticeOnceShown());
    EXPECT_EQ(shown(), "No device found");
    showNameWhenFree("Running 1LED", 0x00B4FF, effectNameMs);
    EXPECT_TRUE(nameShown()) << "no hint: at once";
}

// The sound capture's news comes from its own thread and scrolls by once in
// the chosen language; beside the first start's hint it joins the hint
// instead of pushing it away.
TEST_F(StatusNotice, SoundCaptureNewsScrollsByOnceInTheChosenLanguage) {
    noticeParams.stepInterval = 1;
    noticeParams.stepPixels = 64;
    installSoundNotices();
    const std::string dot = "   \u2022   ";
    const std::string hint = "Turn the \u201cBrightness\u201d knob clockwise for more light";
    startStatusNotice(true);
    std::thread([] { hooks.soundNotice(static_cast<int>(AudioNotice::capturingMonitor), "Speakers", "spk.monitor"); })
        .join();
    ASSERT_TRUE(waitFor([&] { return shown() != hint + dot + "No device found"; }));
    EXPECT_EQ(shown(), hint + dot + "The lights follow what Speakers plays" + dot + "No device found");
    brightnessKnobTurned();

    std::thread([] { hooks.soundNotice(static_cast<int>(AudioNotice::noAnswer), {}, {}); }).join();
    ASSERT_TRUE(waitFor([&] { return noticeOnceShown(); }));
    EXPECT_EQ(shown(), "The sound server does not answer: the lights behave as in silence until it does" + dot +
                           "No device found");
    ASSERT_TRUE(waitFor([] { return !noticeOnceShown(); })) << "said once, then the status alone";
    EXPECT_EQ(shown(), "No device found");

    // Every notice has its words in every shipped language, its name filled in.
    for (const char* language : {"English", "Русский", "Українська", "Беларуская"}) {
        useLanguage(language);
        for (int what = 0; what < static_cast<int>(AudioNotice::count); ++what) {
            const std::string text = soundNoticeText(what, "mic");
            EXPECT_FALSE(text.empty()) << language << " " << what;
            EXPECT_EQ(text.find('%'), std::string::npos) << language << ": " << text;
            const auto kind = static_cast<AudioNotice>(what);
            if (kind == AudioNotice::noSuchSource || kind == AudioNotice::sourceGone ||
                kind == AudioNotice::capturingNamed) {
                EXPECT_NE(text.find("mic"), std::string::npos) << language << ": " << text;
            }
        }
    }
    useLanguage("Русский");
    EXPECT_EQ(soundNoticeText(static_cast<int>(AudioNotice::noSuchSource), "mic"),
              "Источника звука «mic» нет: выберите другой в меню, пункт «Источник звука»; новая попытка каждые 2 с");
}

// Whatever lights is told: the USB devices, the serial port, the network
// outputs; "no USB light device" only beside something else that lights.
TEST_F(StatusNotice, TellsWhatLights) {
    struct Case {
        const char* devices;
        const char* port;
        bool portSending;
        int network;
        const char* text;
        bool green;
    } cases[] = {
        {"", "", false, 0, "No device found", false},
        {"", "", false, 2, "2 network outputs sending \u00b7 no USB light device", true},
        {"", "", false, 1, "1 network output sending \u00b7 no USB light device", true},
        {"Lamp HID device connected", "", false, 3, "Lamp HID device connected \u00b7 3 network outputs sending", true},
        {"", "Cannot open serial port COM3: no such device", false, 0, "Cannot open serial port COM3: no such device",
         false},
        {"", "Cannot open serial port COM3: no such device", false, 1,
         "Cannot open serial port COM3: no such device \u00b7 1 network output sending \u00b7 no USB light device", true},
        {"", "Serial port COM3 open: sending frames", true, 0,
         "Serial port COM3 open: sending frames \u00b7 no USB light device", true},
    };
    for (const Case& c : cases) {
        bool green = !c.green;
        EXPECT_EQ(statusNotice(c.devices, c.port, c.portSending, c.network, &green), c.text);
        EXPECT_EQ(green, c.green) << c.text;
    }
    useLanguage("Русский");
    const std::pair<int, const char*> russian[] = {{1, "1 сетевой выход передаёт"}, {2, "2 сетевых выхода передают"},
                                                   {4, "4 сетевых выхода передают"}, {5, "5 сетевых выходов передают"},
                                                   {8, "8 сетевых выходов передают"}};
    for (const auto& [n, text] : russian) EXPECT_EQ(networkSendingText(n), text);
    useLanguage("Українська");
    EXPECT_EQ(networkSendingText(2), "2 мережеві виходи передають");
    useLanguage("English");

    // Outputs that start or stop sending reach the notice with the next tick.
    startStatusNotice(false);
    detectionTick();
    EXPECT_EQ(shown(), "No device found");
    networkOutputsSending = 2;
    detectionTick();
    EXPECT_EQ(shown(), "2 network outputs sending \u00b7 no USB light device");
    EXPECT_EQ(noticeParams.colour, connectedColour);
    networkOutputsSending = 0;
    detectionTick();
    EXPECT_EQ(shown(), "No device found");
    EXPECT_EQ(noticeParams.colour, noDeviceColour);
}

// ---- knobs and sliders ---------------------------------------------------------------

class Controls : public KnobSliderTest {
protected:
    void SetUp() override {
        KnobSliderTest::SetUp();
        useLanguage("English");
        createNoticeGadgets(panel.get());
        gadget(noticeArea)->show();   // made after the panel was shown
    }
    void TearDown() override {
        stopNotice();
        applyLanguageTexts(LanguageFile{});
        KnobSliderTest::TearDown();
    }
    static void wheel(int gadgetNo, int delta) {
        QWidget* g = gadget(gadgetNo);
        const QPointF at(44, 44);
        QWheelEvent e(at, g->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(g, &e);
        runPostedEvents();
    }
};

// A notch turns the knob 5 degrees as a key does, away from the user
// clockwise; parts of a notch add up; the dead zone holds.
// A first start: the brightness knob wears a breathing ring that never
// takes the mouse, until the knob is first turned, by any means; the turn
// also ends the hint, and the value shows while the knob moves.
TEST_F(Controls, BrightnessKnobBeckonsUntilFirstTurned) {
    EXPECT_DOUBLE_EQ(beckonStrength(0), 0.25);
    EXPECT_DOUBLE_EQ(beckonStrength(beckonPeriodMs / 2), 1.0);
    EXPECT_DOUBLE_EQ(beckonStrength(beckonPeriodMs), 0.25);

    startStatusNotice(true);
    beckonKnob(11, brightnessKnobTurned);
    QWidget* ring = beckonRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisibleTo(panel.get()));
    EXPECT_TRUE(ring->geometry().contains(gadget(11)->geometry()));
    const QPoint centre = gadget(11)->geometry().center();
    EXPECT_EQ(panel->childAt(centre), gadget(11)) << "the knob under the ring still takes the mouse";
    // It breathes: its picture differs between faint and strong.
    const QImage first = panel->grab(ring->geometry()).toImage();
    ASSERT_TRUE(waitFor([&] { return panel->grab(ring->geometry()).toImage() != first; }, 5000));

    runPostedEvents();
    ASSERT_NE(beckonRing(), nullptr) << "nothing turned it yet";
    wheel(11, 120);
    EXPECT_EQ(qobject_cast<QLabel*>(gadget(nameText))->text(), "Brightness 6 %");
    ASSERT_TRUE(waitFor([] { return beckonRing() == nullptr; }, 5000));
    EXPECT_FALSE(noticeOnceShown());
    EXPECT_TRUE(nameShown()) << "the value stays its time";
    EXPECT_EQ(noticeParams.text, "No device found") << "what scrolls after it";

    // Keys and the page turn the knob without the mouse: the ring goes too.
    startStatusNotice(true);
    beckonKnob(11, brightnessKnobTurned);
    setKnobAngle(11, knobAngle(11) + 5);
    ASSERT_TRUE(waitFor([] { return beckonRing() == nullptr && !noticeOnceShown(); }, 5000));
    noticePassEnded = nullptr;
    noticeAfterName = nullptr;
}

TEST_F(Controls, WheelTurnsAKnobLikeTheKeys) {
    setKnobAngle(11, 180);
    wheel(11, 120);
    EXPECT_FLOAT_EQ(knobAngle(11), 185);
    EXPECT_EQ(countPosted(11, knobChanged), 1);
    wheel(11, -240);
    EXPECT_FLOAT_EQ(knobAngle(11), 175);
    wheel(11, 60);
    EXPECT_FLOAT_EQ(knobAngle(11), 175);   // half a notch
    wheel(11, 60);
    EXPECT_FLOAT_EQ(knobAngle(11), 180);
    EXPECT_EQ(countPosted(11, knobChanged), 3);
    setKnobAngle(11, 170);
    wheel(11, -120);   // into the dead zone from its left end: stays
    EXPECT_FLOAT_EQ(knobAngle(11), 170);
    setKnobAngle(10, 100);
    wheel(10, 120);
    EXPECT_FLOAT_EQ(knobAngle(10), 100);
    // The sliders keep their own wheel direction: away from the user, left.
    setSliderPosition(21, 30);
    QWidget* s = gadget(21);
    QWheelEvent e(QPointF(40, 7), s->mapToGlobal(QPointF(40, 7)), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s, &e);
    runPostedEvents();
    EXPECT_EQ(sliderPosition(21), 28);
}

TEST_F(Controls, ValuesInTheUsersTerms) {
    setKnobAngle(11, 90);   // value 62 of 64
    setKnobAngle(10, 270);  // value 9
    setSliderPosition(21, 12);
    setSliderPosition(24, 63);
    setSliderPosition(30, 0);
    setSliderPosition(40, 25);
    setSliderPosition(34, 64);
    const std::pair<int, const char*> cases[] = {
        {11, "Brightness 97 %"}, {10, "Effect speed 9"},      {21, "Fall speed 12"},
        {24, "Repeats \u221e"},  {30, "Key repeat speed 627 ms"}, {40, "Channel 7 +6 dB"},
        {34, "Channel 1 -23 dB"}, {9, ""},
    };
    for (const auto& [g, text] : cases) EXPECT_EQ(controlValueText(g), text) << g;
    currentMode = 3;   // the first nine channels numbered the other way
    EXPECT_EQ(controlValueText(34), "Channel 9 -23 dB");
    EXPECT_EQ(channelDecibels(33), "0");
    EXPECT_EQ(channelDecibels(1), "+24");
}

// Dragging a slider shows its value in the name line for the hold time;
// the ticker then goes on with what it showed before.
TEST_F(Controls, MovingAControlShowsItsValue) {
    replaceNotice("No device found", noDeviceColour);
    QWidget* s = gadget(21);
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(12 + 20, 7));
    runPostedEvents();
    auto* name = qobject_cast<QLabel*>(gadget(nameText));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisibleTo(panel.get()));
    EXPECT_EQ(name->text(), "Fall speed 20");
    EXPECT_TRUE(nameShown());
    EXPECT_EQ(noticeParams.text, "No device found");   // what scrolls after the hold time
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(12 + 20, 7));
    // A knob too.
    QTest::mousePress(gadget(11), Qt::LeftButton, {}, QPoint(44, 2));   // straight up
    EXPECT_EQ(name->text().toStdString(), controlValueText(11));
    EXPECT_EQ(name->text().left(10), "Brightness");
    endNameDisplay();
    EXPECT_EQ(noticeParams.text, "No device found");
}

// ---- the window itself ------------------------------------------------------------------

TEST(MainWindowDrag, OnlyPastTheDragDistance) {
    const int d = QApplication::startDragDistance();
    EXPECT_FALSE(dragStarts({100, 100}, {100, 100}, d));
    EXPECT_FALSE(dragStarts({100, 100}, {100 + d - 1, 100}, d));
    EXPECT_TRUE(dragStarts({100, 100}, {100 + d, 100}, d));
    EXPECT_TRUE(dragStarts({100, 100}, {100, 100 - d}, d));
}

// A tap on a free spot leaves the window where it is and does not make it
// follow the pointer afterwards; a press held and moved drags it.
TEST(MainWindowDrag, ATapDoesNotStickTheWindowToThePointer) {
    QWidget* w = createMainWindow(100, 100, shortHeight);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPoint start = w->pos();
    const QPoint spot(220, 60);
    QTest::mousePress(w, Qt::LeftButton, {}, spot);
    QTest::mouseRelease(w, Qt::LeftButton, {}, spot);
    QTest::mouseMove(w, spot + QPoint(40, 30));
    EXPECT_EQ(w->pos(), start);

    QTest::mousePress(w, Qt::LeftButton, {}, spot);
    QTest::mouseMove(w, spot + QPoint(1, 0));
    EXPECT_EQ(w->pos(), start);   // within the drag distance
    QTest::mouseMove(w, spot + QPoint(40, 30));
    EXPECT_EQ(w->pos(), start + QPoint(40, 30));
    QTest::mouseRelease(w, Qt::LeftButton, {}, spot);
    registerWindow(0, nullptr);
    delete w;
}

// ---- an effect file picked elsewhere ----------------------------------------------------

int questions = 0;
bool answer = false;

class PickedEffectFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work_.isValid() && elsewhere_.isValid());
        questions = 0;
        setQuestionAsker([](const QString&, const QString&) {
            ++questions;
            return answer;
        });
        useLanguage("English");
    }
    void TearDown() override {
        setQuestionAsker(nullptr);
        applyLanguageTexts(LanguageFile{});
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::string take(const QString& picked, std::string* error) {
        return takeEffectFile(picked.toStdString(), work_.path().toStdString(), error);
    }
    QTemporaryDir work_, elsewhere_;
};

TEST_F(PickedEffectFile, IsCopiedIntoTheWorkingFolderAskingBeforeReplacing) {
    const QString picked = elsewhere_.filePath("party.sdu");
    write(picked, "[Русский]\nEffect one\n");
    std::string error;
    EXPECT_EQ(take(picked, &error), "party.sdu");
    EXPECT_EQ(read(work_.filePath("party.sdu")), "[Русский]\nEffect one\n");
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(error.empty());

    // The same file again, or one already in the working folder: no question.
    EXPECT_EQ(take(picked, &error), "party.sdu");
    EXPECT_EQ(take(work_.filePath("party.sdu"), &error), "party.sdu");
    EXPECT_EQ(questions, 0);

    // A different file of that name: asked; "no" keeps the old one.
    write(picked, "[Русский]\nEffect two\n");
    answer = false;
    EXPECT_EQ(take(picked, &error), "");
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(read(work_.filePath("party.sdu")), "[Русский]\nEffect one\n");
    EXPECT_TRUE(error.empty());
    answer = true;
    EXPECT_EQ(take(picked, &error), "party.sdu");
    EXPECT_EQ(read(work_.filePath("party.sdu")), "[Русский]\nEffect two\n");
}

TEST_F(PickedEffectFile, ACopyThatFailsIsRefusedAtOnceNamingFileAndFolder) {
    const QString picked = elsewhere_.filePath("party.sdu");
    write(picked, "x");
    std::string error;
    const std::string noFolder = work_.filePath("missing/deeper").toStdString();
    EXPECT_EQ(takeEffectFile(picked.toStdString(), noFolder, &error), "");
    EXPECT_NE(error.find(picked.toStdString()), std::string::npos) << error;
    EXPECT_NE(error.find(noFolder), std::string::npos) << error;
    EXPECT_EQ(error.rfind("Could not copy", 0), 0u) << error;
    error.clear();
    EXPECT_EQ(take(elsewhere_.filePath("absent.sdu"), &error), "");
    EXPECT_NE(error.find("absent.sdu"), std::string::npos) << error;
}

std::string errorShown;

// The button's command: the name is taken once the file is in the
// working folder; a refusal is shown at once.
TEST_F(PickedEffectFile, TheButtonsCommandUsesTheCopy) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work_.path()));
    static QString picked;
    picked = elsewhere_.filePath("mine.sdu");
    write(picked, "[English]\nMine\n");
    setOpenFileRequester([](QWidget*, const QString&, const QStringList&) { return picked; });
    hooks = InterfaceHooks{};
    hooks.errorBox = [](const std::string&, const std::string& text) { errorShown = text; };
    effectFileName.set("effect.sdu");
    pickEffectFile();
    EXPECT_EQ(effectFileName.get(), "mine.sdu");
    EXPECT_TRUE(QFile::exists(work_.filePath("mine.sdu")));
    picked = elsewhere_.filePath("nothing-here.sdu");
    errorShown.clear();
    pickEffectFile();
    EXPECT_EQ(effectFileName.get(), "mine.sdu");
    EXPECT_NE(errorShown.find("nothing-here.sdu"), std::string::npos);
    setOpenFileRequester(nullptr);
    hooks = InterfaceHooks{};
    QDir::setCurrent(before);
}

}  // namespace
}  // namespace lv
