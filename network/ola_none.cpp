// Builds without libola: the OLA output says so and stays dark.
#include "network/ola_link.h"

namespace lv::net {

namespace {

const char* const noOla =
    "this copy of Lumivexor was built without OLA support (install libola-dev and build it again)";

bool connectNone(std::string* why) {
    *why = noOla;
    return false;
}
bool sendNone(unsigned, const uint8_t*, int) { return false; }
void disconnectNone() {}
bool listNone(std::vector<OlaUniverse>*, std::string* why) {
    *why = noOla;
    return false;
}

}  // namespace

void setOlaModulePath(const std::string&) {}

const OlaBackend& olaBackend() {
    static const OlaBackend table{false, connectNone, sendNone, disconnectNone, listNone};
    return table;
}

}  // namespace lv::net
