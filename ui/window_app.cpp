#include "ui/window_app.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/autostart.h"
#include "app/display_probe.h"
#include "app/engine_start.h"
#include "app/headless_instance.h"
#include "app/headless_signals.h"
#include "app/language.h"
#include "app/parameters.h"
#include "app/safe_text.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/system_tools.h"
#include "app/user_dir.h"
#include "app/ui_texts.h"
#include "devices/detection.h"
#include "devices/hid.h"
#include "devices/serial.h"
#include "effects/effect_file.h"
#include "ui/about_window.h"
#include "ui/connection_dialog.h"
#include "ui/help.h"
#include "ui/hotkey_window.h"
#include "ui/image_button.h"
#include "ui/indicator.h"
#include "ui/knob.h"
#include "ui/knob_beckon.h"
#include "ui/main_window.h"
#include "ui/notice.h"
#include "ui/panel_buttons.h"
#include "ui/menu_commands.h"
#include "ui/picture_gadget.h"
#include "ui/source_menu.h"
#include "ui/popup_menu.h"
#include "ui/port_status.h"
#include "ui/sound_notices.h"
#include "ui/registry.h"
#include "ui/skin.h"
#include "ui/slider.h"
#include "ui/splash.h"
#include "ui/tooltips.h"
#include "ui/tray_icon.h"
#include "ui/window_commands.h"
#include "ui/window_hooks.h"
#include "ui/mqtt_start.h"
#include "ui/web_menu.h"

namespace lv {

namespace {

constexpr const char* settingsFile = "settings.ini";

// The size of the whole virtual screen, for the window position clamp.
QSize virtualScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize(1024, 768);
}

void showRemote(int present) {
    if (PictureGadget* g = pictureGadget(98)) g->setPicture(present ? image(89) : QImage());
}

void showError(const std::string& title, const std::string& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                                QMessageBox::Ok, window(0));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// Text gadget 19: the effect repeat count, right-aligned in font 1.
void createRepeatCounter(QWidget* w) {
    auto* label = new QLabel(w);
    label->setGeometry(113, 360, 20, 15);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setFont(uiFont(1));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    registerGadget(19, label);
    applySkinColour(label);
}

// The remote-control picture (gadget 98), empty until a receiver appears.
void createRemotePicture(QWidget* w) { new PictureGadget(w, 98, 324, 48, 17, 67); }

void wireHandlers() {
    WindowHookTargets targets;
    targets.paintLevels = refreshIndicator;
    targets.notice = showStatusNotice;
    targets.name = showNameWhenFree;   // names wait while the first start's hint holds the notice
    targets.remote = showRemote;
    targets.error = showError;
    installWindowHooks(targets);
    noticeFrameShown = tickerFrameShown;

    setGadgetHandler(handleGadgetEvent);
    mainWindowHandlers.mouseMove = panelMouseMoved;
    mainWindowHandlers.leftUp = panelLeftReleased;
    mainWindowHandlers.wheel = routeWheel;
    mainWindowHandlers.close = [] { exitFromWindow(true); };
    mainWindowHandlers.moved = windowMoved;
    mainWindowHandlers.rightClick = [](QPoint global) { showPopupMenu(global, menuRestore); };
    trayIconHandlers.rightClick = [](QPoint global) { showPopupMenu(global, menuToTray); };

    mainWindowHandlers.activated = [] { repaintNoticeArea(true); };
    trayIconHandlers.doubleClick = restoreFromTray;
    skinHandlers.redrawSliders = redrawAllSliders;
    skinHandlers.setKnobDots = refreshKnobDots;
    sliderFollowUps.repeatsChanged = showRepeatCount;
    sliderFollowUps.keyIntervalChanged = [](int) { restartHotkeyTimer(); };

    // Commands of the dialog, the About window, help and the system tools.
    installConnectionDialogHooks();
    installPortStatus();
    installSoundNotices();
    saveConnectionSettings = saveWindowSettings;
    menuLinks.openHelp = openHelp;
    help::helpFailed = showNoticeOnce;
    menuLinks.openAbout = openAboutWindow;
    gadgetLinks.openConnectionDialog = openConnectionDialog;
    gadgetLinks.openRecordingControl = openMixerOrSay;
    gadgetLinks.autostartChanged = [](int on) { setAutostart(on, autostartName); };
    windowKeyCommands.openConnectionDialog = openConnectionDialog;
    windowKeyCommands.connectionDialogOpen = connectionDialogIsOpen;
    windowKeyCommands.openRecordingControl = openMixerOrSay;
    windowKeyCommands.openHelp = openHelpKey;
    windowKeyCommands.closeConnectionDialog = [] { closeConnectionDialog(true); };
}

// Shows the main window once the splash has gone and the start is done,
// whichever comes last.
void showMainWindowWhenReady(bool splashGone, bool started) {
    static bool splashDone = false;
    static bool startDone = false;
    splashDone = splashDone || splashGone;
    startDone = startDone || started;
    if (splashDone && startDone && window(0)) window(0)->show();
}

// The message handler while Qt sets up its platform: a fatal message ends
// the program with code 1 and the reason; the others go to standard error.
void failedPlatformSetUp(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        sayOnStderr("lumivexor-window", message.toStdString());
        return;
    }
    sayOnStderr("lumivexor-window", "the window cannot open (" + message.toStdString() +
                                        "). Check the display, or run the engine without it: lumivexor --headless");
    std::_Exit(1);
}

}  // namespace

void runWindow(int argc, char** argv) {
    installExitSignals();   // first: a stop during start-up still exits 0
    std::string noDisplay;
    if (!windowCanOpenHere(&noDisplay)) {
        sayOnStderr("lumivexor-window", noDisplay + ", so the window cannot open. Start it on the desktop, or run "
                                                    "the engine without it: lumivexor --headless");
        std::_Exit(1);
    }
    hidBind();
    if (!acquireInstanceLock(instanceLockPath())) {   // a copy runs already: this one ends at once
        std::fprintf(stderr, "lumivexor: already running; this copy exits\n");
        std::_Exit(0);
    }

    // Qt ends the program (abort) when its display goes away between the
    // check and the connection: said in words, with exit code 1, instead.
    qInstallMessageHandler(failedPlatformSetUp);
    static QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    platformDisplay().release();   // Qt has its own connection now
    QApplication::setQuitOnLastWindowClosed(false);

    // No settings file yet: a first start, which the notice greets.
    const bool firstStart = !QFileInfo::exists(QString::fromUtf8(settingsFile));
    readSettings(settingsFile);
    // Frames from the first moment: the clock sends what serialLevels hold
    // (dark until the analysis publishes) while the rest starts.
    startSerialService(&app);
    useDataPort(portName.get());

    // The splash shows for its 3 s while the start goes on; the window
    // appears when both are done.
    showSplash([] { showMainWindowWhenReady(true, false); });

    if (!registerBuiltInFonts()) {
        QMessageBox::critical(nullptr, "E.R.R.O.R.", "font problem...");
        std::_Exit(0);
    }
    loadBuiltInImages();
    startChosenCapture();   // a first start: what the computer plays
    interfaceStateAtExit = captureWindowState;   // an edit read again at exit keeps the window's place
    chooseFirstStartLanguage(settingsFile);
    useShippedEffectFileWhenMissing();
    useShippedSkins();   // every skin in Files/Cover is in the menu
    exitSignalsSaveFromNow();
    const QSize screen = virtualScreen();
    clampWindowPosition(windowX, windowY, screen.width(), screen.height());
    installMenuHandlers();
    loadLanguage(languageName.get() + ".lng");   // the texts, the menu and its lists
    markMenuChecks();

    QWidget* w = createMainWindow(windowX, windowY, 389);
    createNoticeGadgets(w);
    createRoundButtons(w);
    createPanelKnobs(w);
    createIndicatorGadget(w);
    createImageButtons(w);
    createPanelSliders(w);
    createRemotePicture(w);
    setMainWindowHeight(windowHeight);
    createTrayImages();
    wireHandlers();

    postStartToggles();

    applySkin(coverNumber.load(), 300 + coverNumber.load());
    noticeParams.stepInterval = windowNoticeStepMs;
    noticeParams.stepPixels = windowNoticeStepPixels;
    startStatusNotice(firstStart);
    if (firstStart) beckonKnob(11, brightnessKnobTurned);   // until the brightness knob is first turned
    createRepeatCounter(w);
    sampleReady.store(1);   // capture delivers once the analysis took this first block
    showRepeatCount(effectRepeats.load());
    showExtensionPanelState(windowHeight);
    trackMouseEverywhere(w);

    QTimer* detection = new QTimer(w);
    QObject::connect(detection, &QTimer::timeout, [] { detectionTick(); });
    detection->start(500);
    startHotkeyTimer(w);
    help::probeHelpViewer();   // asked once, in the background
    loadEffect(effectName.get(), true);
    startWorkerThreads();
    installWebPage();
    startWindowMqtt();

    // What the main loop checks once per pass, each time it is about to wait.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, mainLoopPass);
    watchExitSignals(w, [] { exitFromWindow(true); });
    showMainWindowWhenReady(false, true);
    QApplication::exec();
    exitFromWindow(true);
}

}  // namespace lv
