#include <cstdio>

#include "app/commands.h"

namespace lv {

int runAnalyse(const Args&) {
    std::fputs("lumivexor analyse: not built yet\n", stderr);
    return 1;
}

}  // namespace lv
