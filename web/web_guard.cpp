/*
 * Decides, from the server thread's connection records, whether a new connection is admitted and
 * which untrusted one to evict, and meters password tries per address. admitConnection counts the
 * connections not yet closing. loginWait and loginResult read and update one LoginTries per
 * address.
 */
#include "web/web_guard.h"

#include <algorithm>
#include <map>

namespace lv::web {

bool admitConnection(const Connections& open, const std::string& peer, const void** victim) {
    *victim = nullptr;
    // Connections already told to close are left out, so they fill neither a peer's share nor the
    // total.
    std::map<std::string, int> perPeer;
    int live = 0;
    for (const auto& [key, c] : open) {
        if (c.closing) continue;
        ++perPeer[c.peer];
        ++live;
    }
    const bool peerFull = perPeer[peer] >= connectionsPerPeer;
    if (!peerFull && live < maxConnections) return true;
    // Make room: from this peer when its share is used, else from the
    // address holding the most connections.
    const void* best = nullptr;
    const Connection* bestConnection = nullptr;
    for (const auto& [key, c] : open) {
        if (c.closing || c.trusted) continue;
        if (peerFull && c.peer != peer) continue;
        if (bestConnection) {
            const int mine = perPeer[c.peer];
            const int theirs = perPeer[bestConnection->peer];
            // A candidate replaces the current best only if its address holds more connections, or
            // as many and it was active earlier. Example: A holds 5 and B holds 3, so A's
            // connection is picked.
            if (mine < theirs || (mine == theirs && c.lastActive >= bestConnection->lastActive)) continue;
        }
        best = key;
        bestConnection = &c;
    }
    *victim = best;
    return best != nullptr;
}

int loginWait(const LoginTries& tries, GuardClock::time_point now) {
    if (now >= tries.allowedFrom) return 0;
    // Once a second has passed since the last check, a try goes through even though the wait has
    // not ended.
    if (now - tries.lastCheck >= std::chrono::seconds(1)) return 0;
    // The added 1 keeps the answer above zero. For example, 2.4 s left truncates to 2 and the user
    // is told 3.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(tries.allowedFrom - now).count()) + 1;
}

int loginResult(LoginTries* tries, bool right, GuardClock::time_point now) {
    tries->lastCheck = now;
    if (right) {
        *tries = LoginTries{};
        return 0;
    }
    ++tries->failures;
    // Failures 1 to 5 give waits of 1, 2, 4, 8 and 16 s. From the sixth on, the shift stops at 5,
    // and the resulting 32 is capped to 30.
    const int wait = std::min(1 << std::min(tries->failures - 1, 5), 30);
    tries->allowedFrom = now + std::chrono::seconds(wait);
    return wait;
}

}  // namespace lv::web
