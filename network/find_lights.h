// lumivexor --find-lights: the light controllers this computer can find,
// each with the --output line that would drive it.
#pragma once

#include <string>
#include <vector>

namespace lv::net {

// A WLED controller announced over mDNS (_wled._tcp).
struct WledFound {
    std::string name;      // its instance name
    std::string host;      // host name (…local)
    std::string address;   // its address
};

// Browses for about `seconds`; false with the reason when mDNS cannot be
// asked (avahi-daemon not running, built without Avahi). One file per
// back end: mdns_avahi.cpp, mdns_none.cpp.
bool browseWled(double seconds, std::vector<WledFound>* found, std::string* why);

// Prints what was found to stdout (reasons to stderr); the exit code.
int findLights();

}  // namespace lv::net
