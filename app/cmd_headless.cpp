// lumivexor --headless and lumivexor --list-sources.
#include <cstdio>

#include "analysis/capture.h"
#include "app/commands.h"
#include "app/headless_options.h"
#include "app/headless_startup.h"

namespace lv {

int runHeadless(const Args& args) {
    HeadlessOptions options;
    std::string error;
    if (!parseHeadlessOptions(args, &options, &error)) {
        std::fprintf(stderr, "lumivexor: %s (see lumivexor --help)\n", error.c_str());
        return 2;
    }
    runEngine(options);
}

int listSources(const Args& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "lumivexor: unknown option '%s' (see lumivexor --help)\n", args[0].c_str());
        return 2;
    }
    std::vector<AudioSource> sources;
    std::string error;
    if (!listCaptureSources(&sources, &error)) {
        std::fprintf(stderr, "lumivexor: cannot list the capture sources: %s\n", error.c_str());
        return 1;
    }
    size_t width = 0;
    for (const auto& s : sources) width = std::max(width, s.name.size());
    for (const auto& s : sources)
        std::printf("%s %-*s  %s%s\n", s.isDefault ? "*" : " ", static_cast<int>(width), s.name.c_str(),
                    s.description.c_str(), s.isDefault ? " (default)" : "");
    return 0;
}

}  // namespace lv
