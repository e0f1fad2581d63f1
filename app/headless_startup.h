// The headless engine's start-up, main loop and exit: the program's normal
// start-up without the window.
#pragma once

#include "app/headless_options.h"

namespace lv {

// Runs the engine until SIGINT, SIGTERM or SIGHUP (or an exit command), then saves
// the settings, lets the output thread switch the devices off, stops the
// capture and ends the process with code 0. Does not return. A second copy
// ends at once, silently, with code 0.
[[noreturn]] void runEngine(const HeadlessOptions& options);

}  // namespace lv
