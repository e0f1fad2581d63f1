// Text for the terminal (or whatever reads our standard output and error):
// written by a thread of its own, so that a reader that stops reading never
// holds up the thread that has something to say.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/safe_text.h"

namespace lv {

// Queues text for descriptor fd (1 or 2). Never blocks: while more than
// terminalQueueLimit bytes wait for a reader, further text is dropped.
void terminalWrite(int fd, std::string text);
constexpr std::size_t terminalQueueLimit = 64 * 1024;

// Waits at most timeoutMs for the queued text to be written (at exit).
// True when everything was written.
bool terminalDrain(int timeoutMs);


}  // namespace lv
