// Command-line options of the headless engine.
#pragma once

#include <string>

#include "app/commands.h"

namespace lv {

struct HeadlessOptions {
    bool hasInput = false;   // --input given
    std::string input;       // audio file, or "-" for raw s16le stereo 44100 Hz on stdin
    std::string source;      // --source: sound-server source name
    bool quiet = false;      // --quiet: no terminal preview
};

// Parses `lumivexor [--headless] [--input FILE|-] [--source NAME] [--quiet]`
// (also --input=FILE, --source=NAME). False with a message in error for an
// unknown option, a missing value, or --input together with --source.
bool parseHeadlessOptions(const Args& args, HeadlessOptions* options, std::string* error);

}  // namespace lv
