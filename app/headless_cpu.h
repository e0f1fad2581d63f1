// Where the headless engine's threads run.
#pragma once

namespace lv {

// Keeps the calling thread, and every thread it starts from now on, on the
// CPU it runs on now (one it may use). The engine's threads hand every
// block of sound on to each other, about 43 times a second each; a wake-up
// of a thread on the same CPU costs a fraction of one that has to reach
// another CPU, and the whole engine needs about one per cent of one CPU.
// Returns that CPU, or -1 when there is nothing to choose (one CPU only, or
// the system refuses).
int keepThreadsOnOneCpu();

}  // namespace lv
