// What the capture tells the user about its source: the source in use, a
// source that does not exist, a sound server that cannot be reached. The
// back ends call audioNotice from the capture thread; the program shows the
// texts where it likes (the headless engine on standard error). A text
// equal to the one before is not passed on again, so a retry every 2 s says
// its reason once.
#pragma once

#include <string>

namespace lv {

using AudioNoticeHook = void (*)(const std::string& text);

// Where the texts go from now on (null: nowhere, the default).
void setAudioNoticeHook(AudioNoticeHook hook);

// Any thread.
void audioNotice(const std::string& text);

}  // namespace lv
