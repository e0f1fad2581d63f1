#include "ui/connection_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QThread>
#include <QWidget>
#include <array>
#include <atomic>
#include <mutex>

#include "app/extra_texts.h"
#include "app/hooks.h"
#include "app/settings.h"
#include "app/state.h"
#include "devices/detection.h"
#include "devices/serial.h"
#include "devices/serial_ports.h"
#include "ui/port_status.h"
#include "ui/registry.h"

namespace lv {

void (*saveConnectionSettings)() = [] { saveSettings("settings.ini"); };
std::string connectionDeviceFolder = "/dev";

namespace {

// The dialog's own window: the close box closes the dialog, nothing else.
class DialogWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void closeEvent(QCloseEvent* event) override;
};

struct Controls {
    QPointer<DialogWindow> window;
    QComboBox* ports = nullptr;
    QCheckBox* serial = nullptr;
    std::array<QCheckBox*, usbSlots> slotBoxes{};
    std::array<QCheckBox*, usbSlots> boardBoxes{};
    QPushButton* ok = nullptr;
    QLabel* portState = nullptr;   // sending / cannot open: why
};

Controls dialog;                      // main thread only
std::atomic<bool> dialogShown{false};  // read by the detection hook
bool filling = false;                  // the port list is being filled, not chosen from
constexpr int boxGap = 3;              // between a check box and its label

// Forgets the dialog at once (it is gone for every caller from now on) and
// lets Qt delete it when control returns to the event loop.
void discard() {
    DialogWindow* w = dialog.window;
    if (!w) return;
    dialog = Controls{};
    dialogShown = false;
    registerWindow(connectionWindow, nullptr);
    for (int n : {portListGadget, serialBoxGadget, okGadget}) registerGadget(n, nullptr);
    for (int s = 0; s < usbSlots; ++s) {
        registerGadget(firstSlotBoxGadget + s, nullptr);
        registerGadget(firstBoardBoxGadget + s, nullptr);
    }
    w->hide();
    w->deleteLater();
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (dialog.window == this) discard();
}

// The text of each slot's check box: the product of an opened device,
// else the no-device text.
std::array<std::string, usbSlots> slotTexts() {
    std::array<std::string, usbSlots> texts;
    const std::string none = noDeviceText.get();
    std::lock_guard<std::mutex> g(slotLock);
    for (int s = 0; s < usbSlots; ++s) texts[s] = hidHandles[s] ? hidProducts[s] : none;
    return texts;
}

// ---- control actions -----------------------------------------------------------

void slotBoxesChanged() {
    for (int s = 0; s < usbSlots; ++s) usbEnabled[s] = dialog.slotBoxes[s]->isChecked() ? 1 : 0;
}

void boardBoxesChanged() {
    for (int s = 0; s < usbSlots; ++s) usbDipLeds[s] = dialog.boardBoxes[s]->isChecked() ? 1 : 0;
}

void serialBoxChanged() {
    serialEnabled = dialog.serial->isChecked() ? 1 : 0;
    serialSettingsChanged();
    refreshConnectionDialogPortState();
    showDeviceStatus();
}

// The chosen port replaces the old one: the old is closed (and no longer
// wanted), the new one opened; a port that does not open leaves serial
// output off until one does.
void portChosen() {
    if (filling) return;
    const std::string name = dialog.ports->currentText().toStdString();
    releaseDataPort();
    portName.set(name);
    serialSettingsChanged();  // takes the name while no port is wanted: no second open
    if (!name.empty()) useDataPort(name);
}

// Check boxes with the small indicator gap of the classic dialogs, so the
// labels keep their room in the fixed layout.
class CompactBoxStyle : public QProxyStyle {
public:
    CompactBoxStyle() : QProxyStyle(QApplication::style()->name()) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing) return std::min(QProxyStyle::pixelMetric(metric, option, widget), boxGap);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Room for a check box's label.
int labelRoom(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
}

// A label too long for its box (a long product string) is cut with an
// ellipsis and shown whole as the box's tooltip.
void setBoxText(QCheckBox* box, const QString& text) {
    const QString shown = box->fontMetrics().elidedText(text, Qt::ElideRight, labelRoom(box));
    box->setText(shown);
    box->setToolTip(shown == text ? QString() : text);
}

// ---- building ----------------------------------------------------------------------

QStyle* boxStyle() {
    static QPointer<CompactBoxStyle> style;
    if (!style) style = new CompactBoxStyle;  // kept for the process
    return style;
}

template <typename W>
W* place(W* widget, int x, int y, int width, int height) {
    widget->setGeometry(x, y, width, height);
    return widget;
}

QCheckBox* checkBox(QWidget* parent, const QString& text, int x, int y, int width, bool ticked, int gadgetNo) {
    auto* box = place(new QCheckBox(text, parent), x, y, width, 20);
    box->setStyle(boxStyle());
    box->setChecked(ticked);
    registerGadget(gadgetNo, box);
    return box;
}

void build() {
    auto* w = new DialogWindow(window(0), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowCloseButtonHint);
    w->setObjectName("connectionDialog");
    w->setFont(uiFont(3));  // built in: the same widths on every desktop
    w->setWindowTitle(QString::fromStdString(connectionTitle.get()));
    w->setFixedSize(437, 190);
    w->move(0, 0);
    dialog.window = w;
    registerWindow(connectionWindow, w);

    const auto text = [](ExtraText t) { return QString::fromStdString(extraText(t)); };
    place(new QLabel(text(ExtraText::dialogSerialHeading), w), 10, 5, 180, 15);
    place(new QLabel(text(ExtraText::dialogUsbHeading), w), 200, 5, 140, 15);   // wider than 60: the texts of the language files are longer
    QLabel* old = place(new QLabel(text(ExtraText::dialogOldHeading), w), 345, 5, 100, 15);
    old->setToolTip(text(ExtraText::dialogOldHeadingTip));

    dialog.ports = place(new QComboBox(w), 10, 32, 105, 20);
    registerGadget(portListGadget, dialog.ports);
    dialog.serial = checkBox(w, text(ExtraText::dialogSendFrames), 10, 55, 85, serialEnabled.load() == 1,
                             serialBoxGadget);
    // Its label may need more than the 85 pixels of the classic layout; the
    // room beside it, up to the slot boxes, is free.
    dialog.serial->resize(std::clamp(dialog.serial->sizeHint().width(), 85, 128), 20);
    // The port's state under it: sending, or why it cannot open.
    dialog.portState = place(new QLabel(w), 10, 78, 125, 70);
    dialog.portState->setObjectName("portState");
    dialog.portState->setWordWrap(true);
    dialog.portState->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const std::array<std::string, usbSlots> texts = slotTexts();
    for (int s = 0; s < usbSlots; ++s) {
        const int y = 30 + 25 * s;
        dialog.slotBoxes[s] = checkBox(w, {}, 140, y, 180, usbEnabled[s].load() != 0, firstSlotBoxGadget + s);
        setBoxText(dialog.slotBoxes[s], QString::fromStdString(texts[s]));
        dialog.boardBoxes[s] = checkBox(w, text(ExtraText::dialogDipBox), 330, y, 100, usbDipLeds[s].load() != 0,
                                        firstBoardBoxGadget + s);
        dialog.boardBoxes[s]->setToolTip(text(ExtraText::dialogDipBoxTip));
    }
    dialog.ok = place(new QPushButton(text(ExtraText::dialogOk), w), 10, 152, 105, 20);
    registerGadget(okGadget, dialog.ok);

    for (QCheckBox* box : dialog.slotBoxes) QObject::connect(box, &QCheckBox::toggled, w, [] { slotBoxesChanged(); });
    for (QCheckBox* box : dialog.boardBoxes) QObject::connect(box, &QCheckBox::toggled, w, [] { boardBoxesChanged(); });
    QObject::connect(dialog.serial, &QCheckBox::toggled, w, [] { serialBoxChanged(); });
    QObject::connect(dialog.ports, &QComboBox::currentIndexChanged, w, [] { portChosen(); });
    QObject::connect(dialog.ok, &QPushButton::clicked, w, [] { closeConnectionDialog(true); });
}

// Lists the ports and selects portName. Our own open port is listed as it
// is and never probed: frames go on flowing to it while the dialog is open
// (closing and opening it again would also reset a board that restarts on
// DTR). Only when it is not open (away, or never opened) is it closed and
// tried again, as choosing it would.
void probeAndReopen() {
    const std::string name = portName.get();
    const bool ours = !name.empty() && serialOpen.load() == 1 && serialPortWanted() && serialWantedName() == name;
    if (!ours) releaseDataPort();
    filling = true;
    for (const std::string& port : findSerialPorts(connectionDeviceFolder, ours ? std::string() : name,
                                                   ours ? name : std::string()))
        dialog.ports->addItem(QString::fromStdString(port));
    dialog.ports->setCurrentIndex(dialog.ports->findText(QString::fromStdString(name), Qt::MatchExactly));
    filling = false;
    if (!ours && !name.empty()) useDataPort(name);
    refreshConnectionDialogPortState();
}

template <typename F>
void onMainThread(F f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread())
        f();
    else
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

}  // namespace

void openConnectionDialog() {
    discard();
    build();
    dialogShown = true;
    dialog.window->show();
    dialog.window->raise();
    dialog.window->activateWindow();
    probeAndReopen();
}

bool connectionDialogIsOpen() { return dialogShown.load(); }

void closeConnectionDialog(bool save) {
    if (!dialog.window) return;
    if (save && saveConnectionSettings) saveConnectionSettings();
    discard();
}

void refreshConnectionDialogPortState() {
    // In the dialog's own text colour (the skin's): readable on every skin.
    if (dialog.window && dialog.portState) dialog.portState->setText(QString::fromStdString(portStateForDialog()));
}

void setConnectionDialogTitleText(const std::string& text) {
    if (dialog.window) dialog.window->setWindowTitle(QString::fromStdString(text));
}

void setConnectionDialogSlotText(int slot, const std::string& text) {
    if (dialog.window && slot >= 0 && slot < usbSlots) setBoxText(dialog.slotBoxes[slot], QString::fromStdString(text));
}

void installConnectionDialogHooks() {
    hooks.dialogOpen = [] { return connectionDialogIsOpen() ? 1 : 0; };
    hooks.setDialogTitle = [](const std::string& text) {
        onMainThread([text] { setConnectionDialogTitleText(text); });
    };
    hooks.setDialogSlotText = [](int slot, const std::string& text) {
        onMainThread([slot, text] { setConnectionDialogSlotText(slot, text); });
    };
}

}  // namespace lv
