/*
 * Turns the effect file into the effect menu's item texts and into the body in effectLines, both
 * read through the in-memory content of effect_cache. buildEffectList fills itemTexts under
 * itemsLock, and effectItemText, effectItemTexts and selectEffectItem read them there. loadEffect
 * replaces effectLines and records loadedBody under effectLinesLock, so a player request for the
 * same effect from an unchanged file is answered by replayLoadedEffect without a read.
 * reportedFailures keeps failure reports for loads the user did not start to one per file name,
 * and resetEffectFileState clears all of this state and the cached content.
 */
#include "effects/effect_file.h"

#include <set>

#include "app/hooks.h"
#include "app/state.h"
#include "effects/effect_cache.h"
#include "effects/effect_state.h"
#include "effects/effect_text.h"

namespace lv {

namespace {

constexpr uint32_t announceColour = 0x00B4FF;  // RGB(0, 180, 255)
constexpr int announceDelayMs = 1000;

std::mutex itemsLock;                  // guards itemTexts
// Replaced as a whole by each buildEffectList; after a failed read it is empty.
std::vector<std::string> itemTexts;    // item 210 + i

// Where the body in effectLines came from: the effect last loaded from a
// file that could be read (guarded by effectLinesLock; empty path: none).
struct LoadedBody {
    std::string path;
    std::string name;
    bool announced = false;
    FileStamp stamp;
};
// Set by every loadEffect that gets past the empty-name check; a failed read leaves it empty, so a
// replay never restores a body from a file that was not read.
LoadedBody loadedBody;

std::mutex failuresLock;               // guards reportedFailures
std::set<std::string> reportedFailures;

// True when the failed load of path is to be reported now.
bool takeFailureReport(const std::string& path, bool userStarted) {
    std::lock_guard<std::mutex> g(failuresLock);
    // insert reports true only for a path not marked since the last forgetFailure or reset, so a
    // player load reports a file once; a user load reports every time and still marks the path.
    const bool fresh = reportedFailures.insert(path).second;
    return fresh || userStarted;
}

void forgetFailure(const std::string& path) {
    std::lock_guard<std::mutex> g(failuresLock);
    reportedFailures.erase(path);
}

}  // namespace

bool readEffectNames(const std::string& path, const std::string& language,
                     std::vector<std::string>& names) {
    // Cleared before the content is fetched, so a false result always comes with an empty list.
    names.clear();
    const std::shared_ptr<const EffectFileContent> content = effectFileContent(path);
    if (!content) return false;
    names = effectNamesIn(*content, language);
    return true;
}

bool readEffectBody(const std::string& path, const std::string& name,
                    std::vector<std::string>& body, FileStamp* stamp) {
    body.clear();
    const std::shared_ptr<const EffectFileContent> content = effectFileContent(path);
    if (!content) return false;
    // The stamp is that of the content served, which can be the copy kept in memory; loadEffect
    // stores it so that replayLoadedEffect can compare it with the file's present stamp.
    if (stamp) *stamp = content->stamp;
    body = effectBodyIn(*content, name);
    return true;
}

void buildEffectList() {
    std::vector<std::string> names;
    const bool opened = readEffectNames(effectFileName.get(), languageName.get(), names);
    std::lock_guard<std::mutex> g(itemsLock);
    // Only a successful read moves effectItemEnd; for example 6 names give 216. On failure the
    // texts become empty but the end keeps its old value.
    if (opened) effectItemEnd = firstEffectItem + static_cast<int>(names.size());
    itemTexts = std::move(names);
    // Counted even when the file could not be opened, so a player waiting on effectChoices looks
    // at the items again after any rebuild.
    ++effectChoices;
}

std::string effectItemText(int id) {
    std::lock_guard<std::mutex> g(itemsLock);
    const long index = static_cast<long>(id) - firstEffectItem;
    // An id below 210 gives a negative index; with 3 items, id 213 gives index 3; both return
    // empty.
    if (index < 0 || index >= static_cast<long>(itemTexts.size())) return {};
    return itemTexts[static_cast<std::size_t>(index)];
}

std::vector<std::string> effectItemTexts() {
    std::lock_guard<std::mutex> g(itemsLock);
    return itemTexts;
}

void selectEffectItem(const std::string& name) {
    std::lock_guard<std::mutex> g(itemsLock);
    // When names repeat, only the first match is selected.
    for (std::size_t i = 0; i < itemTexts.size(); ++i) {
        if (itemTexts[i] == name) {
            const int id = firstEffectItem + static_cast<int>(i);
            effectItemSelected = id;
            effectItemCurrent = id;
            return;
        }
    }
}

namespace {

// The player asks again for the effect it holds: the body is put back as a
// load would leave it, without reading the file, and the name is announced
// only if that has not happened yet. False when the body is another one.
bool replayLoadedEffect(const std::string& path, const std::string& name) {
    FileStamp now;
    // A file that no longer exists is never replayed.
    if (!fileStampOf(path, now)) return false;
    bool announce = false;
    {
        std::lock_guard<std::mutex> g(effectLinesLock);
        if (loadedBody.path.empty() || loadedBody.path != path || loadedBody.name != name ||
            !(loadedBody.stamp == now)) {
            return false;
        }
        // The lines are still the loaded ones, so only the cursor, speed and colour are reset; an
        // empty body gives cursor -1.
        effectLines.cursor = static_cast<int>(effectLines.lines.size()) - 1;
        scriptSpeed = 10;
        effectColour = 0;
        // Once set, announced stays true until the next load replaces loadedBody, so a replay
        // announces at most once.
        announce = effectsActive.load() == 1 && !loadedBody.announced;
        loadedBody.announced = loadedBody.announced || announce;
    }
    // The announcement runs after the lock is released.
    if (announce) announceName(name, announceColour, announceDelayMs);
    return true;
}

}  // namespace

bool loadEffect(const std::string& name, bool userStarted) {
    if (name.empty()) return false;
    const std::string path = effectFileName.get();
    // A user load never replays: it always goes through readEffectBody and resets the announced
    // state.
    if (!userStarted && replayLoadedEffect(path, name)) return true;

    std::vector<std::string> body;
    FileStamp stamp;
    const bool opened = readEffectBody(path, name, body, &stamp);
    // A failed read never announces; the flag is stored in loadedBody so that a later replay does
    // not announce the name again.
    const bool announce = opened && effectsActive.load() == 1;
    {
        std::lock_guard<std::mutex> g(effectLinesLock);
        effectLines.cursor = static_cast<int>(body.size()) - 1;
        effectLines.lines = std::move(body);
        scriptSpeed = 10;
        effectColour = 0;
        loadedBody = opened ? LoadedBody{path, name, announce, stamp} : LoadedBody{};
    }
    // Failed user loads count too.
    if (userStarted) ++effectChoices;
    if (!opened) {
        if (takeFailureReport(path, userStarted)) reportError(errorTitle.get(), effectFileError.get());
        return false;
    }
    // Only a successful read changes loadedEffectName and clears the failure mark, so a later
    // failure of that file is reported once more.
    loadedEffectName.set(name);
    forgetFailure(path);
    if (announce) announceName(name, announceColour, announceDelayMs);
    return true;
}

// Called by resetEffectState().
void resetEffectFileState() {
    {
        std::lock_guard<std::mutex> g(effectLinesLock);
        loadedBody = {};
    }
    {
        std::lock_guard<std::mutex> g(itemsLock);
        itemTexts.clear();
        effectItemEnd = firstEffectItem;
    }
    {
        std::lock_guard<std::mutex> g(failuresLock);
        reportedFailures.clear();
    }
    // Dropping the cached content makes the next read after a reset open the file.
    forgetEffectFileContent();
}

}  // namespace lv
