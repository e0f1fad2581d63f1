// Linux back end of the system tools: PulseAudio's volume control
// (pavucontrol, also the usual tool on PipeWire desktops) at its Recording
// page, where each recording stream's source is chosen, the monitor of the
// speakers among them.
#include "app/system_tools.h"

#include "app/detached_start.h"

namespace lv {

namespace {

bool openPavucontrol() {
    const std::string program = findProgramOnPath("pavucontrol");
    if (program.empty()) return false;
    startDetached(program, {"--tab=2"});
    return true;
}

}  // namespace

SystemToolsTable systemToolsTable{openPavucontrol};

}  // namespace lv
