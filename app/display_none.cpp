// Builds without libX11: no X display can be reached (a Wayland socket or
// a Qt platform of its own still can).
#include "app/display_probe.h"

namespace lv {

namespace {

bool noX(const std::string&) { return false; }
void nothing() {}

constexpr DisplayBackend noBackend{noX, nothing};

}  // namespace

const DisplayBackend& platformDisplay() { return noBackend; }

}  // namespace lv
