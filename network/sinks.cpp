/*
 * Sends network output from the sender thread: each destination (a sink, keyed by kind, host, port
 * and universe) owns one UDP socket, one data buffer and one sequence, and is shared by every
 * output line that sends there. configure rebuilds the outputs and sinks from the eight lines,
 * reusing sinks with the same key so their socket, sequence and data carry on. take marks the
 * sinks of an output whose levels changed, and flush repaints and sends them. tend runs name
 * look-ups, sACN repeats, keep-alives, OLA re-posts and discovery, and returns when it wants to be
 * called again. Nothing here locks: the callers in sender.cpp call in while holding stateLock.
 */
#include "network/sinks.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/extra_texts.h"
#include "network/ola_worker.h"
#include "network/status.h"

namespace lv::net::sending {

// The sender thread's own (never destroyed: it outlives static destruction
// at exit).
std::array<Output, 8>& outputs = *new std::array<Output, 8>;
// Output::sinks holds positions in this vector, so its order matters; configure rebuilds both
// together.
std::vector<Sink>& sinks = *new std::vector<Sink>;
Cid cid{};
std::string& sourceName = *new std::string;

namespace {

// Ids only grow, so a look-up result for a sink that configure has dropped matches no sink and is
// ignored in takeLookups.
int lastSinkId = 0;
// Starts at the clock's epoch, so the first tend with an sACN socket open sends discovery at once.
Clock::time_point nextDiscovery{};
// Sized for the larger of the two: DDP takes 10 + 1440 = 1450 bytes, discovery 120 + 2·512 = 1144;
// sACN (638) and Art-Net (530) fit too.
std::array<uint8_t, std::max(ddpMaxPacket, e131DiscoveryMaxPacket)> packet;
std::array<uint8_t, 512> slots;
std::vector<uint8_t>& frame = *new std::vector<uint8_t>;   // a strip's pixels

// OLA outputs have no sinks: their levels go to the OLA worker through olaPost.
bool udp(const Output& o) { return o.used && o.spec.kind != OutputKind::ola; }

// The sink's state, told for each output that sends there.
void setState(Sink& s, OutputState code, bool trouble, const std::string& arg = {}, const std::string& detail = {}) {
    // The state is kept on the sink so configure can tell it again to outputs that join later.
    s.state = code;
    s.trouble = trouble;
    s.arg = arg;
    s.detail = detail;
    for (const auto& [index, u] : s.members) {
        const Output& o = outputs[static_cast<size_t>(index)];
        setOutputState(o.slot, o.line, o.name, code, trouble, arg, detail);
    }
}

void openSocket(Sink& s, Clock::time_point now) {
    std::string why;
    // Multicast sinks later pass their group address on every send (see sendPacket), unicast ones
    // none.
    s.fd = openUdp(s.address, !s.multicast, &why);
    if (s.fd < 0) {
        setState(s, OutputState::unreachable, true, {}, fillIn(extraTextNow(ExtraText::netRetry), why));
        // Without a socket, findWay tries again once nextLookup has passed.
        s.nextLookup = now + retryEvery;
    } else {
        s.sendError = 0;
        setState(s, OutputState::sending, false);
    }
}

void closeSink(Sink& s) {
    if (s.fd >= 0) close(s.fd);
    s.fd = -1;
}

// Numeric addresses open at once; names go to a look-up of their own, first
// and then every 30 s (and soon after a send error) to notice a move.
void findWay(Sink& s, Clock::time_point now, void (*wake)()) {
    // At most one look-up is in flight for a sink.
    if (s.resolving || now < s.nextLookup) return;
    if (!s.named) {
        // A numeric address, once its socket is open, is never looked at again.
        if (s.fd >= 0) return;
        if (s.host.empty()) {   // sACN multicast, one group per universe
            s.multicast = true;
            // For example, universe 1 gives the group 239.255.0.1.
            numericAddress(e131MulticastAddress(static_cast<uint16_t>(s.universe)), s.port, &s.address);
        } else {
            numericAddress(s.host, s.port, &s.address);
        }
        openSocket(s, now);
        return;
    }
    s.resolving = true;
    // The answer comes back through takeResolved in takeLookups; wake rouses the sender thread for
    // it.
    resolveLater(s.id, s.host, s.port, wake);
}

void takeLookups(Clock::time_point now) {
    Resolved r;
    while (takeResolved(&r)) {
        auto it = std::find_if(sinks.begin(), sinks.end(), [&](const Sink& s) { return s.id == r.token; });
        // The sink went away in a reconfigure while its look-up ran: the answer is dropped.
        if (it == sinks.end()) continue;
        Sink& s = *it;
        s.resolving = false;
        if (!r.ok) {
            s.nextLookup = now + retryEvery;
            if (s.fd < 0)   // with an address already, it goes on there meanwhile
                setState(s, OutputState::cannotResolve, true, s.host,
                         fillIn(extraTextNow(ExtraText::netCheckName), r.error));
            continue;
        }
        s.nextLookup = now + lookAgainEvery;
        // Same address as now: the socket stays and nothing is reported.
        if (s.fd >= 0 && sameAddress(s.address, r.address)) continue;
        // Only a sink that already had a socket has moved; a first answer is not told as a move.
        const bool moved = s.fd >= 0;
        closeSink(s);
        s.address = r.address;
        openSocket(s, now);
        if (moved)
            for (const auto& [index, u] : s.members) {
                const Output& o = outputs[static_cast<size_t>(index)];
                tellAboutOutput(o.slot, o.line, o.name, fillIn(extraTextNow(ExtraText::netNowAt), addressText(r.address)));
            }
    }
}

void noteSend(Sink& s, int error, Clock::time_point now) {
    if (error == 0) {
        // The state returns to sending only after errorClears has passed since the last error, so
        // alternating failures do not flicker.
        if (s.sendError != 0 && now - s.lastError >= errorClears) {
            s.sendError = 0;
            setState(s, OutputState::sending, false);
        }
        return;
    }
    s.lastError = now;
    // A name may have moved: look it up again now (at most every 2 s).
    if (s.named && !s.resolving && now - s.lastErrorLookup >= retryEvery) {
        s.lastErrorLookup = now;
        s.nextLookup = now;
    }
    // The same error again is not reported again.
    if (s.sendError == error) return;
    s.sendError = error;
    setState(s, OutputState::unreachable, true, {},
             fillIn(extraTextNow(ExtraText::netStillTrying), sendErrorText(error, s.port)));
}

int sendPacket(Sink& s, size_t length) {
    return sendUdp(s.fd, packet.data(), length, s.multicast ? &s.address : nullptr);
}

// Sends the sink's data once (sACN: marked stream-terminated when asked).
void send(Sink& s, Clock::time_point now, bool terminated = false) {
    // Set even without a socket, so tend's keep-alive and repeat timing still advance.
    s.lastSent = now;
    s.sentOnce = true;
    if (s.fd < 0) return;
    int error = 0;
    const int bytes = static_cast<int>(s.data.size());
    if (s.kind == OutputKind::ddp) {
        // Each packet takes its own sequence; for 600 pixels (1800 bytes) that is two packets,
        // 1440 and 360 bytes, and the last error seen is kept.
        const int packets = ddpPacketCount(bytes);
        for (int i = 0; i < packets; ++i) {
            s.sequence = ddpNextSequence(s.sequence);
            const size_t n = ddpPacket(s.data.data(), bytes, i, s.sequence, packet.data());
            if (const int e = sendPacket(s, n)) error = e;
        }
    } else {
        const auto universe = static_cast<uint16_t>(s.universe);
        size_t n;
        if (s.kind == OutputKind::sacn) {
            // sACN sends the sequence as it stands and then increments it; DDP and Art-Net step
            // first, through their own functions.
            n = e131Packet(cid, sourceName, e131DefaultPriority, s.sequence++, terminated ? e131OptionTerminated : 0,
                           universe, s.data.data(), bytes, packet.data());
        } else {
            s.sequence = artNextSequence(s.sequence);
            // The sink's universe is passed as the Art-Net port address.
            n = artDmxPacket(s.sequence, universe, s.data.data(), bytes, packet.data());
        }
        error = sendPacket(s, n);
    }
    noteSend(s, error, now);
}

// The sink's data laid anew from its outputs, in line order.
void repaint(Sink& s) {
    // Cleared first so slots no member covers, such as those of a removed line, go out as zero.
    std::fill(s.data.begin(), s.data.end(), 0);
    // Members go in line order, so a later line overwrites an earlier one where their ranges meet;
    // notesOf reports that.
    for (const auto& [index, u] : s.members) {
        const Output& o = outputs[static_cast<size_t>(index)];
        if (!o.haveCurrent) continue;
        const SlotRange r = slotRange(o.spec, u);
        const uint8_t* from;
        if (o.spec.kind == OutputKind::ddp) {
            frame.resize(static_cast<size_t>(3 * o.spec.pixels));
            pixelColours(o.current, o.spec.pixels, o.spec.mirror, frame.data());
            from = frame.data();
        } else {
            // The whole universe is filled, but only this member's range is copied, at the same
            // offsets.
            universeSlots(o.spec, o.current, u, slots.data());
            from = slots.data();
        }
        // Clipped to the buffer, which configure has already sized to the largest range.
        const int end = std::min(r.end, static_cast<int>(s.data.size()));
        if (end > r.first) std::memcpy(s.data.data() + r.first, from + r.first, static_cast<size_t>(end - r.first));
    }
}

// Dark, and for sACN the end of the stream; then closed.
void goDark(Sink& s, Clock::time_point now) {
    // A sink never sent to, or without a socket, has nothing to darken.
    if (!s.sentOnce || s.fd < 0) return;
    std::fill(s.data.begin(), s.data.end(), 0);
    send(s, now);
    if (s.kind == OutputKind::sacn)
        for (int i = 0; i < 3; ++i) send(s, now, true);
}

void sendDiscovery(Clock::time_point now) {
    std::vector<uint16_t> list;
    for (const auto& s : sinks)
        if (s.kind == OutputKind::sacn) list.push_back(static_cast<uint16_t>(s.universe));
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    // At least one page, so an empty list still sends one; 600 universes give two pages, of 512
    // and 88.
    const int pages = std::max<int>(1, static_cast<int>((list.size() + e131DiscoveryMaxUniverses - 1) / e131DiscoveryMaxUniverses));
    // To the discovery group, and to each receiver sent to directly (which
    // hears no multicast).
    Address group;
    numericAddress(e131MulticastAddress(e131DiscoveryUniverse), sacnPort, &group);
    std::vector<const Sink*> to;
    const Sink* multicastFrom = nullptr;
    for (const auto& s : sinks) {
        if (s.kind != OutputKind::sacn || s.fd < 0) continue;
        if (s.multicast) {
            // The first multicast socket found sends every group packet.
            multicastFrom = multicastFrom ? multicastFrom : &s;
            continue;
        }
        bool known = false;
        // Unicast receivers are listed once per address, whatever universes they take.
        for (const Sink* t : to) known = known || sameAddress(t->address, s.address);
        if (!known) to.push_back(&s);
    }
    for (int page = 0; page < pages; ++page) {
        const int first = page * e131DiscoveryMaxUniverses;
        const int count = std::min<int>(e131DiscoveryMaxUniverses, static_cast<int>(list.size()) - first);
        const size_t n = e131DiscoveryPacket(cid, sourceName, static_cast<uint8_t>(page), static_cast<uint8_t>(pages - 1),
                                             list.data() + first, count, packet.data());
        for (const Sink* t : to) sendUdp(t->fd, packet.data(), n);
        if (multicastFrom) sendUdp(multicastFrom->fd, packet.data(), n, &group);
    }
    nextDiscovery = now + Ms(e131DiscoveryIntervalMs);
}

std::vector<OutputNote> notesOf(int index) {
    std::vector<OutputNote> notes;
    const Output& o = outputs[static_cast<size_t>(index)];
    // Fewer than 18 runs shown: the note gives the pixels, the runs and the runs wanted (36 when
    // mirrored).
    if (const int runs = runsShown(o.spec); runs < 18)
        notes.push_back(OutputNote{OutputNote::shortStrip, o.spec.pixels, runs, o.spec.mirror ? 36 : 18});
    // Slots a later line lays over this one's.
    for (const int si : o.sinks) {
        const Sink& s = sinks[static_cast<size_t>(si)];
        int mine = -1;
        // mine is the universe this output feeds into this sink.
        for (const auto& [i, u] : s.members)
            if (i == index) mine = u;
        const SlotRange a = slotRange(o.spec, mine);
        for (const auto& [i, u] : s.members) {
            // Only later lines, which overwrite this one in repaint; each overlap is noted on the
            // earlier line, naming the later line by its slot (i + 1).
            if (i <= index) continue;
            const SlotRange b = slotRange(outputs[static_cast<size_t>(i)].spec, u);
            const int first = std::max(a.first, b.first), end = std::min(a.end, b.end);
            if (first >= end) continue;
            // DDP counts pixels, DMX slots (both from 1).
            const bool ddp = o.spec.kind == OutputKind::ddp;
            // For DDP byte range 30..60 this gives pixels 11 to 20; for slots 0..10 it gives slots
            // 1 to 10.
            notes.push_back(OutputNote{OutputNote::overlap, ddp ? first / 3 + 1 : first + 1,
                                       ddp ? (end - 1) / 3 + 1 : end, i + 1});
        }
    }
    return notes;
}

}  // namespace

void configure(const std::string (&lines)[8], Clock::time_point now) {
    configureStatus(lines);
    OutputSpec specs[8];
    bool used[8] = {};
    std::string olaLines[8];
    bool unchanged[8] = {};
    for (int i = 0; i < 8; ++i) {
        Output& o = outputs[static_cast<size_t>(i)];
        // The same slot and line text counts as unchanged.
        if (o.slot == i + 1 && o.line == lines[i]) {   // unchanged: keeps its queue and state
            unchanged[i] = true;
            specs[i] = o.spec;
            used[i] = o.used;
            olaLines[i] = o.line;
            continue;
        }
        // A changed line starts from a fresh Output, losing its queue and current levels.
        o = Output{};
        o.slot = i + 1;
        o.line = lines[i];
        olaLines[i] = lines[i];
        if (lines[i].empty()) continue;
        std::string error;
        if (!parseOutputLine(lines[i], &o.spec, &error)) {
            badOutputLine(o.slot, o.line, error);
            continue;
        }
        o.name = outputName(o.spec);
        if (!o.spec.enabled) {
            setOutputState(o.slot, o.line, o.name, OutputState::off, false);
            continue;
        }
        o.used = true;
        specs[i] = o.spec;
        used[i] = true;
    }

    // The destinations now: kept ones keep their way, sequence and data.
    std::vector<Sink> old;
    // The old sinks are set aside; those whose key is still wanted are moved back.
    old.swap(sinks);
    std::vector<bool> kept(old.size(), false);
    for (int i = 0; i < 8; ++i) {
        Output& o = outputs[static_cast<size_t>(i)];
        o.sinks.clear();
        if (!udp(o)) continue;
        const int universes = o.spec.kind == OutputKind::ddp ? 1 : universeCount(o.spec);
        for (int u = 0; u < universes; ++u) {
            Sink key;
            key.kind = o.spec.kind;
            key.host = o.spec.host;
            key.port = portOf(o.spec);
            // sACN and Art-Net take universeCount consecutive universes, one sink each; DDP takes
            // one sink, at universe 0.
            key.universe = o.spec.kind == OutputKind::ddp ? 0 : o.spec.universe + u;
            // A sink already built in this pass with the same key is shared by this line.
            auto at = std::find_if(sinks.begin(), sinks.end(), [&](const Sink& s) { return s.sameKey(key); });
            if (at == sinks.end()) {
                size_t k = 0;
                while (k < old.size() && (kept[k] || !old[k].sameKey(key))) ++k;
                if (k < old.size()) {
                    kept[k] = true;
                    // The reused sink keeps its socket, id, sequence and data; before holds its
                    // old members for the comparison below.
                    key = std::move(old[k]);
                    key.before = std::move(key.members);
                    key.members.clear();
                } else {
                    Address numeric;
                    // Named when the host is given and not numeric; an empty host means sACN
                    // multicast.
                    key.named = !key.host.empty() && !numericAddress(key.host, key.port, &numeric);
                    key.id = ++lastSinkId;
                    // Due at once, so the next tend opens or looks it up.
                    key.nextLookup = now;
                }
                sinks.push_back(std::move(key));
                at = sinks.end() - 1;
            }
            at->members.emplace_back(i, u);
            o.sinks.push_back(static_cast<int>(at - sinks.begin()));
        }
    }
    for (size_t k = 0; k < old.size(); ++k)
        if (!kept[k]) {
            // Old sinks no line uses go dark and are closed.
            goDark(old[k], now);
            closeSink(old[k]);
        }
    // Only the sinks whose outputs changed send anew (a line gone leaves its
    // slots dark); outputs new to a working sink take its state.
    for (auto& s : sinks) {
        int bytes = 0;
        bool changed = s.members != s.before;
        for (const auto& [i, u] : s.members) {
            bytes = std::max(bytes, slotRange(outputs[static_cast<size_t>(i)].spec, u).end);
            changed = changed || !unchanged[i];
        }
        s.before.clear();
        // Never shorter: slots an output left go on as dark ones.
        s.data.resize(std::max(s.data.size(), static_cast<size_t>(bytes)));
        // Only a sink that has already sent is resent now; a new one waits for its first take.
        if (changed) s.dirty = s.dirty || s.sentOnce;
        if (s.state != OutputState::none) setState(s, s.state, s.trouble, s.arg, s.detail);
    }
    for (int i = 0; i < 8; ++i) {
        const Output& o = outputs[static_cast<size_t>(i)];
        if (o.used) setOutputNotes(o.slot, o.line, o.name, notesOf(i));
    }
    olaConfigure(specs, used, olaLines);
    // Brought forward so new universes are announced at the next tend.
    if (std::any_of(sinks.begin(), sinks.end(), [](const Sink& s) { return s.kind == OutputKind::sacn; }))
        nextDiscovery = std::min(nextDiscovery, now);
}

void take(Output& o, const Levels& levels, Clock::time_point now) {
    // Unchanged levels only ask for a repeat; flush sends one while repeatsLeft lasts.
    if (o.haveCurrent && levels == o.current) {   // unchanged: sACN still sends it three times in all
        for (const int s : o.sinks) sinks[static_cast<size_t>(s)].repeatDue = true;
        return;
    }
    o.current = levels;
    o.haveCurrent = true;
    if (o.spec.kind == OutputKind::ola) {
        olaPost(o.slot, levels);
        o.lastPosted = now;
        return;
    }
    for (const int s : o.sinks) sinks[static_cast<size_t>(s)].dirty = true;
}

void flush(Clock::time_point now) {
    for (auto& s : sinks) {
        // repeatDue is read and cleared on every flush, so an unanswered request does not carry
        // over.
        const bool repeat = s.repeatDue && s.repeatsLeft > 0;
        s.repeatDue = false;
        if (s.dirty) {
            s.dirty = false;
            repaint(s);
            send(s, now);
            // After a new set sACN sends sacnSends - 1 further copies; DDP and Art-Net none.
            s.repeatsLeft = s.kind == OutputKind::sacn ? sacnSends - 1 : 0;
        } else if (repeat) {
            send(s, now);
            --s.repeatsLeft;
        }
    }
}

Clock::time_point tend(Clock::time_point now, void (*wake)()) {
    takeLookups(now);
    Clock::time_point next = now + keepAlive;
    bool sacnSending = false;
    for (auto& s : sinks) {
        findWay(s, now, wake);
        // A look-up time counts only when it will do something: a sink without a socket, or a
        // named one.
        if (!s.resolving && (s.fd < 0 || s.named) && s.nextLookup > now) next = std::min(next, s.nextLookup);
        sacnSending = sacnSending || (s.kind == OutputKind::sacn && s.fd >= 0);
        if (!s.sentOnce) continue;
        // Repeats are spaced at least repeatQuiet apart; after them only keep-alives go.
        if (s.repeatsLeft > 0 && now - s.lastSent >= repeatQuiet) {
            send(s, now);
            --s.repeatsLeft;
        } else if (now - s.lastSent >= keepAlive) {
            send(s, now);
        }
        next = std::min(next, s.lastSent + (s.repeatsLeft > 0 ? Clock::duration(repeatQuiet) : Clock::duration(keepAlive)));
    }
    for (auto& o : outputs)
        if (o.used && o.spec.kind == OutputKind::ola && o.haveCurrent) {
            if (now - o.lastPosted >= keepAlive) {
                olaPost(o.slot, o.current);
                o.lastPosted = now;
            }
            next = std::min(next, o.lastPosted + keepAlive);
        }
    if (sacnSending) {
        if (now >= nextDiscovery) sendDiscovery(now);
        next = std::min(next, nextDiscovery);
    }
    return next;
}

void darkAll(Clock::time_point now) {
    const Levels dark{};
    for (auto& o : outputs)
        if (o.used && o.spec.kind == OutputKind::ola) olaPost(o.slot, dark);
    for (auto& s : sinks) {
        // Forced so goDark sends to sinks never sent to yet; a sink without a socket is still
        // skipped.
        s.sentOnce = true;   // dark even where nothing was sent yet
        goDark(s, now);
    }
}

}  // namespace lv::net::sending
