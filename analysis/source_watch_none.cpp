// Platforms without a supported sound server: no sources to watch.
#include "analysis/source_watch.h"

namespace lv {

std::atomic<int> sourceListGeneration{0};

void startSourceWatch() {}

bool watchedSources(std::vector<AudioSource>* sources) {
    sources->clear();
    return false;
}

void setSourceListHook(void (*)()) {}

}  // namespace lv
