// The state of each network output, kept for the interfaces and told to the
// user when it changes (the interface hook; stderr when headless).
#pragma once

#include <string>

#include "network/network.h"

namespace lv::net {

// A new set of outputs is in use: the slots' lines (empty: none). Returns
// the generation that the state reports must carry.
int beginStatus(const std::string (&lines)[8]);

// Output `slot` (1..8) is now in `state`. Said to the user once per change
// (with `detail` when given: what to do); reports of an older generation are
// ignored.
void setOutputState(int generation, int slot, const std::string& name, const std::string& state, bool trouble,
                    const std::string& detail = {});

// A line that does not parse: said once for its key, and shown as its state.
void badOutputLine(int generation, int slot, const std::string& error);

}  // namespace lv::net
