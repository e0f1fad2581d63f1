// The way to olad (the Open Lighting Architecture daemon on this computer):
// a small function table, one file per back end (ola_dlopen.cpp, which loads
// the module lumivexor-ola built from ola_client.cpp on the first call;
// ola_none.cpp where the build has no libola).
// Every call may block for a moment: only the OLA worker thread and
// --find-lights call them, never an engine thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lv::net {

struct OlaUniverse {
    unsigned id = 0;
    std::string name;
    std::vector<std::string> devices;   // the devices whose output ports it drives
};

struct OlaBackend {
    bool available;   // false: built without libola
    // Connects to olad (never starts it). False with the reason.
    bool (*connect)(std::string* why);
    // Sends slots to a universe; false when the connection is gone.
    bool (*send)(unsigned universe, const uint8_t* slots, int count);
    void (*disconnect)();
    // The universes olad sends out through a device (an output port patched
    // to them); false with the reason.
    bool (*listUniverses)(std::vector<OlaUniverse>* out, std::string* why);
};

const OlaBackend& olaBackend();

// The module's exported function that hands out its table; the name carries
// the table's layout version, so a stale module is refused, not misread.
constexpr const char* olaModuleEntry = "lumivexor_ola_backend_v2";
constexpr const char* olaModuleFile = "lumivexor-ola.so";

// For tests that run from another folder than the programs: load the module
// from this path instead of looking for it. Call before the first OLA call.
void setOlaModulePath(const std::string& path);

// What a user without a running olad is told.
constexpr const char* olaStartHint =
    "start it with 'sudo systemctl start olad' (or run 'olad' as yourself)";

}  // namespace lv::net
