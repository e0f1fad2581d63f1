// The commands of the pop-up menu (menu 26), by entry id.
#pragma once

namespace lv {

// Runs the command of menu entry id (ids that match no rule are ignored):
// 1 restore, 2 to the tray and minimised, 300.. skin, 6.. language,
// 210.. effect, 130..159 mode, 600 web page, 601 network lights, 498 help, 499 About, 500 exit.
void handleMenuEvent(int id);

// The language command: languageName = the text of item id, the texts and
// the menu rebuilt from its file, the current language, mode and effect
// ticked again, the settings saved, the panel labels redrawn and every
// tooltip given its new text; the device status comes back in the new
// language at the next detection tick.
void chooseLanguage(int id);

// Routes chosen entries to handleMenuEvent and lets applySkin tick the skin
// entry.
void installMenuHandlers();

// What the menu entries that other parts of the window provide do.
struct MenuLinks {
    void (*openHelp)() = nullptr;
    void (*openAbout)() = nullptr;
    void (*openWebPage)() = nullptr;
};
extern MenuLinks menuLinks;

}  // namespace lv
