// What the window says of the sound capture: the source the lights follow
// when capture starts or moves, and what is wrong when no sound comes (no
// sound server, a source that is missing or went away, a server that hangs
// or never starts the stream). In the chosen language, scrolled by once in
// front of the status notice.
#pragma once

#include <string>

namespace lv {

// The words for a capture notice (`what` an AudioNotice) in the current
// language. Main thread.
std::string soundNoticeText(int what, const std::string& a1);

// Takes the engine's capture notices (any thread) to the window's notice.
void installSoundNotices();

}  // namespace lv
