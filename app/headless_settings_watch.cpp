#include "app/headless_settings_watch.h"

#include <unistd.h>

#include "app/hooks.h"
#include "app/language.h"
#include "app/safe_file.h"
#include "app/settings.h"
#include "app/state.h"
#include "devices/serial.h"
#include "effects/effect_file.h"

namespace lv {

namespace {

// Main thread only.
std::string watchedPath;
FileVersion pending;   // a change seen on the last tick, waiting to stand still

// Reads the file and puts what changed in use where a value alone does not
// do it: the language's texts, the serial port, the effect.
void readAgain() {
    const std::string language = languageName.get();
    const std::string effect = effectName.get();
    readSettings(watchedPath);
    pending = settingsStampInUse(watchedPath);
    reportError("lumivexor", watchedPath + " was changed: its settings are in use now");
    if (languageName.get() != language) loadLanguageTexts(languageName.get() + ".lng");
    serialSettingsChanged();
    if (effectName.get() != effect) {
        selectEffectItem(effectName.get());
        loadEffect(effectName.get(), true);
    }
}

// A file that is gone or cannot be read is left alone: the values in use
// stay, and the save at exit writes them.
bool readable(const FileVersion& s) { return s.present && access(watchedPath.c_str(), R_OK) == 0; }

}  // namespace

void settingsFileKnown(const std::string& path) {
    watchedPath = path;
    pending = settingsStampInUse(path);
}

bool settingsWatchTick() {
    if (watchedPath.empty()) return false;
    const FileVersion known = settingsStampInUse(watchedPath);
    const FileVersion now = fileVersion(watchedPath);
    if (now == known || !readable(now)) {
        pending = known;
        return false;
    }
    // Changed since the last tick, or still open for writing (an editor in
    // the middle of its save): wait until it stands still.
    if (!(now == pending) || openForWriting(watchedPath)) {
        pending = now;
        return false;
    }
    readAgain();
    return true;
}

}  // namespace lv
