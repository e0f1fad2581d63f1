// Entry of the lumivexor executable: picks the command from the arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/commands.h"

namespace {

const char* const usageText =
    "Usage:\n"
    "  lumivexor                        start (the window where there is a display,\n"
    "                                   otherwise the headless engine)\n"
    "  lumivexor --headless [options]   run the engine without the window\n"
    "      --input FILE|-               read sound from an audio file, or raw\n"
    "                                   s16le stereo 44100 Hz from standard input\n"
    "      --source NAME                capture from this sound-server source\n"
    "      --quiet                      no terminal preview\n"
    "  lumivexor --list-sources         list the capture sources\n"
    "  lumivexor analyse FILE [--settings PATH]\n"
    "                                   print the levels the analysis gives for\n"
    "                                   each 1024-frame block of an audio file\n"
    "  lumivexor --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
    lv::Args args(argv + 1, argv + argc);
    if (!args.empty()) {
        const std::string& first = args[0];
        if (first == "--help" || first == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        }
        if (first == "--version") {
            std::printf("lumivexor %s\n", LV_VERSION);
            return 0;
        }
        if (first == "analyse") return lv::runAnalyse(lv::Args(args.begin() + 1, args.end()));
        if (first == "--list-sources") return lv::listSources(lv::Args(args.begin() + 1, args.end()));
        if (first != "--headless" && first.rfind("--", 0) != 0) {
            std::fprintf(stderr, "lumivexor: unknown command '%s'\n%s", first.c_str(), usageText);
            return 2;
        }
    }
    return lv::runHeadless(args);
}
