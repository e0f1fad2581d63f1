// What the headless engine says on standard error about its sound source
// and its serial port, once each: the source in use, a source that does not
// exist, the port opened, not opened (with what to do about it), lost and
// back again. Quiet about the port while serial output is off.
#pragma once

#include <string>

#include "devices/serial_report.h"

namespace lv {

// The text for one port event. `wasLost`: the port had gone away before
// this open. Empty for a failure that follows a loss (the loss already said
// that the port is tried again).
std::string serialReportText(const SerialReport& report, bool wasLost);

// Sends the capture's and the data port's notices to the error hook.
void installEngineNotices();

}  // namespace lv
