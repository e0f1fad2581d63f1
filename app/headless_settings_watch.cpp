#include "app/headless_settings_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/hooks.h"
#include "app/language.h"
#include "app/settings.h"
#include "app/state.h"
#include "devices/serial.h"
#include "effects/effect_file.h"

namespace lv {

namespace {

struct Stamp {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
    struct stat st {};
    Stamp s;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.present = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.seconds = st.st_mtim.tv_sec;
    s.nanoseconds = st.st_mtim.tv_nsec;
    return s;
}

// Main thread only.
std::string watchedPath;
Stamp known;     // as we last read or wrote it
Stamp pending;   // a change seen on the last tick, waiting to stand still

// Reads the file and puts what changed in use where a value alone does not
// do it: the language's texts, the serial port, the effect.
void readAgain() {
    const std::string language = languageName.get();
    const std::string effect = effectName.get();
    readSettings(watchedPath);
    known = stampOf(watchedPath);
    pending = known;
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
bool readable(const Stamp& s) { return s.present && access(watchedPath.c_str(), R_OK) == 0; }

}  // namespace

void settingsFileKnown(const std::string& path) {
    watchedPath = path;
    known = stampOf(path);
    pending = known;
}

bool settingsWatchTick() {
    if (watchedPath.empty()) return false;
    const Stamp now = stampOf(watchedPath);
    if (now == known || !readable(now)) {
        pending = known;
        return false;
    }
    if (!(now == pending)) {
        pending = now;   // changed since the last tick: wait until it stands still
        return false;
    }
    readAgain();
    return true;
}

bool rereadSettingsIfChanged() {
    if (watchedPath.empty()) return false;
    const Stamp now = stampOf(watchedPath);
    if (now == known || !readable(now)) return false;
    readAgain();
    return true;
}

}  // namespace lv
