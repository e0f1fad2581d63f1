// Between the page's server thread and the rest of the program.
#pragma once

#include <string>

namespace lv::web {

// The newest controls snapshot (main thread): sent to every page that has
// not seen it yet. Wakes the server only when it changed.
void publishControls(const std::string& json);

// A message of the engine for the page's message list (any thread). The
// newest few are kept; a page that connects later sees them too.
void publishNotice(const std::string& text);

}  // namespace lv::web
