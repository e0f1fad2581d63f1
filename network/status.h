// The state of each network output, kept for the interfaces and told to the
// user when it changes (the interface hook; stderr when headless).
#pragma once

#include <string>
#include <vector>

#include "network/network.h"

namespace lv::net {

// A new set of lines is in use (empty: none). A slot whose line is the same
// keeps its state (nothing is said again); the others start anew.
void configureStatus(const std::string (&lines)[8]);

// Output `slot` (1..8), whose line is `line`, is now in `code`. Said to the
// user once per change (with `detail` when given: what to do); a report for
// a line no longer in that slot is ignored.
void setOutputState(int slot, const std::string& line, const std::string& name, OutputState code, bool trouble,
                    const std::string& arg = {}, const std::string& detail = {});

// The notes of output `slot`; each one said once when it is new.
void setOutputNotes(int slot, const std::string& line, const std::string& name, const std::vector<OutputNote>& notes);

// Something about output `slot` said once, its state unchanged (a name that
// now leads to another address).
void tellAboutOutput(int slot, const std::string& line, const std::string& name, const std::string& text);

// A line that does not parse: said once for its key, and shown as its state.
void badOutputLine(int slot, const std::string& line, const std::string& error);

}  // namespace lv::net
