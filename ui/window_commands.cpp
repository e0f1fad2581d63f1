#include "ui/window_commands.h"

#include "ui/direct_paint.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "app/engine_start.h"
#include "app/parameters.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "ui/direct_paint.h"
#include "ui/image_button.h"
#include "ui/knob.h"
#include "ui/notice.h"
#include "ui/port_status.h"
#include "ui/panel_buttons.h"
#include "app/settings.h"
#include "ui/picture_gadget.h"
#include "ui/popup_menu.h"
#include "ui/registry.h"
#include "ui/skin.h"
#include "ui/slider.h"
#include "ui/tooltips.h"
#include "ui/tray_icon.h"

namespace lv {

GadgetLinks gadgetLinks;

namespace {

void stopTheNoticeAndTray() {
    stopNotice();
    removeTrayIcon();
}

// Button 6: the power sign goes out, then the normal way out.
void powerButton() {
    togglePowerLight();
    if (QWidget* power = gadget(6)) power->repaint();   // seen before the 300 ms wait
    exitFromWindow(true);
}

void modeButton(int direction) {
    if (!requestEffectStep(direction)) stepMode(direction);
}

}  // namespace

void stepMode(int direction) {
    const int mode = steppedMode(currentMode.load(), direction);
    currentMode.store(static_cast<uint8_t>(mode));
    lv::loadModeSliders();
    ui::loadModeSliders();
    checkOnlyItem(firstModeItem + mode, firstModeItem, firstModeItem + modeCount - 1);
    showName(QString::fromStdString(uiTexts[firstModeNameSlot + mode]));
    if (toggleState(17) == 1) renumberChannelTooltips();
}

void toTray() {
    QWidget* w = window(0);
    if (!w) return;
    // Without a system tray (some desktops have none) a hidden window could
    // never be brought back: it goes to the task bar instead.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        w->showMinimized();
        return;
    }
    w->hide();
    showTrayIcon();
}

void toTrayMinimised() {
    toTray();
    if (QWidget* w = window(0)) w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

void restoreFromTray() {
    if (QWidget* w = window(0)) {
        w->show();
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
    }
    removeTrayIcon();
}

void captureWindowState() {
    if (QWidget* w = window(0)) {
        if (!w->isMinimized() && w->isVisible()) {
            windowX = w->x();
            windowY = w->y();
        }
        windowHeight = w->height();
    }
    tipsOn.store(toggleState(17));
    autostartOn.store(toggleState(18));
}

void saveWindowSettings() {
    captureWindowState();
    saveSettings("settings.ini");
}

void windowMoved() {
    QWidget* w = window(0);
    if (!w || w->isMinimized() || !w->isVisible()) return;
    saveWindowSettings();
}

void postStartToggles() {
    setToggleState(17, tipsOn.load());
    setToggleState(18, autostartOn.load());
    if (tipsOn.load() == 1) postGadgetEvent(17, gadgetLeftClick);
    postGadgetEvent(18, gadgetLeftClick);
}

void exitFromWindow(bool save) {
    if (save) captureWindowState();
    // Gone from the screen the moment the exit starts; the devices' dark
    // set and the saving follow behind it.
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    directPaintBackend.flush();   // the hide reaches the display now
    exitApplication(save, stopTheNoticeAndTray);
}

void handleGadgetEvent(const GadgetEvent& e) {
    if (isSlider(e.gadget)) {
        sliderEvent(e);
        return;
    }
    if (e.type == knobChanged) {
        if (e.gadget == 10 || e.gadget == 11) recomputeKnobParameters();
        return;
    }
    if (e.type != gadgetLeftClick) return;
    switch (e.gadget) {
    case 5: toggleAllChannelsOff(); break;
    case 6: powerButton(); break;
    case 8: toggleExtensionPanel(); break;
    case 9: batteryRequest(); break;
    case 12:
        // The pressed picture shows a moment first; the main thread goes on.
        if (QWidget* w = window(0)) QTimer::singleShot(300, w, [] { toTray(); });
        break;
    case 14:
        if (gadgetLinks.openConnectionDialog) gadgetLinks.openConnectionDialog();
        break;
    case 15: pickEffectFile(); break;
    case 16:
        if (gadgetLinks.openRecordingControl) gadgetLinks.openRecordingControl();
        break;
    case 17: tipsCommand(); break;
    case 18:
        autostartOn.store(toggleState(18) == 1 ? 1 : 0);
        if (gadgetLinks.autostartChanged) gadgetLinks.autostartChanged(autostartOn.load());
        break;
    case 95: modeButton(-1); break;
    case 96: modeButton(+1); break;
    case 97: ui::resetChannelSliders(); break;
    default: break;
    }
}

void mainLoopPass() {
    if (const int change = effectsChange()) {
        applySkin(coverNumber.load(), 300 + coverNumber.load());
        if (change > 0)
            showNoticeWhenFree(effectName.get(), nameColour & 0xffffffu);   // after the first start's hint
        else
            deviceRefresh.store(1);
    }
    if (keepRunning.load() == 0) exitFromWindow(false);   // the exit command has saved
}

}  // namespace lv
