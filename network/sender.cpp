// The sender thread: takes the level sets the output thread offers, holds
// each output's sets for its delay and sends them as DDP, sACN or Art-Net
// packets over non-blocking UDP (OLA outputs go to their own worker).
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "app/extra_texts.h"
#include "app/state.h"
#include "app/wake.h"
#include "network/levels_map.h"
#include "network/network.h"
#include "network/ola_worker.h"
#include "network/output_line.h"
#include "network/packets.h"
#include "network/status.h"
#include "network/sinks.h"
#include "network/udp_link.h"

namespace lv::net {

namespace {

using sending::Clock;
using sending::Ms;

constexpr auto identifyStep = Ms(1000);

// ---- the inbox: sets offered by the output thread ---------------------------
struct Offered {
    Clock::time_point at;
    Levels levels;
    bool last;
};
constexpr int inboxSize = 64;
std::mutex inboxLock;
std::array<Offered, inboxSize> inbox;
int inboxHead = 0;   // next to take
int inboxCount = 0;
// The newest set, held (while no USB light device is open) until the output
// thread is done with it; it then goes out from that thread when it can
// (see sendHeld), else through the inbox. Under inboxLock.
Offered held{};
bool haveHeld = false;

// Everything below belongs to whoever holds this: the sender thread while it
// works (not while it sleeps), or the output thread sending a set at once.
std::mutex stateLock;
std::atomic<int> outputsInUse{0};   // offerLevels does nothing while 0
std::atomic<int> wakeCount{0};
std::atomic<int> identifySlot{0};

void wake() {
    wakeCount.fetch_add(1);
    wakeSleepers(wakeCount);
}

using namespace sending;

bool finished = false;

// ---- the outputs in use -----------------------------------------------------
int versionSeen = -1;
std::array<std::string, 8>& linesInUse = *new std::array<std::string, 8>;
bool configured = false;

void ensureCid() {
    makeSourceIdIfNeeded();
    Cid kept{};
    if (parseCid(sacnSourceId.get(), &kept)) cid = kept;
}

void applyOutputs() {
    const int version = networkOutputsVersion.load();
    if (version == versionSeen) return;
    versionSeen = version;
    std::string lines[8];
    for (int i = 0; i < 8; ++i) lines[i] = networkOutputLines[static_cast<size_t>(i)].get();
    bool same = configured;
    for (int i = 0; i < 8; ++i) same = same && lines[i] == linesInUse[i];
    if (!same) {
        for (int i = 0; i < 8; ++i) linesInUse[i] = lines[i];
        configured = true;
        configure(lines, Clock::now());
    }
    int inUse = 0;
    bool needCid = false;
    for (const auto& o : outputs) {
        inUse += o.used;
        needCid = needCid || (o.used && o.spec.kind == OutputKind::sacn);
    }
    if (needCid) ensureCid();
    if (!finished) flush(Clock::now());   // a line gone leaves its slots dark at once
    outputsInUse.store(inUse);
}

// ---- identify: each run or fixture in turn ---------------------------------
int identifyShown = 0;
Clock::time_point identifyFrom{};

// The set that lights only step `n` of the output being identified.
Levels identifyLevels(Clock::time_point now) {
    const auto step = static_cast<int>((now - identifyFrom) / identifyStep) % 18;
    Levels l{};
    l[static_cast<size_t>(step)] = 254;
    return l;
}

// ---- the loop ---------------------------------------------------------------
void finish(Clock::time_point now) {
    for (auto& o : outputs) o.count = 0;   // what the delay still held is past: the show is over
    darkAll(now);
    finished = true;
}

void takeInbox() {
    Offered got[inboxSize];
    int n = 0;
    {
        std::lock_guard<std::mutex> g(inboxLock);
        for (; inboxCount > 0; --inboxCount, inboxHead = (inboxHead + 1) % inboxSize) got[n++] = inbox[inboxHead];
    }
    for (int i = 0; i < n; ++i) {
        if (got[i].last) {
            finish(Clock::now());
            return;
        }
        for (auto& o : outputs) {
            if (!o.used) continue;
            if (o.count == queueSize) {   // far more sets than a steady rate: the oldest goes
                o.head = (o.head + 1) % queueSize;
                --o.count;
            }
            o.queue[static_cast<size_t>((o.head + o.count) % queueSize)] =
                Timed{got[i].at + Ms(o.spec.delayMs), got[i].levels};
            ++o.count;
        }
    }
}

// Sends what is due; returns when the loop must look again.
Clock::time_point sendDue(Clock::time_point now) {
    Clock::time_point next = now + Ms(60000);
    const int identify = identifySlot.load();
    if (identify != identifyShown) {
        identifyShown = identify;
        identifyFrom = now;
    }
    for (auto& o : outputs) {
        if (!o.used) continue;
        if (identify == o.slot) {
            o.count = 0;
            // All off darkens the identify pattern too.
            take(o, allChannelsOff.load() == 1 ? Levels{} : identifyLevels(now), now);
            const auto nextStep = identifyFrom + identifyStep * ((now - identifyFrom) / identifyStep + 1);
            if (nextStep < next) next = nextStep;
            continue;
        }
        while (o.count > 0 && o.queue[static_cast<size_t>(o.head)].due <= now) {
            take(o, o.queue[static_cast<size_t>(o.head)].levels, now);
            o.head = (o.head + 1) % queueSize;
            --o.count;
        }
        if (o.count > 0 && o.queue[static_cast<size_t>(o.head)].due < next) next = o.queue[static_cast<size_t>(o.head)].due;
    }
    flush(now);
    return std::min(next, tend(now, wake));
}

void sender() {
    nameThisThread("lv-net-send");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    {
        std::lock_guard<std::mutex> g(stateLock);
        sending::sourceName = std::string("Lumivexor on ") + host;
    }
    for (;;) {
        const int seen = wakeCount.load();
        std::unique_lock<std::mutex> own(stateLock);
        applyOutputs();
        if (!finished) takeInbox();
        if (finished) {
            own.unlock();
            sleepWhileEquals(wakeCount, seen, 60000);
            continue;
        }
        if (outputsInUse.load() == 0) {   // nothing to send: sleep until the outputs change
            const int version = versionSeen;
            own.unlock();
            sleepWhileEquals(networkOutputsVersion, version, 60000);
            continue;
        }
        const auto next = std::min(sendDue(Clock::now()), Clock::now() + keepAlive);   // changed lines within a second
        own.unlock();
        const auto wait = std::chrono::ceil<Ms>(next - Clock::now()).count();
        if (wait > 0) sleepWhileEquals(wakeCount, seen, static_cast<int>(wait));
    }
}

std::once_flag startOnce;

// Puts a set in the inbox for the sender thread.
void post(const Offered& set) {
    {
        std::lock_guard<std::mutex> g(inboxLock);
        inbox[static_cast<size_t>((inboxHead + inboxCount) % inboxSize)] = set;
        if (inboxCount < inboxSize)
            ++inboxCount;
        else
            inboxHead = (inboxHead + 1) % inboxSize;   // the sender is far behind: the oldest goes
    }
    wake();
}

// Whether a set may go out at once from the calling thread: every output
// sends without delay, nothing is waiting before it, nothing else is shown.
// Under stateLock.
bool sendableAtOnce() {
    if (finished || identifySlot.load() != 0 || versionSeen != networkOutputsVersion.load()) return false;
    for (const auto& o : outputs)
        if (o.used && (o.spec.delayMs != 0 || o.count != 0)) return false;
    std::lock_guard<std::mutex> g(inboxLock);
    return inboxCount == 0;
}

// Sends the held set from the output thread, which is awake anyway: this
// spares the sender thread a wake-up for every set. Whenever the sender is
// busy or the set must wait, it goes through the inbox instead, in order.
void sendHeld() {
    Offered set;
    {
        std::lock_guard<std::mutex> g(inboxLock);
        if (!haveHeld) return;
        set = held;
        haveHeld = false;
    }
    std::unique_lock<std::mutex> own(stateLock, std::try_to_lock);
    if (own.owns_lock() && sendableAtOnce()) {
        const auto now = Clock::now();
        for (auto& o : outputs)
            if (o.used) take(o, set.levels, now);
        flush(now);
        return;
    }
    if (own.owns_lock()) own.unlock();
    post(set);
}

}  // namespace

void offerLevels(const int32_t* levels, bool last) {
    if (outputsInUse.load(std::memory_order_relaxed) == 0) return;
    sendHeld();   // a set still held goes first
    const Offered set{Clock::now(), clampLevels(levels), last};
    // With USB light devices the output thread is about to write their
    // reports, which can take milliseconds: the sender sends meanwhile.
    if (last || lightDevicesOpen.load(std::memory_order_relaxed) > 0) {
        post(set);
        return;
    }
    std::lock_guard<std::mutex> g(inboxLock);
    held = set;
    haveHeld = true;
}

void levelSetsDone() {
    if (outputsInUse.load(std::memory_order_relaxed) == 0) return;
    sendHeld();
}

void startNetworkOutputs() {
    std::call_once(startOnce, [] {
        std::thread(sender).detach();
    });
}

void applyOutputsNow() { wake(); }

bool makeSourceIdIfNeeded() {
    bool sacn = false;
    for (const auto& line : networkOutputLines) {
        OutputSpec spec;
        sacn = sacn || (parseOutputLine(line.get(), &spec, nullptr) && spec.kind == OutputKind::sacn);
    }
    if (!sacn) return false;
    static std::mutex making;
    std::lock_guard<std::mutex> g(making);
    Cid kept{};
    if (parseCid(sacnSourceId.get(), &kept)) return false;
    sacnSourceId.set(cidText(newCid()));
    return true;
}

void identifyOutput(int slot) {
    identifySlot.store(slot >= 1 && slot <= 8 ? slot : 0);
    wake();
}

}  // namespace lv::net
