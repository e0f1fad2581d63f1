// Hot-plug events of hidraw devices from the kernel (Linux), so that device
// detection need not walk sysfs on every tick.
#pragma once

#include <cstddef>

namespace lv {

// 1 when hidraw devices were added or removed (or events were lost) since
// the last call, 0 when not, -1 when no event socket could be opened (the
// caller then enumerates every time). The socket opens on the first call.
int hidrawChanges();

// Whether one kernel event message (NUL-separated "KEY=value" fields after
// an "action@devpath" header) concerns a hidraw device.
bool ueventTouchesHidraw(const char* message, std::size_t length);

}  // namespace lv
