// The window program: start-up with the splash, the window and the engine,
// then the main loop until one of the ways out.
#pragma once

namespace lv {

// Never returns; the process ends with code 0 on every path.
[[noreturn]] void runWindow(int argc, char** argv);

}  // namespace lv
