#include "ui/connection_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QInputDialog>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QAbstractItemView>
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
#include "ui/style.h"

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

// The port list: a long name (a path under /dev/serial/by-id) shows whole
// as far as room allows, cut in the middle, and whole in the tooltip and
// the open list; an empty list says that no port was found.
class PortList : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            option.currentText = placeholderText();
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        }
        const int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, room);
        p.drawComplexControl(QStyle::CC_ComboBox, option);
        p.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

struct Controls {
    QPointer<DialogWindow> window;
    QComboBox* ports = nullptr;
    QToolButton* typePort = nullptr;   // "…": a port typed by its path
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
void usePort(const std::string& name) {
    releaseDataPort();
    portName.set(name);
    serialSettingsChanged();  // takes the name while no port is wanted: no second open
    if (!name.empty()) useDataPort(name);
}

void showPortTooltip() {
    dialog.ports->setToolTip(dialog.ports->currentText());
}

void portChosen() {
    showPortTooltip();
    if (filling) return;
    usePort(dialog.ports->currentText().toStdString());
}

// The list's room, and that of its open list for the longest name.
void fitPortList() {
    int widest = 0;
    for (int i = 0; i < dialog.ports->count(); ++i)
        widest = std::max(widest, dialog.ports->fontMetrics().horizontalAdvance(dialog.ports->itemText(i)));
    dialog.ports->view()->setMinimumWidth(widest + 24);
    refreshConnectionDialogPortState();   // says when none was found
}

// A port typed by its path (a pseudo-terminal, /dev/rfcomm0): judged as the
// command line's --serial is, by opening it; a name that cannot name a port
// is refused and the port in use stays.
void portTyped(const QString& typed) {
    if (!dialog.window) return;
    const QString name = typed.trimmed();
    if (name.isEmpty()) return;
    if (serialDevicePath(name.toStdString()).empty()) {
        dialog.portState->setText(QString::fromStdString(
            fillIn(extraText(ExtraText::portCannotOpen), name.toStdString(), portFailureReason(0, true))));
        return;
    }
    filling = true;
    if (dialog.ports->findText(name, Qt::MatchExactly) < 0) dialog.ports->addItem(name);
    dialog.ports->setCurrentIndex(dialog.ports->findText(name, Qt::MatchExactly));
    filling = false;
    fitPortList();
    showPortTooltip();
    usePort(name.toStdString());
}

// "…" beside the list: asks for the path, without holding up the main loop.
void askForPortPath() {
    auto* ask = new QInputDialog(dialog.window);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setObjectName("portPathDialog");
    ask->setWindowTitle(QString::fromStdString(connectionTitle.get()));
    ask->setLabelText(QString::fromStdString(extraText(ExtraText::portTypeTip)));
    ask->setTextValue(dialog.ports->currentText().isEmpty() ? QStringLiteral("/dev/") : dialog.ports->currentText());
    QObject::connect(ask, &QInputDialog::textValueSelected, dialog.window, [](const QString& text) { portTyped(text); });
    ask->open();
}

// Check boxes with the small indicator gap of the classic dialogs, so the
// labels keep their room in the fixed layout.
class CompactBoxStyle : public QProxyStyle {
public:
    CompactBoxStyle() : QProxyStyle(baseStyleName()) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing) return std::min(QProxyStyle::pixelMetric(metric, option, widget), boxGap);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    // The box with a tick in the skin's colours, as everywhere.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorCheckBox && drawSkinCheckBox(option, painter)) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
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

// Beside the main window on its screen: to its right, else to its left,
// else below or above it, else where it fits best; always whole on that
// screen. The top-left corner without a main window.
QPoint besideMainWindow(QSize size) {
    QWidget* main = window(0);
    if (!main || !main->isVisible()) return {0, 0};
    const QScreen* screen = main->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect frame = main->frameGeometry();
    constexpr int gap = 8;
    // Room for the dialog's own frame and title bar, which the window
    // system adds around the size asked for.
    const QSize outer = size + QSize(gap, 40);
    const QPoint tries[] = {
        {frame.right() + 1 + gap, frame.top()},
        {frame.left() - gap - outer.width(), frame.top()},
        {frame.left(), frame.bottom() + 1 + gap},
        {frame.left(), frame.top() - gap - outer.height()},
    };
    for (const QPoint& at : tries)
        if (room.contains(QRect(at, outer))) return at;
    const int x = std::clamp(frame.right() + 1 + gap, room.left(), std::max(room.left(), room.right() - outer.width()));
    const int y = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - outer.height()));
    return {x, y};
}

void build() {
    auto* w = new DialogWindow(window(0), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowCloseButtonHint);
    w->setObjectName("connectionDialog");
    w->setFont(uiFont(3));  // built in: the same widths on every desktop
    w->setWindowTitle(QString::fromStdString(connectionTitle.get()));
    w->setFixedSize(437, 190);
    w->move(besideMainWindow(w->size()));
    dialog.window = w;
    registerWindow(connectionWindow, w);

    const auto text = [](ExtraText t) { return QString::fromStdString(extraText(t)); };
    place(new QLabel(text(ExtraText::dialogSerialHeading), w), 10, 5, 180, 15);
    place(new QLabel(text(ExtraText::dialogUsbHeading), w), 200, 5, 140, 15);   // wider than 60: the texts of the language files are longer
    QLabel* old = place(new QLabel(text(ExtraText::dialogOldHeading), w), 345, 5, 100, 15);
    old->setToolTip(text(ExtraText::dialogOldHeadingTip));

    dialog.ports = place(new PortList(w), 10, 32, 105, 20);
    registerGadget(portListGadget, dialog.ports);
    dialog.typePort = place(new QToolButton(w), 117, 32, 20, 20);
    dialog.typePort->setObjectName("typePortPath");
    dialog.typePort->setText(QStringLiteral("\u2026"));
    dialog.typePort->setToolTip(QString::fromStdString(extraText(ExtraText::portTypeTip)));
    dialog.serial = checkBox(w, text(ExtraText::dialogSendFrames), 10, 55, 85, serialEnabled.load() == 1,
                             serialBoxGadget);
    // Its label may need more than the 85 pixels of the classic layout; the
    // room beside it, up to the slot boxes, is free.
    // (with room to spare: a skin's style sheet may widen it later).
    dialog.serial->resize(std::clamp(dialog.serial->sizeHint().width() + 12, 85, 128), 20);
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
    QObject::connect(dialog.typePort, &QToolButton::clicked, w, [] { askForPortPath(); });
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
    fitPortList();
    showPortTooltip();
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
    if (!dialog.window || !dialog.portState) return;
    QString text = QString::fromStdString(portStateForDialog());
    // An empty list says why it is empty (too long for the list itself).
    if (dialog.ports && dialog.ports->count() == 0) {
        QString none = QString::fromStdString(extraText(ExtraText::portNoneFound));
        if (!none.isEmpty()) none[0] = none[0].toUpper();
        text = text.isEmpty() ? none : none + QLatin1Char('\n') + text;
    }
    dialog.portState->setText(text);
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
