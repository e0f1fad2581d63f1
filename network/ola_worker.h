// The OLA outputs' own thread: connecting to olad (retried every 2 s while
// it does not run) and handing it each output's newest set, so that a slow
// or absent olad never holds up the UDP outputs.
#pragma once

#include "network/levels_map.h"
#include "network/output_line.h"

namespace lv::net {

// The OLA outputs now configured (slot 1..8, generation of the status);
// outputs of other kinds are ignored.
void olaConfigure(int generation, const OutputSpec (&specs)[8], const bool (&used)[8]);

// The newest set for output `slot`; replaces one not yet sent.
void olaPost(int slot, const Levels& levels);

}  // namespace lv::net
