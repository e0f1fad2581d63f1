#include "ui/hotkey_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/hooks.h"
#include "app/settings.h"
#include "app/parameters.h"
#include "app/state.h"
#include "devices/keystate.h"
#include "ui/connection_dialog.h"
#include "ui/control_values.h"
#include "ui/image_button.h"
#include "ui/knob.h"
#include "ui/panel_buttons.h"
#include "ui/picture_gadget.h"
#include "ui/registry.h"
#include "ui/slider.h"
#include "ui/window_commands.h"

namespace lv {

WindowKeyCommands windowKeyCommands;

namespace {

constexpr int previousButton = 95;    // "<"
constexpr int nextButton = 96;        // ">"
constexpr int previousPressed = 91;   // their pressed pictures
constexpr int nextPressed = 92;
constexpr int modeButtonHover = 2;

QPointer<QTimer> keyTimer;

// The key pause: while it lasts the key table rests (a held key does not
// repeat), yet the main thread goes on with frames, mouse and repaints.
QElapsedTimer pauseClock;   // started by the first pause
qint64 pauseEndMs = 0;      // on pauseClock

qint64 pauseLeftMs() {
    return pauseClock.isValid() ? std::max<qint64>(0, pauseEndMs - pauseClock.elapsed()) : 0;
}

// Whether P / remote 4 is held since it last opened or closed the dialog,
// and the presses of P our windows received (a press and release between
// two ticks is a new press, though no tick saw the key up).
bool dialogKeyHeld = false;
unsigned dialogKeyPresses = 0;
unsigned dialogKeyPressesSeen = 0;

// Shows now what a command changed: the tick may block the thread next.
void paintNow(QWidget* w) {
    if (w && w->isVisible()) w->repaint();
}

void knobStep(int gadget, int degrees) {
    setKnobAngle(gadget, keyStepAngle(knobAngle(gadget), degrees));
    postGadgetEvent(gadget, knobChanged);
    showControlValue(gadget);
}

void sliderStep(int gadget, int step) {
    setSliderPosition(gadget, keyStepPosition(sliderPosition(gadget), step));
    // As a mouse move does; here whether or not the follow-ups are wired.
    if (gadget == 24) showRepeatCount(effectRepeats.load());
    if (gadget == 30) restartHotkeyTimer();
    showControlValue(gadget);
}

void exitCommand() {
    togglePowerLight();
    paintNow(gadget(6));
    captureWindowState();
    saveSettingsAtExit("settings.ini");
    appRunning.store(0);
}

ImageButton* modeButton(int direction) { return imageButton(direction < 0 ? previousButton : nextButton); }

void modeButtonDown(int direction) {
    if (ImageButton* b = modeButton(direction)) {
        b->setPicture(image(direction < 0 ? previousPressed : nextPressed));
        paintNow(b->face());
    }
    if (!requestEffectStep(direction)) stepMode(direction);
}

void releaseModeButton(int direction) {
    if (ImageButton* b = modeButton(direction)) b->setPicture(b->hovering() ? image(modeButtonHover) : QImage());
}

// After the pause: the button comes up when the key pause is over.
void modeButtonUp(int direction) {
    const qint64 left = pauseLeftMs();
    if (left <= 0 || !keyTimer) {
        releaseModeButton(direction);
        return;
    }
    QTimer::singleShot(static_cast<int>(left), keyTimer.data(), [direction] { releaseModeButton(direction); });
}

void battery() {
    batteryRequest();
    paintNow(gadget(9));
}

bool dialogOpen() {
    if (windowKeyCommands.connectionDialogOpen) return windowKeyCommands.connectionDialogOpen();
    return connectionDialogOpen() != 0;
}

void soundMixer() {
    if (windowKeyCommands.openRecordingControl) windowKeyCommands.openRecordingControl();
}

void help() {
    if (windowKeyCommands.openHelp) windowKeyCommands.openHelp();
}

// A toggle button flipped as a click flips it; the main loop then acts on
// its new state.
void flipButton(int gadget) {
    setToggleState(gadget, toggleState(gadget) ? 0 : 1);
    postGadgetEvent(gadget, gadgetLeftClick);
}

void tips() { flipButton(17); }

void autostart() {
    flipButton(18);
    autostartOn.store(toggleState(18));
}

void resetSliders() { ui::resetChannelSliders(); }

bool minimised() {
    const QWidget* w = window(0);
    return w && (w->isMinimized() || !w->isVisible());
}

void pauseMs(int ms) {
    if (!pauseClock.isValid()) pauseClock.start();
    pauseEndMs = std::max(pauseEndMs, pauseClock.elapsed() + ms);
}

HotkeyActions makeActions() {
    HotkeyActions a;
    a.knobStep = knobStep;
    a.sliderStep = sliderStep;
    a.allChannelsOff = toggleAllChannelsOff;
    a.exit = exitCommand;
    a.extensionPanel = toggleExtensionPanel;
    a.modeButtonDown = modeButtonDown;
    a.modeButtonUp = modeButtonUp;
    a.batteryRequest = battery;
    a.batteryRelease = [] { frameTail.store(0); };
    // P and remote code 4 toggle the dialog on their own (dialogKeyTick):
    // for the row the dialog counts as open, so it only pauses.
    a.connectionDialogOpen = [] { return true; };
    a.pickEffectFile = pickEffectFile;
    a.openSoundMixer = soundMixer;
    a.toggleTips = tips;
    a.toggleAutostart = autostart;
    a.resetChannelSliders = resetSliders;
    a.toTray = toTrayMinimised;
    a.restoreFromTray = restoreFromTray;
    a.openHelp = help;
    a.minimised = minimised;
    a.pause = pauseMs;
    return a;
}

// Hands the application's key events to noteWindowKey. Auto-repeat is left
// out: the key stays held, and the tick repeats by itself.
class WindowKeyWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
            const auto* k = static_cast<QKeyEvent*>(event);
            const int vk = virtualKeyOfQtKey(k->key(), k->nativeScanCode());
            // Presses count in the main window only (not typing in a
            // dialog); a release counts wherever it lands.
            // P counts in the connection dialog too: it closes it.
            const auto* w = qobject_cast<QWidget*>(watched);
            const bool inMain = w && w->window() == window(0);
            const bool inDialog = w && vk == vkConnectionDialog && w->window() == window(connectionWindow);
            if (vk && !k->isAutoRepeat() && (inMain || inDialog || t == QEvent::KeyRelease))
                noteWindowKey(vk, t == QEvent::KeyPress);
            if (vk == vkConnectionDialog && !k->isAutoRepeat() && t == QEvent::KeyPress && (inMain || inDialog))
                ++dialogKeyPresses;
        } else if (t == QEvent::ApplicationDeactivate) {
            // The releases of keys held now go to another program.
            clearWindowKeys();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int virtualKeyOfQtKey(int qtKey, unsigned int scanCode) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        qtKey == Qt::Key_Space)
        return qtKey;   // the same numbers
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    // Punctuation, shifted or not.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: break;
    }
    // Another layout's letter (Cyrillic): the key's place says which it is.
    if (scanCode != 0)
        for (int vk = 1; vk < 256; ++vk)
            if (virtualKeyPlace(vk) == static_cast<int>(scanCode)) return vk;
    return 0;
}

bool mainWindowInFront() {
    const QWidget* w = window(0);
    return w && w->isActiveWindow();
}

const HotkeyInputs& windowHotkeyInputs() {
    static const HotkeyInputs in{keyDown, mainWindowInFront};
    return in;
}

const HotkeyActions& windowHotkeyActions() {
    static const HotkeyActions actions = makeActions();
    return actions;
}

bool dialogOrMainWindowInFront() {
    const QWidget* active = QApplication::activeWindow();
    return active && (active == window(0) || active == window(connectionWindow));
}

bool dialogKeyToggles(bool newPress, bool down, bool& held) {
    const bool toggles = newPress || (down && !held);
    held = down;
    return toggles;
}

void dialogKeyTick(const HotkeyInputs& in) {
    const bool remote = remoteKey.load() == remoteConnectionDialog;
    bool pressed = remote;
    if (!pressed && in.keyDown) {
        const bool front = dialogOrMainWindowInFront() || (in.foreground && in.foreground());
        pressed = (front || (in.keyDown(vkShift) && in.keyDown(vkAlt) && in.keyDown(vkControl))) &&
                  in.keyDown(vkConnectionDialog);
    }
    // A press our windows received counts as new while the key is up again
    // in the global state (tapped between two ticks); while it is still down
    // the press may be the desktop's key repeat, which is no new press.
    const bool newPress = dialogKeyPresses != dialogKeyPressesSeen && !globalKeyDown(vkConnectionDialog);
    dialogKeyPressesSeen = dialogKeyPresses;
    if (!dialogKeyToggles(newPress, pressed, dialogKeyHeld)) return;
    if (dialogOpen()) {
        if (windowKeyCommands.closeConnectionDialog) windowKeyCommands.closeConnectionDialog();
    } else if (windowKeyCommands.openConnectionDialog) {
        windowKeyCommands.openConnectionDialog();
    }
}

void windowHotkeyTick(const HotkeyInputs& in, const HotkeyActions& actions) {
    if (pauseLeftMs() > 0) return;
    dialogKeyTick(in);
    hotkeyTick(in, actions);
}

void windowHotkeyTick() { windowHotkeyTick(windowHotkeyInputs(), windowHotkeyActions()); }

int keyPauseLeftMs() { return static_cast<int>(pauseLeftMs()); }

void endKeyPause() { pauseEndMs = 0; }

void startHotkeyTimer(QObject* owner) {
    delete keyTimer.data();
    keyTimer = new QTimer(owner);
    QObject::connect(keyTimer, &QTimer::timeout, [] { windowHotkeyTick(); });
    keyTimer->start(keyRepeatInterval.load());
    watchWindowKeys();
}

void restartHotkeyTimer() {
    if (keyTimer) keyTimer->start(keyRepeatInterval.load());
}

int hotkeyTimerInterval() { return keyTimer ? keyTimer->interval() : 0; }

bool connectionDialogKeyPressed() { return keyDown(vkConnectionDialog) || remoteKey.load() == remoteConnectionDialog; }

bool watchWindowKeys() {
    static WindowKeyWatch* watch = nullptr;
    if (watch || !qApp) return watch != nullptr;
    watch = new WindowKeyWatch;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
    return true;
}

}  // namespace lv
