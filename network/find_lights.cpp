/*
 * Prints what --find-lights finds in two independent passes: WLED controllers over mDNS, then
 * olad's universes through the OLA back end. Each found controller or universe gets a ready
 * --output line. A failure or an empty result in one pass is printed and the other pass still
 * runs.
 */
#include "network/find_lights.h"

#include <cstdio>

#include "network/ola_link.h"

namespace lv::net {

int findLights() {
    std::printf("Looking for light controllers (WLED over mDNS, universes of olad)...\n");
    std::vector<WledFound> wled;
    std::string why;
    // Browses for 3 seconds; any controllers found are listed only when the browse itself
    // succeeded.
    if (!browseWled(3.0, &wled, &why)) {
        std::fprintf(stderr, "lumivexor: %s\n", why.c_str());
    } else if (wled.empty()) {
        std::printf("No WLED controller answered. Is it on this network, and on? Its address is also in the WLED "
                    "app (Config > WiFi Setup).\n");
    } else {
        for (const auto& w : wled)
            std::printf("WLED \"%s\" at %s (%s):\n  --output \"ddp %s pixels=60\"   (set pixels= to the strip's LED "
                        "count)\n",
                        w.name.c_str(), w.address.c_str(), w.host.c_str(), w.address.c_str());
    }
    std::vector<OlaUniverse> universes;
    const OlaBackend& ola = olaBackend();
    if (!ola.listUniverses(&universes, &why)) {
        std::printf("OLA: %s\n", why.c_str());
    } else if (universes.empty()) {
        std::printf("OLA: olad runs but sends no universe out yet: patch the output port of your DMX interface to a "
                    "universe (olad's web page at http://localhost:9090, or ola_patch), then run this again.\n");
    } else {
        for (const auto& u : universes) {
            std::string devices;
            // Joins the device names with ", ", e.g. "A, B".
            for (const auto& d : u.devices) devices += (devices.empty() ? "" : ", ") + d;
            std::printf("OLA universe %u \"%s\", out through %s:\n  --output \"ola universe=%u\"\n", u.id,
                        u.name.c_str(), devices.c_str(), u.id);
        }
    }
    // The exit code is 0 whatever either pass found.
    return 0;
}

}  // namespace lv::net
