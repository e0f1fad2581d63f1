// Builds without Avahi's client library: no mDNS look-up.
#include "network/find_lights.h"

namespace lv::net {

bool browseWled(double, std::vector<WledFound>*, std::string* why) {
    *why = "this copy of Lumivexor was built without Avahi (libavahi-client-dev), so it cannot look for WLED";
    return false;
}

}  // namespace lv::net
