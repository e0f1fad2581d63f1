// The help: menu item 498 and the F1 key. Help files live in Files/Help as
// "Help_" + two letters + ".chm" (compiled help) beside an HTML page of the
// same base name. Where a viewer for compiled help is registered the .chm
// opens, otherwise the HTML page in the browser.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace lv {

// Menu command 498 and the F1 key, one rule: the help in the language's
// first two letters from the program's own Files/Help folder, the English
// help when that is missing. When there is none, or nothing here opens it,
// helpFailed says so.
void openHelp();
void openHelpKey();

namespace help {

// The first count characters (not bytes) of a UTF-8 text.
std::string firstCharacters(const std::string& utf8, int count);

// The files to try, in order, for the menu command: per help file (the
// language's, then the English one) the .chm when a viewer is registered,
// then the HTML page.
std::vector<std::string> menuTargets(const std::string& folder, const std::string& languageName,
                                     bool viewerRegistered);

using FileTest = std::function<bool(const std::string&)>;

// The first target that exists; empty when none does.
std::string chooseHelpFile(const std::string& folder, const std::string& languageName, const FileTest& exists,
                           bool viewerRegistered);

// Opens the first target that exists and that the opener accepts; returns
// the one opened (empty: nothing).
std::string openFirst(const std::vector<std::string>& targets, const FileTest& exists,
                      bool (*opener)(const std::string& path));

// How a file is opened: the desktop's handler for a file URL. Tests put a
// recorder here.
extern bool (*helpOpener)(const std::string& path);

// Told when the help cannot be shown: no help file, or no program here
// opens it (the window shows it in the notice; by default standard error).
extern void (*helpFailed)(const std::string& message);
// The message for a request whose targets did not open: the first one that
// exists named, or that there are none.
std::string helpFailureMessage(const std::vector<std::string>& targets, const FileTest& exists);

// Whether a compiled-help viewer is registered: -1 not yet known, 0 no,
// 1 yes. Found out once, off the main thread, on the first help request
// (or earlier through probeHelpViewer); tests may set it.
extern std::atomic<int> viewerState;

// Starts finding out viewerState in the background (once).
void probeHelpViewer();

}  // namespace help

}  // namespace lv
