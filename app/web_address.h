// Where the control page in the browser listens: "Web" in settings.ini,
// "[ADDRESS:]PORT"; empty: no page. Saved only when set.
#pragma once

#include "app/state.h"

namespace lv {

extern SharedText webAddress;
// "WebOff": where a page the user turned off listened, so that turning it
// on again takes the same address (and password-guarded reach) as before.
extern SharedText webAddressOff;

}  // namespace lv
