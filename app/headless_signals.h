// SIGINT, SIGTERM and SIGHUP for the headless engine: the handler only
// writes one byte to a pipe; the main thread's event loop reads it and runs
// the normal exit path. SIGPIPE is ignored.
#pragma once

#include <functional>

class QObject;

namespace lv {

// Installs the handlers and calls onExit on the main thread (once) when
// either signal arrives. Needs a running QCoreApplication loop. False when
// the pipe cannot be made.
bool installExitSignals(QObject* parent, std::function<void()> onExit);

}  // namespace lv
