// What the data port tells the program about itself: opened, cannot be
// opened (and why), gone away. Called on the main thread by the port code,
// after the port's state has changed; null (the default) tells nobody.
#pragma once

#include <string>

namespace lv {

enum class SerialEvent { opened, failed, lost };

struct SerialReport {
    SerialEvent event;
    std::string name;   // the port as asked for ("COM3", "ttyUSB0", a path)
    std::string path;   // its device file; empty when the name names no port
    int error;          // failed: errno of the open (EBUSY held by another
                        // program, ENOTTY not a terminal, EINVAL no port name)
    std::string refusal = {};   // failed: a terminal that is no serial port,
                                // and what it is (terminalRefusal)
};

extern void (*serialReportHook)(const SerialReport& report);

}  // namespace lv
