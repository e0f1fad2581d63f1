// The pop-up menu (menu 26): window commands, and the skin, language,
// effect and mode lists. Every entry has a fixed id; choosing one hands the
// id to the menu handler on the main loop's next pass.
//
//   1 restore, 2 to the tray, 300 the built-in skin, 301.. skins, 6.. languages,
//   210.. effects, 130..159 modes, 600 web page, 601 network lights, 498 help, 499 About, 500 exit.
#pragma once

#include <QPoint>
#include <QString>
#include <string>
#include <string>
#include <vector>

#include "effects/effect_state.h"

class QMenu;

namespace lv {

constexpr int menuRestore = 1;
constexpr int menuToTray = 2;
constexpr int firstLanguageItem = 6;
constexpr int firstModeItem = 130;
// firstEffectItem (210) comes with the effect list (effects/effect_state.h).
constexpr int firstSkinItem = 300;   // skin n is 300 + n; 300 is the built-in panel
constexpr int menuHelp = 498;
constexpr int menuAbout = 499;
constexpr int menuExit = 500;
constexpr int menuWebPage = 600;     // "Web page…": the control page in the browser

// One past the id of the last language item (6 + number of language files).
extern int languageItemEnd;

// Who receives the id of a chosen entry (queued to the main loop).
void setMenuHandler(void (*handler)(int id));

// Reads the language file languageFolder() + fileName (texts, uiTexts and
// the single texts; the built-in ones where it lacks a key or cannot be
// read) and builds menu 26 afresh: its texts translated, the skin, language
// and effect lists read anew. The new menu has no check marks.
void loadLanguage(const std::string& fileName);

// The menu (null before the first loadLanguage).
QMenu* popupMenu();

// Entry by id: its text (empty when there is no such entry), its check mark
// and whether it can be chosen.
QString menuItemText(int id);
bool menuItemChecked(int id);
void setMenuItemChecked(int id, bool checked);
bool menuItemEnabled(int id);
void setMenuItemEnabled(int id, bool enabled);
// Ticks id and unticks every other entry with an id in first..last.
void checkOnlyItem(int id, int first, int last);
// The ids of all entries, top to bottom (submenu entries in place).
std::vector<int> menuItemIds();

// Start-up check marks: the language whose first five characters equal
// those of languageName (the first such), the effect item named effectName
// (it becomes effectItemSelected and effectItemCurrent) and the current mode.
void markMenuChecks();

// Shows the menu at the pointer with entry `disabledItem` (1 or 2) greyed
// and the other of the two enabled.
void showPopupMenu(QPoint global, int disabledItem);

}  // namespace lv
