// The OLA outputs' own thread: connecting to olad (retried every 2 s while
// it does not run) and handing it each universe's newest slots, so that a
// slow or absent olad never holds up the UDP outputs. Outputs on one
// universe are laid into it together (the later line over the earlier); a
// universe nobody sends to any more gets a dark set.
#pragma once

#include <string>

#include "network/levels_map.h"
#include "network/output_line.h"

namespace lv::net {

// The outputs now configured (slot 1..8 at index 0..7, with their lines);
// outputs of other kinds are ignored. Unchanged lines keep their levels.
void olaConfigure(const OutputSpec (&specs)[8], const bool (&used)[8], const std::string (&lines)[8]);

// The newest set for output `slot`; replaces one not yet sent.
void olaPost(int slot, const Levels& levels);

}  // namespace lv::net
