/*
 * Opens the help for menu and key requests. Each request needs viewerState: when it is known,
 * carryOut picks targets with menuTargets and opens the first existing one through helpOpener.
 * Otherwise the request is parked in pendingRequest and probeHelpViewer asks xdg-mime on a
 * detached thread, which posts carryOutPending to the main thread. Only the latest parked request
 * survives, and the exchange makes it run once.
 */
#include "ui/help.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>
#include <cstdio>
#include <thread>

#include "app/app_folder.h"
#include "app/extra_texts.h"
#include "app/state.h"
#ifndef _WIN32
#include "app/detached_start.h"
#endif

namespace lv {

namespace help {

namespace {

bool openWithDesktop(const std::string& path) {
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

bool regularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void addTargets(std::vector<std::string>& targets, const std::string& base, bool viewerRegistered) {
    if (viewerRegistered) targets.push_back(base + ".chm");
    targets.push_back(base + ".html");
}

enum Request { noRequest = 0, menuRequest = 1, keyRequest = 2 };

std::atomic<int> pendingRequest{noRequest};
// Set by the first probe so that later calls start no second thread, even before viewerState is
// stored.
std::atomic<bool> probeStarted{false};

// The key and the menu follow one rule, so the same language always gets
// the same page.
void carryOut(int) {
    const std::string language = languageName.get();
    const bool viewer = viewerState.load() == 1;
    const auto targets = menuTargets(helpFolder(), language, viewer);
    // Nothing opened, so helpFailureMessage names the first existing target (which the opener
    // refused) or reports that there is no help at all.
    if (openFirst(targets, regularFile, helpOpener).empty() && helpFailed)
        helpFailed(helpFailureMessage(targets, regularFile));
}

void toStandardError(const std::string& message) { std::fprintf(stderr, "lumivexor: %s\n", message.c_str()); }

// Runs on the main thread once the viewer question is answered.
void carryOutPending() {
    if (const int request = pendingRequest.exchange(noRequest)) carryOut(request);
}

#ifndef _WIN32
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    // Each quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// "xdg-mime query default application/vnd.ms-htmlhelp" names the desktop's
// handler for compiled help; no answer (or no xdg-mime) means none.
int askForViewer() {
    const std::string xdgMime = findProgramOnPath("xdg-mime");
    if (xdgMime.empty()) return 0;
    const std::string command = shellQuoted(xdgMime) + " query default application/vnd.ms-htmlhelp 2>/dev/null";
    // The e mode flag, a glibc extension, sets close-on-exec on the pipe.
    FILE* pipe = popen(command.c_str(), "re");
    if (!pipe) return 0;
    std::string answer;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) answer.append(buffer, n);
    pclose(pipe);
    // Any non-blank output counts as a registered viewer, and output of only whitespace counts as
    // none.
    return answer.find_first_not_of(" \t\r\n") != std::string::npos ? 1 : 0;
}
#else
int askForViewer() { return 1; }  // HTML Help is part of Windows
#endif

void request(int kind) {
    if (viewerState.load() >= 0) {
        carryOut(kind);
        return;
    }
    pendingRequest.store(kind);
    probeHelpViewer();
    // The answer may have come in just before the request was left.
    if (viewerState.load() >= 0) carryOutPending();
}

}  // namespace

bool (*helpOpener)(const std::string& path) = openWithDesktop;
void (*helpFailed)(const std::string& message) = toStandardError;

std::string helpFailureMessage(const std::vector<std::string>& targets, const FileTest& exists) {
    for (const std::string& target : targets) {
        if (!exists(target)) continue;
        // Only the part after the last slash is shown, so /x/Files/Help/Help_De.chm gives
        // Help_De.chm.
        const std::size_t cut = target.find_last_of('/');
        return fillIn(extraText(ExtraText::helpNotOpened), cut == std::string::npos ? target : target.substr(cut + 1));
    }
    return extraText(ExtraText::helpMissing);
}
std::atomic<int> viewerState{-1};

std::string firstCharacters(const std::string& utf8, int count) {
    size_t end = 0;
    // Each step passes a lead byte and its continuation bytes (10xxxxxx), so "Čeština" with count
    // 2 takes 3 bytes, "Če".
    for (int n = 0; n < count && end < utf8.size(); ++n) {
        ++end;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    }
    return utf8.substr(0, end);
}

std::vector<std::string> menuTargets(const std::string& folder, const std::string& languageName,
                                     bool viewerRegistered) {
    std::vector<std::string> targets;
    // "Deutsch" gives folder + "Help_De". The English files are added only when they differ, so
    // "English" lists each file once.
    const std::string own = folder + "Help_" + firstCharacters(languageName, 2);
    const std::string english = folder + "Help_En";
    addTargets(targets, own, viewerRegistered);
    if (own != english) addTargets(targets, english, viewerRegistered);
    return targets;
}

std::string chooseHelpFile(const std::string& folder, const std::string& languageName, const FileTest& exists,
                           bool viewerRegistered) {
    for (const std::string& target : menuTargets(folder, languageName, viewerRegistered))
        if (exists(target)) return target;
    return {};
}

std::string openFirst(const std::vector<std::string>& targets, const FileTest& exists,
                      bool (*opener)(const std::string& path)) {
    // A null opener opens nothing, so the result is empty.
    for (const std::string& target : targets)
        if (exists(target) && opener && opener(target)) return target;
    return {};
}

void probeHelpViewer() {
    // A known answer or a probe already started makes this call do nothing.
    if (viewerState.load() >= 0 || probeStarted.exchange(true)) return;
    std::thread([] {
        viewerState.store(askForViewer());
        // With no parked request there is nothing to post, and a later request reads viewerState
        // itself.
        if (pendingRequest.load() == noRequest) return;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, carryOutPending, Qt::QueuedConnection);
    }).detach();
}

}  // namespace help

void openHelp() { help::request(help::menuRequest); }
void openHelpKey() { help::request(help::keyRequest); }

}  // namespace lv
