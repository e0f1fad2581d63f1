// WLED controllers through avahi-daemon's client library.
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <chrono>

#include "network/find_lights.h"

namespace lv::net {

namespace {

// State the Avahi callbacks share through their data pointer. The look-up counts as done once the
// browser has sent ALL_FOR_NOW and no resolver is pending, and whichever callback sees both quits
// the poll loop.
struct Browse {
    AvahiSimplePoll* poll = nullptr;
    std::vector<WledFound>* found = nullptr;
    int pending = 0;   // resolvers still running
    bool allForNow = false;
};

// Runs once for each resolver, on success or failure: it frees the resolver and counts it off
// `pending` either way.
void resolved(AvahiServiceResolver* r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char* name,
              const char*, const char*, const char* host, const AvahiAddress* address, uint16_t, AvahiStringList*,
              AvahiLookupResultFlags, void* data) {
    auto* b = static_cast<Browse*>(data);
    if (event == AVAHI_RESOLVER_FOUND && address) {
        char text[AVAHI_ADDRESS_STR_MAX];
        avahi_address_snprint(text, sizeof text, address);
        bool seen = false;
        // A controller seen on several interfaces or protocols resolves to the same address and is
        // kept once.
        for (const auto& f : *b->found) seen = seen || f.address == text;
        if (!seen) b->found->push_back(WledFound{name ? name : "", host ? host : "", text});
    }
    avahi_service_resolver_free(r);
    // A resolver finishing before ALL_FOR_NOW does not end the look-up, since more services may
    // still be announced.
    if (--b->pending == 0 && b->allForNow) avahi_simple_poll_quit(b->poll);
}

void browsed(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data) {
    auto* b = static_cast<Browse*>(data);
    AvahiClient* client = avahi_service_browser_get_client(browser);
    switch (event) {
    case AVAHI_BROWSER_NEW:
        // AVAHI_PROTO_INET asks for an IPv4 address. Only resolvers actually created are counted,
        // so one that fails to start never holds the wait.
        if (avahi_service_resolver_new(client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                       static_cast<AvahiLookupFlags>(0), resolved, b))
            ++b->pending;
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW:
        b->allForNow = true;
        // With no resolver pending, everything announced so far is in, so the loop stops at once.
        if (b->pending == 0) avahi_simple_poll_quit(b->poll);
        break;
    // A browser failure ends the loop early; browseWled still returns true with whatever was
    // found.
    case AVAHI_BROWSER_FAILURE: avahi_simple_poll_quit(b->poll); break;
    default: break;
    }
}

}  // namespace

bool browseWled(double seconds, std::vector<WledFound>* found, std::string* why) {
    Browse b;
    b.found = found;
    b.poll = avahi_simple_poll_new();
    if (!b.poll) {
        *why = "cannot start an mDNS look-up";
        return false;
    }
    int error = 0;
    // With AVAHI_CLIENT_NO_FAIL the client is made even without a daemon and waits in the
    // CONNECTING state, which the next check treats as the daemon not running.
    AvahiClient* client = avahi_client_new(avahi_simple_poll_get(b.poll), AVAHI_CLIENT_NO_FAIL, nullptr, nullptr,
                                           &error);
    if (!client || avahi_client_get_state(client) == AVAHI_CLIENT_CONNECTING) {
        *why = error == AVAHI_ERR_NO_DAEMON || (client && avahi_client_get_state(client) == AVAHI_CLIENT_CONNECTING)
                   ? "avahi-daemon is not running, so WLED controllers cannot be found by name: start it with "
                     "'sudo systemctl start avahi-daemon', or give the controller's address (shown in the WLED "
                     "app) to --output"
                   : std::string("cannot ask avahi-daemon: ") + avahi_strerror(error);
        if (client) avahi_client_free(client);
        avahi_simple_poll_free(b.poll);
        return false;
    }
    AvahiServiceBrowser* browser =
        avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, "_wled._tcp", nullptr,
                                  static_cast<AvahiLookupFlags>(0), browsed, &b);
    if (browser) {
        // Controllers answer within a moment; slow Wi-Fi gets until the deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < deadline)
            if (avahi_simple_poll_iterate(b.poll, 100) != 0) break;
        avahi_service_browser_free(browser);
    }
    avahi_client_free(client);
    avahi_simple_poll_free(b.poll);
    // True even when the browser could not be made, with `found` left as it was.
    return true;
}

}  // namespace lv::net
