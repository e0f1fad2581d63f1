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
#include "network/udp_link.h"

namespace lv::net {

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr auto keepAlive = Ms(1000);        // receivers leave live mode after ~2.5 s of silence
constexpr auto retryEvery = Ms(2000);       // name look-ups and sockets that failed
constexpr auto errorClears = Ms(2500);      // a send error is over once none came for this long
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

// ---- one output --------------------------------------------------------------
struct Timed {
    Clock::time_point due;
    Levels levels;
};
constexpr int queueSize = 256;   // 2 s of sets at 128 a second

struct Output {
    bool used = false;
    int slot = 0;
    OutputSpec spec;
    std::string name;
    // the way there
    int fd = -1;
    bool multicast = false;
    Address address;
    bool resolving = false;
    Clock::time_point nextLookup{};
    // the delay queue: a ring
    std::array<Timed, queueSize> queue;
    int head = 0;
    int count = 0;
    Levels last{};
    bool haveLast = false;
    Clock::time_point lastSent{};
    // protocol state
    uint8_t ddpSequence = 0;
    std::vector<uint8_t> sequence;   // per universe
    int sendError = 0;
    Clock::time_point lastError{};
};

// The sender thread's own (never destroyed: it outlives static destruction
// at exit).
int generation = 0;
std::array<Output, 8>& outputs = *new std::array<Output, 8>;
Cid cid{};
std::string& sourceName = *new std::string;
std::vector<uint8_t>& frame = *new std::vector<uint8_t>;   // a strip's pixels
std::array<uint8_t, ddpMaxPacket> packet;
std::array<uint8_t, 512> slots;

bool isUdp(const Output& o) { return o.used && o.spec.kind != OutputKind::ola; }

void closeOutput(Output& o) {
    if (o.fd >= 0) close(o.fd);
    o.fd = -1;
}

void openSocket(Output& o) {
    std::string why;
    o.fd = openUdp(o.address, !o.multicast, &why);
    if (o.fd < 0) {
        setOutputState(generation, o.slot, o.name, extraTextNow(ExtraText::netUnreachable), true,
                       fillIn(extraTextNow(ExtraText::netRetry), why));
        o.nextLookup = Clock::now() + retryEvery;
    } else {
        setOutputState(generation, o.slot, o.name, extraTextNow(ExtraText::netSending), false);
    }
}

// Starts the way to the output: numeric addresses at once, names through the
// look-up helper.
void findWay(Output& o, Clock::time_point now) {
    if (o.fd >= 0 || o.resolving || now < o.nextLookup) return;
    const int port = portOf(o.spec);
    if (o.spec.host.empty()) {   // sACN multicast, one group per universe
        o.multicast = true;
        numericAddress(e131MulticastAddress(static_cast<uint16_t>(o.spec.universe)), port, &o.address);
        openSocket(o);
        return;
    }
    if (numericAddress(o.spec.host, port, &o.address)) {
        openSocket(o);
        return;
    }
    o.resolving = true;
    resolveLater(generation * 16 + o.slot, o.spec.host, port, wake);
}

void takeLookups(Clock::time_point now) {
    Resolved r;
    while (takeResolved(&r)) {
        if (r.token / 16 != generation) continue;
        Output& o = outputs[static_cast<size_t>(r.token % 16 - 1)];
        if (!isUdp(o)) continue;
        o.resolving = false;
        if (!r.ok) {
            setOutputState(generation, o.slot, o.name, fillIn(extraTextNow(ExtraText::netCannotResolve), o.spec.host),
                           true, fillIn(extraTextNow(ExtraText::netCheckName), r.error));
            o.nextLookup = now + retryEvery;
            continue;
        }
        o.address = r.address;
        openSocket(o);
    }
}

void noteSend(Output& o, int error, Clock::time_point now) {
    if (error == 0) {
        if (o.sendError != 0 && now - o.lastError >= errorClears) {
            o.sendError = 0;
            setOutputState(generation, o.slot, o.name, extraTextNow(ExtraText::netSending), false);
        }
        return;
    }
    o.lastError = now;
    if (o.sendError == error) return;
    o.sendError = error;
    setOutputState(generation, o.slot, o.name, extraTextNow(ExtraText::netUnreachable), true,
                   fillIn(extraTextNow(ExtraText::netStillTrying), sendErrorText(error, portOf(o.spec))));
}

int sendPacket(Output& o, size_t length, uint16_t universe) {
    if (!o.multicast) return sendUdp(o.fd, packet.data(), length);
    Address group;
    numericAddress(e131MulticastAddress(universe), portOf(o.spec), &group);
    return sendUdp(o.fd, packet.data(), length, &group);
}

// Sends one set (or, for sACN, its stream-terminated copy).
void sendSet(Output& o, const Levels& levels, Clock::time_point now, bool terminated = false) {
    o.last = levels;
    o.haveLast = true;
    o.lastSent = now;
    if (o.spec.kind == OutputKind::ola) {
        olaPost(o.slot, levels);
        return;
    }
    if (o.fd < 0) return;
    int error = 0;
    if (o.spec.kind == OutputKind::ddp) {
        const int bytes = 3 * o.spec.pixels;
        frame.resize(static_cast<size_t>(bytes));
        pixelColours(levels, o.spec.pixels, o.spec.mirror, frame.data());
        const int packets = ddpPacketCount(bytes);
        for (int i = 0; i < packets; ++i) {
            o.ddpSequence = ddpNextSequence(o.ddpSequence);
            const size_t n = ddpPacket(frame.data(), bytes, i, o.ddpSequence, packet.data());
            if (const int e = sendPacket(o, n, 0)) error = e;
        }
    } else {
        const int universes = universeCount(o.spec);
        o.sequence.resize(static_cast<size_t>(universes));
        for (int u = 0; u < universes; ++u) {
            const int count = universeSlots(o.spec, levels, u, slots.data());
            const auto universe = static_cast<uint16_t>(o.spec.universe + u);
            uint8_t& seq = o.sequence[static_cast<size_t>(u)];
            size_t n;
            if (o.spec.kind == OutputKind::sacn) {
                n = e131Packet(cid, sourceName, e131DefaultPriority, seq++, terminated ? e131OptionTerminated : 0,
                               universe, slots.data(), count, packet.data());
            } else {
                seq = artNextSequence(seq);
                n = artDmxPacket(seq, universe, slots.data(), count, packet.data());
            }
            if (const int e = sendPacket(o, n, universe)) error = e;
        }
    }
    noteSend(o, error, now);
}

// Sends a set of the show unless the output has just sent the very same
// levels: receivers keep what they got, and the keep-alive repeats it.
void sendNew(Output& o, const Levels& levels, Clock::time_point now) {
    if (!o.haveLast || levels != o.last) sendSet(o, levels, now);
}

// ---- the outputs in use -----------------------------------------------------
int versionSeen = -1;
std::array<std::string, 8>& linesInUse = *new std::array<std::string, 8>;

void ensureCid() {
    Cid kept{};
    if (parseCid(sacnSourceId.get(), &kept)) {
        cid = kept;
        return;
    }
    static bool made = false;
    if (!made) {
        cid = newCid();
        made = true;
    }
    sacnSourceId.set(cidText(cid));   // kept with the settings from now on
}

void applyOutputs() {
    const int version = networkOutputsVersion.load();
    if (version == versionSeen) return;
    versionSeen = version;
    std::string lines[8];
    for (int i = 0; i < 8; ++i) lines[i] = networkOutputLines[static_cast<size_t>(i)].get();
    bool same = true;
    for (int i = 0; i < 8; ++i) same = same && lines[i] == linesInUse[i];
    if (same && generation != 0) {
        bool needCid = false;
        for (const auto& o : outputs) needCid = needCid || (o.used && o.spec.kind == OutputKind::sacn);
        if (needCid) ensureCid();
        return;
    }
    for (int i = 0; i < 8; ++i) linesInUse[i] = lines[i];
    generation = beginStatus(lines);
    OutputSpec specs[8];
    bool used[8] = {};
    int inUse = 0;
    bool needCid = false;
    for (int i = 0; i < 8; ++i) {
        Output& o = outputs[static_cast<size_t>(i)];
        closeOutput(o);
        o = Output{};
        o.slot = i + 1;
        if (lines[i].empty()) continue;
        std::string error;
        if (!parseOutputLine(lines[i], &o.spec, &error)) {
            badOutputLine(generation, o.slot, error);
            continue;
        }
        o.name = outputName(o.spec);
        if (!o.spec.enabled) {
            setOutputState(generation, o.slot, o.name, extraTextNow(ExtraText::netOff), false);
            continue;
        }
        o.used = true;
        specs[i] = o.spec;
        used[i] = true;
        ++inUse;
        needCid = needCid || o.spec.kind == OutputKind::sacn;
    }
    if (needCid) ensureCid();
    olaConfigure(generation, specs, used);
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
bool finished = false;

void finish(const Levels& dark, Clock::time_point now) {
    for (auto& o : outputs) {
        if (!o.used) continue;
        o.count = 0;   // what the delay still held is past: the show is over
        sendSet(o, dark, now);
        if (o.spec.kind == OutputKind::sacn)
            for (int i = 0; i < 3; ++i) sendSet(o, dark, now, true);
    }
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
            finish(got[i].levels, Clock::now());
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
        if (isUdp(o)) {
            findWay(o, now);
            if (o.fd < 0 && !o.resolving && o.nextLookup < next) next = o.nextLookup;
        }
        if (identify == o.slot) {
            o.count = 0;
            // All off darkens the identify pattern too.
            const Levels l = allChannelsOff.load() == 1 ? Levels{} : identifyLevels(now);
            if (!o.haveLast || l != o.last || now - o.lastSent >= keepAlive) sendSet(o, l, now);
            const auto nextStep = identifyFrom + identifyStep * ((now - identifyFrom) / identifyStep + 1);
            if (nextStep < next) next = nextStep;
            continue;
        }
        while (o.count > 0 && o.queue[static_cast<size_t>(o.head)].due <= now) {
            sendNew(o, o.queue[static_cast<size_t>(o.head)].levels, now);
            o.head = (o.head + 1) % queueSize;
            --o.count;
        }
        if (o.count > 0 && o.queue[static_cast<size_t>(o.head)].due < next) next = o.queue[static_cast<size_t>(o.head)].due;
        if (o.haveLast) {
            if (now - o.lastSent >= keepAlive) sendSet(o, o.last, now);
            if (o.lastSent + keepAlive < next) next = o.lastSent + keepAlive;
        }
    }
    return next;
}

void sender() {
    nameThisThread("lv-net-send");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    {
        std::lock_guard<std::mutex> g(stateLock);
        sourceName = std::string("Lumivexor on ") + host;
        frame.reserve(3 * maxPixels);
    }
    for (;;) {
        const int seen = wakeCount.load();
        std::unique_lock<std::mutex> own(stateLock);
        applyOutputs();
        const auto now = Clock::now();
        takeLookups(now);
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
            if (o.used) sendNew(o, set.levels, now);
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

void identifyOutput(int slot) {
    identifySlot.store(slot >= 1 && slot <= 8 ? slot : 0);
    wake();
}

}  // namespace lv::net
