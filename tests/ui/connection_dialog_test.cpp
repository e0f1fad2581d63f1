// The connection dialog on the offscreen platform: its layout, the actions
// of its controls, the port probe and re-open on opening, saving and
// closing, and the texts device detection writes into it. Serial ports are
// pseudo-terminals, reached by their paths or linked into a scratch device
// folder the probe looks at.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/hooks.h"
#include "app/state.h"
#include "tests/support/pty.h"
#include "devices/detection.h"
#include "devices/hid_sim.h"
#include "devices/serial.h"
#include "app/extra_texts.h"
#include "app/language.h"
#include "devices/serial_report.h"
#include "ui/connection_dialog.h"
#include "ui/port_status.h"
#include "tests/ui/wait_for.h"
#include "ui/registry.h"
#include "ui/skin.h"
#include "ui/style.h"
#include "wait_for.h"

namespace lv {
namespace {

namespace fs = std::filesystem;

int saves = 0;

using test::Pty;

class ConnectionDialog : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        hooks = InterfaceHooks{};
        useSimulatedHid();
        simResetBus();
        resetDeviceState();
        saves = 0;
        saveConnectionSettings = [] { ++saves; };
        char tmpl[] = "/tmp/lv-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        connectionDeviceFolder = folder_;  // never the machine's own ports
    }
    void TearDown() override {
        closeConnectionDialog(false);
        stopSerialService();   // the frame clock of the tests that start one
        closeDataPort();
        serialReportHook = nullptr;
        portNoticeText = nullptr;
        resetPortStatus();
        flush();
        hooks = InterfaceHooks{};
        simResetBus();
        resetDeviceState();
        connectionDeviceFolder = "/dev";
        fs::remove_all(folder_);
    }
    static void flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static QCheckBox* box(int number) { return qobject_cast<QCheckBox*>(gadget(number)); }
    static QComboBox* ports() { return qobject_cast<QComboBox*>(gadget(portListGadget)); }
    static QStringList portItems() {
        QStringList items;
        for (int i = 0; i < ports()->count(); ++i) items << ports()->itemText(i);
        return items;
    }
    // Dialog windows that still exist.
    static int openDialogs() {
        int n = 0;
        for (QWidget* t : QApplication::topLevelWidgets()) n += t->objectName() == "connectionDialog";
        return n;
    }
    // A user's click on a check box or button.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }
    Pty& pty() { return *ptys_.emplace_back(std::make_unique<Pty>()); }

    std::string folder_;
    std::vector<std::unique_ptr<Pty>> ptys_;
    QObject owner_;   // the serial service's timers
};

TEST_F(ConnectionDialog, WindowAndControlsSitWhereTheyShould) {
    openConnectionDialog();
    QWidget* w = window(connectionWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->size(), QSize(437, 190));
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->windowTitle().toStdString(), connectionTitle.get());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinMaxButtonsHint);

    const struct {
        int gadget;
        QRect rect;
        const char* text;  // nullptr: not a fixed text
    } controls[] = {
        {71, {10, 32, 105, 20}, nullptr},
        {93, {10, 152, 105, 20}, "Ok"},            {82, {140, 30, 180, 20}, nullptr},
        {87, {140, 155, 180, 20}, nullptr},        {102, {330, 30, 100, 20}, "DIP(V)/SMD( )"},
        {104, {330, 80, 100, 20}, "DIP(V)/SMD( )"}, {107, {330, 155, 100, 20}, "DIP(V)/SMD( )"},
    };
    for (const auto& c : controls) {
        QWidget* g = gadget(c.gadget);
        ASSERT_NE(g, nullptr) << c.gadget;
        EXPECT_EQ(g->parentWidget(), w) << c.gadget;
        EXPECT_EQ(g->geometry(), c.rect) << c.gadget;
        if (auto* b = qobject_cast<QAbstractButton*>(g); b && c.text) {
            EXPECT_EQ(b->text(), c.text) << c.gadget;
        }
    }
    // "RS232 enabled" is as wide as its label needs, at least the classic 85.
    const QRect serialBox = gadget(serialBoxGadget)->geometry();
    EXPECT_EQ(serialBox.topLeft(), QPoint(10, 55));
    EXPECT_EQ(serialBox.height(), 20);
    EXPECT_GE(serialBox.width(), 85);
    EXPECT_LE(serialBox.right(), 135);  // clear of the slot boxes
    EXPECT_EQ(box(serialBoxGadget)->text(), "RS232 enabled");
    for (int s = 0; s < usbSlots; ++s) {
        EXPECT_EQ(gadget(82 + s)->geometry(), QRect(140, 30 + 25 * s, 180, 20)) << s;
        EXPECT_EQ(gadget(102 + s)->geometry(), QRect(330, 30 + 25 * s, 100, 20)) << s;
    }
    const struct {
        const char* text;
        QRect rect;
    } headings[] = {{"-= COM/Bluetooth =-", {10, 5, 180, 15}}, {"-= USB =-", {200, 5, 140, 15}},
                    {"-= (ver.<4) =-", {345, 5, 100, 15}}};
    const auto labels = w->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 4);   // and the port's state under "RS232 enabled"
    for (const auto& h : headings) {
        const auto it = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == h.text; });
        ASSERT_NE(it, labels.end()) << h.text;
        EXPECT_EQ((*it)->geometry(), h.rect) << h.text;
    }
}

// The room a check box leaves for its label.
int labelRoom(const QCheckBox* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, b).width();
}

TEST_F(ConnectionDialog, LabelsFitTheirBoxes) {
    openConnectionDialog();  // the built-in (Russian) no-device text, the longest of the shipped ones
    std::vector<QCheckBox*> boxes{box(serialBoxGadget)};
    for (int s = 0; s < usbSlots; ++s) {
        boxes.push_back(box(82 + s));
        boxes.push_back(box(102 + s));
    }
    for (QCheckBox* b : boxes) {
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), labelRoom(b)) << b->text().toStdString();
        EXPECT_FALSE(b->text().contains(QChar(0x2026))) << b->text().toStdString();
    }
    for (QLabel* l : window(connectionWindow)->findChildren<QLabel*>()) {
        if (l->wordWrap()) continue;   // the port's state takes several lines
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
        EXPECT_LE(l->fontMetrics().height(), l->height()) << l->text().toStdString();
    }
    // The dialog speaks in the window's own built-in font.
    EXPECT_EQ(window(connectionWindow)->font().family(), uiFont(3).family());
}

TEST_F(ConnectionDialog, LongProductNamesAreCutAndShownWholeAsTooltip) {
    installConnectionDialogHooks();
    openConnectionDialog();
    const std::string longName = "Lumivexor light controller, eighteen channels, second generation";
    setConnectionDialogSlot(1, longName);
    QCheckBox* b = box(83);
    EXPECT_TRUE(b->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(QString::fromStdString(longName).startsWith(b->text().chopped(1)));
    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), labelRoom(b));
    EXPECT_EQ(b->toolTip().toStdString(), longName);
    setConnectionDialogSlot(1, "Short");
    EXPECT_EQ(b->text(), "Short");
    EXPECT_TRUE(b->toolTip().isEmpty());
}

TEST_F(ConnectionDialog, ControlsShowTheSettingsAndTheSlotTable) {
    const int enabled[usbSlots] = {1, 0, 1, 0, 0, 1};
    const int dip[usbSlots] = {0, 1, 1, 0, 1, 0};
    for (int s = 0; s < usbSlots; ++s) {
        usbEnabled[s] = enabled[s];
        usbDipLeds[s] = dip[s];
    }
    serialEnabled = 1;
    simPlugLightDevice("Lamp A");
    simPlugLightDevice("Lamp B");
    detectionTick();  // slots 0 and 1 open
    noDeviceText.set("no device here");

    openConnectionDialog();
    EXPECT_TRUE(box(serialBoxGadget)->isChecked());
    const char* texts[usbSlots] = {"Lamp A", "Lamp B", "no device here", "no device here", "no device here",
                                   "no device here"};
    for (int s = 0; s < usbSlots; ++s) {
        EXPECT_EQ(box(82 + s)->isChecked(), enabled[s] != 0) << s;
        EXPECT_EQ(box(102 + s)->isChecked(), dip[s] != 0) << s;
        EXPECT_EQ(box(82 + s)->text(), texts[s]) << s;
    }
}

TEST_F(ConnectionDialog, EveryCheckBoxChangesItsValueAtOnce) {
    openConnectionDialog();
    for (int s = 0; s < usbSlots; ++s) {
        click(box(82 + s));
        EXPECT_EQ(usbEnabled[s].load(), 1) << s;
        click(box(102 + s));
        EXPECT_EQ(usbDipLeds[s].load(), 1) << s;
        for (int other = s + 1; other < usbSlots; ++other) {
            EXPECT_EQ(usbEnabled[other].load(), 0) << other;
            EXPECT_EQ(usbDipLeds[other].load(), 0) << other;
        }
    }
    click(box(84));
    click(box(105));
    EXPECT_EQ(usbEnabled[2].load(), 0);
    EXPECT_EQ(usbDipLeds[3].load(), 0);
    EXPECT_EQ(usbEnabled[usbSlots].load(), 0);  // the spare entry stays untouched

    click(box(serialBoxGadget));
    EXPECT_EQ(serialEnabled.load(), 1);
    click(box(serialBoxGadget));
    EXPECT_EQ(serialEnabled.load(), 0);
    EXPECT_EQ(saves, 0);  // the file waits for "Ok"
}

TEST_F(ConnectionDialog, SerialBoxStartsAndStopsTheFrames) {
    QObject owner;
    startSerialService(&owner);
    Pty& line = pty();
    portName.set(line.path);
    openConnectionDialog();
    ASSERT_TRUE(waitFor([] { return serialOpen.load() == 1; }));
    EXPECT_FALSE(serialFramesRunning());
    click(box(serialBoxGadget));
    EXPECT_TRUE(waitFor([] { return serialFramesRunning(); }));
    std::size_t sent = 0;
    EXPECT_TRUE(waitFor([&] { return (sent += line.takeBytes()) >= 20; }));
    click(box(serialBoxGadget));
    EXPECT_TRUE(waitFor([] { return !serialFramesRunning(); }));
}

TEST_F(ConnectionDialog, OkSavesThroughThePointerAndCloses) {
    openConnectionDialog();
    click(qobject_cast<QPushButton*>(gadget(okGadget)));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(connectionDialogIsOpen());
    EXPECT_EQ(window(connectionWindow), nullptr);
    EXPECT_EQ(gadget(okGadget), nullptr);
    flush();
    EXPECT_EQ(openDialogs(), 0);
}

TEST_F(ConnectionDialog, CloseBoxClosesOnlyTheDialogWithoutSaving) {
    openConnectionDialog();
    click(box(82));  // a change stays in effect
    ASSERT_TRUE(window(connectionWindow)->close());
    EXPECT_FALSE(connectionDialogIsOpen());
    EXPECT_EQ(window(connectionWindow), nullptr);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(keepRunning.load(), 1);
    EXPECT_EQ(appRunning.load(), 1);
    EXPECT_EQ(usbEnabled[0].load(), 1);
}

TEST_F(ConnectionDialog, ClosingByCallSavesOnlyWhenAsked) {
    closeConnectionDialog(true);  // not open: nothing to save
    EXPECT_EQ(saves, 0);
    openConnectionDialog();
    closeConnectionDialog(false);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(connectionDialogIsOpen());
    openConnectionDialog();
    closeConnectionDialog(true);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(connectionDialogIsOpen());
}

TEST_F(ConnectionDialog, OpeningListsTheOpenPortAndOpensItAgain) {
    Pty& line = pty();
    Pty& usb = pty();
    fs::create_symlink(usb.path, folder_ + "/ttyUSB0");
    portName.set(line.path);
    ASSERT_TRUE(openDataPort(line.path));  // held by us: it is listed only if closed for the probe

    openConnectionDialog();
    EXPECT_EQ(portItems(), QStringList({"ttyUSB0", QString::fromStdString(line.path)}));
    EXPECT_EQ(ports()->currentText().toStdString(), line.path);
    EXPECT_EQ(serialOpen.load(), 1);
    serialEnabled = 1;
    serialTick();
    EXPECT_EQ(line.takeBytes(), 20u);
    EXPECT_EQ(usb.takeBytes(), 0u);
}

int portReports = 0;

// Opening the dialog leaves our open port alone: no close and open again (a
// gap in the frames, and a board that restarts on DTR would restart), the
// frame timer keeps running, and the dialog says the port is sending.
TEST_F(ConnectionDialog, OpeningKeepsOurOpenPortSending) {
    Pty& line = pty();
    portName.set(line.path);
    serialEnabled = 1;
    startSerialService(&owner_);
    useDataPort(line.path);
    ASSERT_TRUE(waitFor([] { return serialFramesRunning(); }));
    flush();   // the report of that open
    installPortStatus();
    resetPortStatus();
    portReports = 0;
    serialReportHook = [](const SerialReport&) { ++portReports; };

    openConnectionDialog();
    EXPECT_TRUE(serialFramesRunning());
    EXPECT_EQ(ports()->currentText().toStdString(), line.path);
    line.takeBytes();
    std::size_t sent = 0;
    EXPECT_TRUE(waitFor([&] { return (sent += line.takeBytes()) >= 40; })) << "frames go on";
    EXPECT_EQ(portReports, 0);   // neither closed nor opened

    // The state line follows the port's reports.
    installPortStatus();
    openConnectionDialog();
    auto* state = window(connectionWindow)->findChild<QLabel*>("portState");
    ASSERT_NE(state, nullptr);
    const auto stateBecomes = [&](const std::string& text) {
        return waitFor([&] { return state->text().toStdString() == text; });
    };
    releaseDataPort();
    useDataPort(line.path);
    EXPECT_TRUE(stateBecomes(fillIn(extraText(ExtraText::portSending), line.path))) << state->text().toStdString();
    const std::string gone = folder_ + "/gone";
    useDataPort(gone);
    EXPECT_TRUE(stateBecomes(
        fillIn(extraText(ExtraText::portCannotOpen), gone, extraText(ExtraText::reasonAbsent))))
        << state->text().toStdString();
    box(serialBoxGadget)->setChecked(false);
    EXPECT_TRUE(stateBecomes(extraText(ExtraText::portOff))) << state->text().toStdString();
}

// The dialog's own words come from the language file.
TEST_F(ConnectionDialog, TextsComeFromTheLanguageFile) {
    applyLanguageTexts(readLanguageFile(std::string(LV_SOURCE_DIR) + "/Files/Language/English.lng"));
    openConnectionDialog();
    QWidget* w = window(connectionWindow);
    QStringList labels;
    for (QLabel* l : w->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Serial port"));
    EXPECT_TRUE(labels.contains("Before v4"));
    EXPECT_TRUE(labels.contains("USB light devices"));
    EXPECT_EQ(box(serialBoxGadget)->text(), "Send frames");
    EXPECT_EQ(box(102)->text(), "DIP LEDs");
    EXPECT_FALSE(box(102)->toolTip().isEmpty());
    EXPECT_EQ(qobject_cast<QPushButton*>(gadget(okGadget))->text(), "OK");
    applyLanguageTexts(LanguageFile{});   // built in again
    EXPECT_EQ(extraText(ExtraText::dialogOk), "Ok");
}

TEST_F(ConnectionDialog, ChoosingAPortReopensTheDataPort) {
    Pty& first = pty();
    Pty& second = pty();
    Pty& busy = pty();
    portName.set(first.path);
    serialEnabled = 1;
    openConnectionDialog();
    ASSERT_EQ(serialOpen.load(), 1);
    // As if the probe had listed them too.
    for (const Pty* p : {&second, &busy}) ports()->addItem(QString::fromStdString(p->path));
    ASSERT_EQ(flock(busy.slave, LOCK_EX | LOCK_NB), 0);  // taken by another program since

    ports()->setCurrentIndex(1);
    EXPECT_EQ(portName.get(), second.path);
    EXPECT_EQ(serialOpen.load(), 1);
    serialTick();
    EXPECT_EQ(second.takeBytes(), 20u);
    EXPECT_EQ(first.takeBytes(), 0u);

    ports()->setCurrentIndex(2);  // does not open: serial output stops
    EXPECT_EQ(portName.get(), busy.path);
    EXPECT_EQ(serialOpen.load(), 0);
    serialTick();
    EXPECT_EQ(second.takeBytes(), 0u);

    ports()->setCurrentIndex(0);  // a working one again: output resumes
    EXPECT_EQ(portName.get(), first.path);
    EXPECT_EQ(serialOpen.load(), 1);
    serialTick();
    EXPECT_EQ(first.takeBytes(), 20u);
    EXPECT_EQ(saves, 0);
}

TEST_F(ConnectionDialog, EmptyOrMissingPortNameOpensNothing) {
    for (const std::string& name : std::vector<std::string>{"", "COM9", folder_ + "/gone"}) {
        portName.set(name);
        openConnectionDialog();
        EXPECT_EQ(serialOpen.load(), 0) << name;
        EXPECT_EQ(ports()->currentIndex(), -1) << name;
        EXPECT_EQ(portName.get(), name);
    }
    portName.set("");
    openConnectionDialog();
    EXPECT_FALSE(serialPortWanted());
}

TEST_F(ConnectionDialog, OpeningAgainBuildsANewDialogAndProbesAgain) {
    Pty& usb = pty();
    portName.set("");   // not the machine's own COM1
    openConnectionDialog();
    QWidget* old = window(connectionWindow);
    EXPECT_TRUE(portItems().isEmpty());
    fs::create_symlink(usb.path, folder_ + "/ttyACM0");

    openConnectionDialog();
    EXPECT_NE(window(connectionWindow), old);
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(portItems(), QStringList({"ttyACM0"}));
    EXPECT_EQ(saves, 0);
    flush();
    EXPECT_EQ(openDialogs(), 1);
}

TEST_F(ConnectionDialog, DetectionRewritesTitleAndSlotTexts) {
    installConnectionDialogHooks();
    EXPECT_EQ(connectionDialogOpen(), 0);
    noDeviceText.set("nothing");
    openConnectionDialog();
    EXPECT_EQ(connectionDialogOpen(), 1);
    window(connectionWindow)->setWindowTitle("old");
    connectionTitle.set("Connection");

    simPlugLightDevice("Lamp A");
    detectionTick();
    EXPECT_EQ(window(connectionWindow)->windowTitle(), "Connection");
    EXPECT_EQ(box(82)->text(), "Lamp A");
    for (int s = 1; s < usbSlots; ++s) EXPECT_EQ(box(82 + s)->text(), "nothing") << s;

    // From another thread the texts arrive through the main loop.
    std::thread([] { setConnectionDialogSlot(4, "far away"); }).join();
    EXPECT_EQ(box(86)->text(), "nothing");
    QCoreApplication::processEvents();
    EXPECT_EQ(box(86)->text(), "far away");

    closeConnectionDialog(false);
    EXPECT_EQ(connectionDialogOpen(), 0);
    setConnectionDialogSlot(0, "ignored");  // closed: nothing to write into
    setConnectionDialogTitle("ignored");
}

// Without a serial port the list says so; a port can be typed by its path
// ("…" beside the list), judged as --serial is: a pseudo-terminal opens and
// is used, a name that cannot name a port is refused with the reason while
// the port in use stays. A long path shows whole in the tooltip.
TEST_F(ConnectionDialog, NoPortsSaysSoAndAPathCanBeTyped) {
    portName.set("");
    openConnectionDialog();
    EXPECT_EQ(ports()->count(), 0);
    EXPECT_EQ(ports()->currentIndex(), -1);
    auto* state = window(connectionWindow)->findChild<QLabel*>("portState");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->text().contains(QString::fromStdString(extraText(ExtraText::portNoneFound)).mid(1)))
        << state->text().toStdString();
    auto* type = window(connectionWindow)->findChild<QToolButton*>("typePortPath");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isVisible());
    EXPECT_FALSE(type->geometry().intersects(ports()->geometry()));
    EXPECT_LE(type->geometry().right(), 139) << "clear of the slot boxes";

    // The port a Bluetooth link or a test would give: a long path.
    Pty& line = pty();
    const std::string longPath = folder_ + "/serial-by-id-usb-FTDI_FT232R_USB_UART_A10K5XYZ-if00-port0";
    fs::create_symlink(line.path, longPath);
    serialEnabled = 1;
    const auto typeIn = [&](const std::string& text) {
        QTest::mouseClick(type, Qt::LeftButton);
        QInputDialog* ask = nullptr;
        EXPECT_TRUE(waitFor([&] { return (ask = window(connectionWindow)->findChild<QInputDialog*>("portPathDialog")); },
                            5000));
        if (!ask) return;
        EXPECT_TRUE(ask->isVisible());
        ask->setTextValue(QString::fromStdString(text));
        ask->accept();
        flush();
    };
    typeIn("  " + longPath + " ");
    EXPECT_EQ(portName.get(), longPath);
    EXPECT_EQ(serialOpen.load(), 1);
    EXPECT_EQ(portItems(), QStringList({QString::fromStdString(longPath)}));
    EXPECT_EQ(ports()->currentText().toStdString(), longPath);
    EXPECT_EQ(ports()->toolTip().toStdString(), longPath);
    EXPECT_FALSE(state->text().contains(QString::fromStdString(extraText(ExtraText::portNoneFound)).mid(1)));
    serialTick();
    EXPECT_EQ(line.takeBytes(), 20u);

    typeIn("a/../b");   // no port's name: refused, the port in use stays
    EXPECT_EQ(portName.get(), longPath);
    EXPECT_EQ(serialOpen.load(), 1);
    EXPECT_EQ(state->text().toStdString(), fillIn(extraText(ExtraText::portCannotOpen), "a/../b",
                                                  extraText(ExtraText::reasonBadName)));
}

// The dialog opens beside the main window, on its screen, where it is
// whole; without a main window at the top-left corner.
TEST_F(ConnectionDialog, OpensBesideTheMainWindow) {
    QWidget main;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    main.setGeometry(screen.left() + 20, screen.top() + 40, 200, 195);   // room on either side of it
    registerWindow(0, &main);
    main.show();
    openConnectionDialog();
    QWidget* w = window(connectionWindow);
    const QRect placed(w->pos(), w->size());
    EXPECT_FALSE(placed.intersects(main.frameGeometry())) << placed.x() << "," << placed.y();
    EXPECT_TRUE(screen.contains(placed));
    EXPECT_EQ(placed.top(), main.frameGeometry().top());
    EXPECT_GT(placed.left(), main.frameGeometry().right());
    closeConnectionDialog(false);
    // A main window at the right edge: the dialog goes to its left.
    main.move(screen.right() - 200 - 10, screen.top() + 40);
    openConnectionDialog();
    w = window(connectionWindow);
    EXPECT_LT(w->pos().x() + w->width(), main.frameGeometry().left());
    EXPECT_TRUE(screen.contains(QRect(w->pos(), w->size())));
    closeConnectionDialog(false);
    registerWindow(0, nullptr);
}

// A ticked box shows a tick in every skin's colours: pixels of the text
// colour inside a box that keeps its field colour, none when clear.
TEST_F(ConnectionDialog, TickedBoxesShowATick) {
    const QColor faces[] = {QColor(40, 42, 46), QColor(30, 60, 110), QColor(200, 202, 206)};
    const QColor labels[] = {QColor(220, 220, 220), QColor(200, 230, 255), QColor(20, 20, 20)};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        skinTextColour = {labels[k].red(), labels[k].green(), labels[k].blue()};
        QImage face(443, 20, QImage::Format_RGB32);
        face.fill(faces[k]);
        setImage(80, face);
        applySkinStyle();
        serialEnabled = 1;
        const SkinStyleColours colours = currentSkinStyleColours();
        openConnectionDialog();
        const auto indicatorPixels = [&](QCheckBox* b, QColor want) {
            QStyleOptionButton option;
            option.initFrom(b);
            const QRect r = b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, b).adjusted(2, 2, -2, -2);
            const QImage shot = b->grab().toImage();
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    n += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                             std::abs(c.blue() - want.blue()) < 60;
                }
            return n;
        };
        QCheckBox* ticked = box(serialBoxGadget);
        ASSERT_TRUE(ticked->isChecked());
        EXPECT_GE(indicatorPixels(ticked, colours.text), 6) << "a tick";
        EXPECT_GE(indicatorPixels(ticked, colours.field), 6) << "not a filled square";
        ticked->setChecked(false);
        EXPECT_EQ(indicatorPixels(ticked, colours.text), 0);
        closeConnectionDialog(false);
    }
    setImage(80, QImage());
}

// What the user sees, saved for a look by eye when LV_DIALOG_SHOT names a
// PNG file.
TEST_F(ConnectionDialog, Picture) {
    simPlugLightDevice("Lumivexor");
    detectionTick();
    usbEnabled[0] = 1;
    usbDipLeds[0] = 1;
    Pty& usb = pty();
    fs::create_symlink(usb.path, folder_ + "/ttyUSB0");
    portName.set("ttyUSB0");
    openConnectionDialog();
    const QImage shot = window(connectionWindow)->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(437, 190) * window(connectionWindow)->devicePixelRatio());
    if (const char* file = std::getenv("LV_DIALOG_SHOT")) {
        EXPECT_TRUE(shot.save(file));
    }
}

}  // namespace
}  // namespace lv
