// No global key state on this build (no X11): only the keys the window
// itself receives count.
#include "devices/keystate.h"

namespace lv {

namespace {
bool none() { return false; }
bool noKey(int) { return false; }
constexpr KeyStateBackend noBackend{none, noKey};
}  // namespace

const KeyStateBackend& platformKeyState() { return noBackend; }

}  // namespace lv
