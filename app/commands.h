// The commands of the lumivexor executable, one file each.
#pragma once

#include <string>
#include <vector>

namespace lv {

using Args = std::vector<std::string>;

// lumivexor analyse FILE [--settings PATH]: offline analysis of an audio file.
int runAnalyse(const Args& args);
// lumivexor --headless [...]: the live engine without the window.
int runHeadless(const Args& args);
// lumivexor --list-sources: the capture sources of the sound server.
int listSources(const Args& args);

}  // namespace lv
