// SIGINT, SIGTERM and SIGHUP for the headless engine. Installed first thing
// at start-up: a stop that comes before the settings have been read ends the
// process at once with code 0 (there is nothing to save yet); after that the
// handler only writes one byte to a pipe and the main thread's event loop
// runs the normal exit path. SIGPIPE and SIGXFSZ are ignored: a vanished
// reader or a file-size limit makes a write fail, never ends the program.
#pragma once

#include <functional>

class QObject;

namespace lv {

// Installs the handlers, then lets through the stop signals that
// holdExitSignals held back (one that came meanwhile is taken now). False
// when the pipe cannot be made (the signals then keep their default action).
bool installExitSignals();

// Holds back SIGINT, SIGTERM and SIGHUP: one that comes stays pending, also
// across exec, until installExitSignals (in this program or the one it
// becomes) or releaseExitSignals lets it through. So a stop in the first
// milliseconds of the window program, before its handlers exist, still takes
// the handled way out.
void holdExitSignals();
// Lets held stop signals through with their default action (commands that
// do not run the engine).
void releaseExitSignals();

// From now on a stop takes the exit path that saves (call once the settings
// have been read).
void exitSignalsSaveFromNow();

// Calls onExit on the main thread (once) when a stop signal arrives,
// including one that came before this call. Needs a running Qt event loop.
void watchExitSignals(QObject* parent, std::function<void()> onExit);

}  // namespace lv
