#include <cstdio>

#include "app/commands.h"

namespace lv {

int runHeadless(const Args&) {
    std::fputs("lumivexor: the engine is not built yet\n", stderr);
    return 1;
}

int listSources(const Args&) {
    std::fputs("lumivexor: capture is not built yet\n", stderr);
    return 1;
}

}  // namespace lv
