// Builds without libX11: no X display can be reached (a Wayland socket or
// a Qt platform of its own still can).
#include "app/display_probe.h"

namespace lv {

namespace {

bool noX(const std::string&) { return false; }

constexpr DisplayBackend noBackend{noX};

}  // namespace

const DisplayBackend& platformDisplay() { return noBackend; }

}  // namespace lv
