/*
 * Builds and keeps menu 26, the pop-up menu, from a language file. Each entry is a QAction filed
 * by its fixed id in actions and, top to bottom, in order. Choosing an entry queues its id to the
 * handler set by setMenuHandler, so the command runs from the event loop rather than inside the
 * menu's signal. Until the first loadLanguage, actions is empty and popupMenu is null. Each later
 * loadLanguage discards the old menu and rebuilds every list.
 */
#include "ui/popup_menu.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <map>

#include "app/app_folder.h"
#include "app/language.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "effects/effect_file.h"
#include "effects/effect_state.h"
#include "ui/network_dialog.h"
#include "ui/registry.h"
#include "ui/source_menu.h"

namespace lv {

// This starts at firstLanguageItem, so the language range is empty before any list is read. When
// listing fails, loadLanguage keeps the previous value even though the rebuilt menu has no
// language items.
int languageItemEnd = firstLanguageItem;

namespace {

void (*menuHandler)(int) = nullptr;
QMenu* menu26 = nullptr;
// Both containers are cleared and refilled by each loadLanguage, so the pointers always belong to
// the current menu26.
std::map<int, QAction*> actions;
std::vector<int> order;

// The menu takes the skin's colours from the application's style sheet
// (ui/style.h), which applySkin sets.

QIcon iconOf(int imageNumber) {
    // A missing picture gives an empty icon; any other picture is scaled into 16x16 keeping its
    // aspect, so 32x24 becomes 16x12.
    const QImage& picture = image(imageNumber);
    if (picture.isNull()) return {};
    return QIcon(QPixmap::fromImage(picture.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void addItem(QMenu* into, int id, const QString& text, int imageNumber, bool checkable) {
    QAction* action = into->addAction(text);
    if (imageNumber > 0) action->setIcon(iconOf(imageNumber));
    action->setCheckable(checkable);
    // Qt would toggle the mark itself; the commands set the marks.
    QObject::connect(action, &QAction::triggered, [id, action, checkable] {
        if (checkable) action->setChecked(!action->isChecked());
        if (!menuHandler) return;
        QMetaObject::invokeMethod(qApp, [id] { if (menuHandler) menuHandler(id); }, Qt::QueuedConnection);
    });
    actions[id] = action;
    order.push_back(id);
}

QMenu* addSubmenu(QMenu* into, const QString& title, int imageNumber) {
    return into->addMenu(iconOf(imageNumber), title);
}

QString text(const LanguageFile& file, const std::string& key, const std::string& builtIn) {
    return QString::fromStdString(languageText(file, key, builtIn));
}

// skinCount may be fractional. Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4; a
// negative count gives no skin items.
int roundedSkins() {
    const double n = std::nearbyint(skinCount);   // ties to even
    return n < 0 ? 0 : static_cast<int>(n);
}

}  // namespace

void setMenuHandler(void (*handler)(int)) { menuHandler = handler; }

QMenu* popupMenu() { return menu26; }

void loadLanguage(const std::string& fileName) {
    const std::shared_ptr<const LanguageFile> kept = cachedLanguageFile(languageFolder() + fileName);
    const LanguageFile& file = *kept;

    // deleteLater rather than delete, so the old menu is not destroyed while Qt may still be
    // delivering its events.
    if (menu26) {
        menu26->hide();
        menu26->deleteLater();
    }
    actions.clear();
    order.clear();
    menu26 = new QMenu();

    addItem(menu26, menuRestore, text(file, "mark_0", "Развернуть"), 76, false);
    addItem(menu26, menuToTray, text(file, "mark_1", "Свернуть"), 77, false);

    QMenu* skins = addSubmenu(menu26, text(file, "skinmark", "Обложка"), 79);
    // Item 300: the built-in panel, so that it can be chosen again.
    addItem(skins, firstSkinItem, text(file, "skinmark_0", "Встроенная"), 0, true);
    // For example, three skins give items 301, 302 and 303, each texted skinmark_n or, lacking
    // that key, the plain number.
    for (int n = 1; n <= roundedSkins(); ++n)
        addItem(skins, firstSkinItem + n, text(file, "skinmark_" + std::to_string(n), std::to_string(n)), 0, true);

    QMenu* languages = addSubmenu(menu26, text(file, "mark_7", "Язык"), 82);
    bool listed = false;
    const std::vector<std::string> names = listLanguages(languageFolder(), &listed);
    if (listed) {
        languageItemEnd = firstLanguageItem;
        for (const std::string& name : names) {
            // Language items stop before the mode ids, so there are at most 124 of them (ids 6 to
            // 129).
            if (languageItemEnd >= firstModeItem) break;   // ids 6..129 only
            addItem(languages, languageItemEnd++, QString::fromStdString(name), 0, true);
        }
    }

    QMenu* effects = addSubmenu(menu26, text(file, "mark_75", "Эффект"), 83);
    buildEffectList();
    const std::vector<std::string> effectNames = effectItemTexts();
    for (std::size_t i = 0; i < effectNames.size(); ++i)
        addItem(effects, firstEffectItem + static_cast<int>(i), QString::fromStdString(effectNames[i]), 0, true);

    QMenu* modes = addSubmenu(menu26, text(file, "mark_57", "Режим"), 73);
    for (int m = 0; m < modeCount; ++m)
        addItem(modes, firstModeItem + m,
                text(file, "modemark_" + std::to_string(m), builtInUiText(firstModeNameSlot + m)), 0, true);

    addSoundSourceMenu(menu26, file);
    // The icon goes on whatever action is last in menu26 at this point.
    menu26->actions().back()->setIcon(iconOf(112));   // the submenu's entry
    addItem(menu26, menuWebPage, text(file, "web_menu", "Веб-страница…"), 110, false);
    addItem(menu26, menuNetworkLights, text(file, "net_menu", "Светильники в сети…"), 111, false);
    addItem(menu26, menuHelp, text(file, "mark_10", "Справка"), 74, false);
    addItem(menu26, menuAbout, text(file, "mark_11", "О программе"), 78, false);
    menu26->addSeparator();
    addItem(menu26, menuExit, text(file, "mark_12", "Выход"), 75, false);

    applyLanguageTexts(file);
}

QString menuItemText(int id) {
    auto it = actions.find(id);
    return it == actions.end() ? QString() : it->second->text();
}

bool menuItemChecked(int id) {
    auto it = actions.find(id);
    return it != actions.end() && it->second->isChecked();
}

void setMenuItemChecked(int id, bool checked) {
    auto it = actions.find(id);
    if (it != actions.end() && it->second->isCheckable()) it->second->setChecked(checked);
}

bool menuItemEnabled(int id) {
    auto it = actions.find(id);
    return it != actions.end() && it->second->isEnabled();
}

void setMenuItemEnabled(int id, bool enabled) {
    auto it = actions.find(id);
    if (it != actions.end()) it->second->setEnabled(enabled);
}

void checkOnlyItem(int id, int first, int last) {
    // Only ids in first..last are touched; non-checkable entries keep their state, and ids in the
    // range that have no action are simply absent.
    for (auto& [itemId, action] : actions)
        if (itemId >= first && itemId <= last && action->isCheckable()) action->setChecked(itemId == id);
}

std::vector<int> menuItemIds() { return order; }

void markMenuChecks() {
    // Only the first five characters are compared, and the first match in id order wins.
    const QString language = QString::fromStdString(languageName.get()).left(5);
    for (int id = firstLanguageItem; id < languageItemEnd; ++id) {
        if (menuItemText(id).left(5) == language) {
            setMenuItemChecked(id, true);
            break;
        }
    }
    const QString effect = QString::fromStdString(effectName.get());
    for (int id = firstEffectItem; id < effectItemEnd.load(); ++id) {
        if (menuItemText(id) == effect) {
            setMenuItemChecked(id, true);
            effectItemSelected.store(id);
            effectItemCurrent.store(id);
            break;
        }
    }
    // setMenuItemChecked ignores an id with no action, so a mode beyond the list marks nothing.
    setMenuItemChecked(firstModeItem + currentMode.load(), true);
}

void showPopupMenu(QPoint global, int disabledItem) {
    if (!menu26) return;
    // Both window items are set on each showing, so only the item given is grey; any other
    // disabledItem leaves both enabled.
    setMenuItemEnabled(menuRestore, disabledItem != menuRestore);
    setMenuItemEnabled(menuToTray, disabledItem != menuToTray);
    menu26->popup(global);
    menu26->activateWindow();
}

}  // namespace lv
