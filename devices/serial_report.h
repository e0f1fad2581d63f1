// What the data port tells the program about itself: opened, cannot be
// opened (and why), gone away. Called on the main thread after the port's
// state has changed (the frame clock hands its reports over to the main
// loop); null (the default) tells nobody.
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
// Set by the frame clock while it runs: takes every report the port code
// makes and hands it to serialReportHook on the main thread.
extern void (*serialReportRoute)(const SerialReport& report);

}  // namespace lv
