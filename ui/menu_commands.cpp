/*
 * Turns pop-up menu entry ids into actions. handleMenuEvent tests an id against fixed ids and id
 * ranges in order and calls the matching chooser or link. The choosers tick one entry of their
 * group, store the choice in shared state, then reload, redraw or save. installMenuHandlers must
 * run first: it registers handleMenuEvent with the menu and gives applySkin a way to tick a skin
 * entry.
 */
#include "ui/menu_commands.h"

#include <cmath>

#include "app/parameters.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "effects/effect_file.h"
#include "effects/effect_state.h"
#include "ui/image_button.h"
#include "ui/network_dialog.h"
#include "ui/notice.h"
#include "ui/popup_menu.h"
#include "ui/registry.h"
#include "ui/skin.h"
#include "ui/slider.h"
#include "ui/tooltips.h"
#include "ui/window_commands.h"

#include <QWidget>

namespace lv {

MenuLinks menuLinks;

namespace {

// The last skin id is firstSkinItem plus skinCount rounded to the nearest whole number. The
// dispatcher tests this bound inclusively.
int lastSkinItem() { return firstSkinItem + static_cast<int>(std::nearbyint(skinCount)); }

void chooseSkin(int id) {
    checkOnlyItem(id, firstSkinItem, lastSkinItem());
    // The cover number is the entry's offset from the first skin entry, and applySkin then gets
    // both that number and the entry id.
    coverNumber.store(static_cast<uint8_t>(id - firstSkinItem));
    applySkin(coverNumber.load(), id);
    saveWindowSettings();
}

void chooseEffect(int id) {
    effectItemSelected.store(id);
    effectItemCurrent.store(id);
    const std::string name = effectItemText(id);
    // The name is taken from the entry's text, so it is stored even for the random-order entry.
    // Only loading is skipped for that entry.
    effectName.set(name);
    // The last item plays the effects in random order: it names no effect.
    if (id != effectItemEnd.load() - 1) loadEffect(name, true);
    checkOnlyItem(id, firstEffectItem, effectItemEnd.load());
}

void chooseMode(int id) {
    checkOnlyItem(id, firstModeItem, firstModeItem + modeCount - 1);
    // The mode is stored before either slider loader runs, so both read the new mode.
    currentMode.store(static_cast<uint8_t>(id - firstModeItem));
    lv::loadModeSliders();
    ui::loadModeSliders();
    if (toggleState(17) == 1) renumberChannelTooltips();
    showName(QString::fromStdString(uiTexts[firstModeNameSlot + currentMode.load()]));
}

}  // namespace

void chooseLanguage(int id) {
    // Set before the empty-text check, so the device status is refreshed even when no language is
    // loaded.
    deviceRefresh.store(1);
    const QString chosen = menuItemText(id);
    if (chosen.isEmpty()) return;
    languageName.set(chosen.toStdString());
    loadLanguage(languageName.get() + ".lng");
    setMenuItemChecked(id, true);

    // Rebuilding the menu from the language file drops the ticks, so the current mode and the
    // effect whose text equals effectName are ticked again.
    setMenuItemChecked(firstModeItem + currentMode.load(), true);
    const QString effect = QString::fromStdString(effectName.get());
    for (int item = firstEffectItem; item < effectItemEnd.load(); ++item) {
        if (menuItemText(item) == effect) {
            setMenuItemChecked(item, true);
            break;
        }
    }
    saveWindowSettings();
    // The skin entry id is firstSkinItem plus the stored cover number, the same offset chooseSkin
    // stores.
    applySkin(coverNumber.load(), firstSkinItem + coverNumber.load());
    updateAllTooltips();
}

void installMenuHandlers() {
    setMenuHandler(handleMenuEvent);
    // The same tick rule as chooseSkin, used when applySkin is reached from elsewhere.
    skinHandlers.checkSkinItem = [](int item) { checkOnlyItem(item, firstSkinItem, lastSkinItem()); };
}

void handleMenuEvent(int id) {
    if (id == menuRestore) {
        restoreFromTray();
    } else if (id == menuToTray) {
        toTrayMinimised();
    } else if (id >= firstSkinItem && id <= lastSkinItem()) {
        chooseSkin(id);
    } else if (id >= firstLanguageItem && id <= languageItemEnd) {
        chooseLanguage(id);
    } else if (id >= firstEffectItem && id <= effectItemEnd.load()) {
        if (id < effectItemEnd.load()) chooseEffect(id);
    } else if (id >= firstModeItem && id < firstModeItem + modeCount) {
        chooseMode(id);
    } else if (id == menuNetworkLights) {
        openNetworkDialog();
    } else if (id == menuHelp) {
        if (menuLinks.openHelp) menuLinks.openHelp();
    } else if (id == menuAbout) {
        if (menuLinks.openAbout) menuLinks.openAbout();
    } else if (id == menuWebPage) {
        if (menuLinks.openWebPage) menuLinks.openWebPage();
    } else if (id == menuExit) {
        exitFromWindow(true);
    }
}

}  // namespace lv
