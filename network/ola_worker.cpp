/*
 * Runs every OLA output on one detached thread. olaConfigure and olaPost leave settings and levels
 * in the shared mail under mailLock and bump wakeCount. The worker copies the mail into its own
 * slots, works out which universes are due and sends them through olaBackend(). While olad cannot
 * be reached it retries every 2 s and marks each used output as waiting; after reconnecting it
 * resends every universe that has levels. The thread starts with the first OLA output and never
 * stops.
 */
#include "network/ola_worker.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "app/extra_texts.h"
#include "app/state.h"
#include "app/wake.h"
#include "network/ola_link.h"
#include "network/status.h"

namespace lv::net {

namespace {

// One output as the worker sees it: haveLevels says levels holds a set at all, and fresh says mail
// holds a set the worker has not taken yet.
struct Slot {
    bool used = false;
    OutputSpec spec;
    std::string line;
    Levels levels{};
    bool haveLevels = false;
    bool fresh = false;
};

struct Mail {
    Slot slots[8];
    bool configChanged = false;
};

std::mutex mailLock;
// Never destroyed: the worker outlives static destruction at exit.
Mail& mail = *new Mail;
// Counts every configure and post. The worker reads it before taking the mail and sleeps only
// while it is unchanged, so a post landing just after the mail was read still wakes it.
std::atomic<int> wakeCount{0};
// Read and written only inside olaConfigure while mailLock is held.
bool started = false;

void wake() {
    wakeCount.fetch_add(1);
    wakeSleepers(wakeCount);
}

// The universes a used slot fills: universe=5 with 400 pixels needs 3 universes, so {5, 6, 7}. An
// unused slot gives an empty set.
std::set<unsigned> universesOf(const Slot& s) {
    std::set<unsigned> out;
    if (!s.used) return out;
    for (int u = 0; u < universeCount(s.spec); ++u) out.insert(static_cast<unsigned>(s.spec.universe + u));
    return out;
}

// Reports output i as slot i+1, and swaps the bare olaStartHint for its translated text.
void sayState(const Slot (&mine)[8], int i, bool connected, const std::string& why) {
    const Slot& s = mine[i];
    if (!s.used) return;
    if (connected)
        setOutputState(i + 1, s.line, outputName(s.spec), OutputState::sending, false);
    else
        setOutputState(i + 1, s.line, outputName(s.spec), OutputState::oladNotRunning, true, {},
                       fillIn(extraTextNow(ExtraText::netRetry),
                              why == olaStartHint ? extraTextNow(ExtraText::netOlaStart) : why));
}

// Universe `universe` as the outputs on it lay it, the later over the earlier.
bool sendUniverse(const OlaBackend& ola, const Slot (&mine)[8], unsigned universe) {
    // Slots no output covers, or whose output has no levels yet, go out as zero. count is the
    // highest slot end of any output on this universe, and never less than 1; ranges ending at 18
    // and 54 send 54 slots.
    uint8_t data[512] = {};
    uint8_t one[512];
    int count = 0;
    for (const auto& s : mine) {
        if (!s.used) continue;
        for (int u = 0; u < universeCount(s.spec); ++u) {
            if (static_cast<unsigned>(s.spec.universe + u) != universe) continue;
            const SlotRange r = slotRange(s.spec, u);
            count = std::max(count, r.end);
            if (!s.haveLevels) continue;
            universeSlots(s.spec, s.levels, u, one);
            std::copy(one + r.first, one + r.end, data + r.first);
        }
    }
    return ola.send(universe, data, std::max(count, 1));
}

void worker() {
    nameThisThread("lv-net-ola");
    using Clock = std::chrono::steady_clock;
    const OlaBackend& ola = olaBackend();
    bool connected = false;
    Clock::time_point nextTry{};
    Slot mine[8];
    std::set<unsigned> darkDue;   // universes nobody sends to any more
    for (;;) {
        const int seen = wakeCount.load();
        std::set<unsigned> due;
        {
            std::lock_guard<std::mutex> g(mailLock);
            if (mail.configChanged) {
                mail.configChanged = false;
                std::set<unsigned> before, after;
                for (int i = 0; i < 8; ++i) {
                    const auto b = universesOf(mine[i]);
                    before.insert(b.begin(), b.end());
                    // A slot counts as changed only when its line or its used flag moved. Its old
                    // universes and its new ones both become due.
                    if (mine[i].line != mail.slots[i].line || mine[i].used != mail.slots[i].used) {
                        const auto changed = universesOf(mine[i]);
                        due.insert(changed.begin(), changed.end());   // what it leaves goes dark
                        mine[i] = mail.slots[i];
                        if (connected) sayState(mine, i, true, {});
                        const auto now = universesOf(mine[i]);
                        due.insert(now.begin(), now.end());
                    }
                    const auto a = universesOf(mine[i]);
                    after.insert(a.begin(), a.end());
                }
                // A universe that every output has left is blanked once. One that is still, or
                // again, in use comes off that list.
                for (unsigned u : before)
                    if (!after.count(u)) darkDue.insert(u);
                for (unsigned u : after) darkDue.erase(u);
            }
            // Levels are taken only for used slots, and the universes they fill become due.
            for (int i = 0; i < 8; ++i)
                if (mail.slots[i].fresh && mine[i].used) {
                    mine[i].levels = mail.slots[i].levels;
                    mine[i].haveLevels = true;
                    mail.slots[i].fresh = false;
                    const auto u = universesOf(mine[i]);
                    due.insert(u.begin(), u.end());
                }
        }
        bool any = !darkDue.empty();
        for (const auto& s : mine) any = any || s.used;
        // With nothing configured and nothing to blank, the connection is dropped and the thread
        // naps until woken or 60 s pass.
        if (!any) {
            if (connected) ola.disconnect();
            connected = false;
            sleepWhileEquals(wakeCount, seen, 60000);
            continue;
        }
        bool resendAll = false;
        if (!connected && Clock::now() >= nextTry) {
            std::string why;
            connected = ola.connect(&why);
            nextTry = Clock::now() + std::chrono::seconds(2);
            for (int i = 0; i < 8; ++i) sayState(mine, i, connected, why);
            resendAll = connected;
        }
        if (connected) {
            if (resendAll)
                for (const auto& s : mine) {
                    const auto u = universesOf(s);
                    if (s.haveLevels) due.insert(u.begin(), u.end());
                }
            // A universe leaves darkDue only after its zeros went out, so a failed send keeps the
            // rest for the next connection.
            for (auto it = darkDue.begin(); it != darkDue.end() && connected;) {
                const uint8_t zeros[512] = {};
                connected = ola.send(*it, zeros, 512);
                if (connected) it = darkDue.erase(it);
            }
            for (auto it = due.begin(); it != due.end() && connected; ++it) connected = sendUniverse(ola, mine, *it);
            if (!connected) {
                nextTry = Clock::now() + std::chrono::seconds(2);
                for (int i = 0; i < 8; ++i) sayState(mine, i, false, olaStartHint);
            }
        }
        // While disconnected, the sleep ends at the next connect try, at least 1 ms ahead.
        int timeout = 60000;
        if (!connected) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTry - Clock::now()).count();
            timeout = static_cast<int>(left < 1 ? 1 : left);
        }
        sleepWhileEquals(wakeCount, seen, timeout);
    }
}

void startOnce() {
    if (started) return;
    started = true;
    std::thread(worker).detach();
}

}  // namespace

// A slot whose line and OLA use are unchanged keeps its mail, levels included; any other is reset.
// The worker starts only once some slot is an OLA output.
void olaConfigure(const OutputSpec (&specs)[8], const bool (&used)[8], const std::string (&lines)[8]) {
    {
        std::lock_guard<std::mutex> g(mailLock);
        bool any = false;
        for (int i = 0; i < 8; ++i) {
            Slot& s = mail.slots[i];
            const bool ola = used[i] && specs[i].kind == OutputKind::ola;
            if (s.line == lines[i] && s.used == ola) continue;
            s = Slot{};
            s.used = ola;
            s.spec = specs[i];
            s.line = lines[i];
            mail.configChanged = true;
            any = any || ola;
        }
        for (const auto& s : mail.slots) any = any || s.used;
        if (any) startOnce();
    }
    wake();
}

// Slot numbers outside 1..8 are ignored. A newer set overwrites one the worker has not taken.
void olaPost(int slot, const Levels& levels) {
    if (slot < 1 || slot > 8) return;
    {
        std::lock_guard<std::mutex> g(mailLock);
        mail.slots[slot - 1].levels = levels;
        mail.slots[slot - 1].fresh = true;
    }
    wake();
}

}  // namespace lv::net
