// Where the control page in the browser listens: "Web" in settings.ini,
// "[ADDRESS:]PORT"; empty: no page. Saved only when set.
#pragma once

#include "app/state.h"

namespace lv {

extern SharedText webAddress;

}  // namespace lv
