/*
 * Keeps one status per output slot (1..8) in a table under statusLock. The senders report into it
 * and the interfaces read a snapshot of it. Each report names the slot and the line it was made
 * for, and it is dropped when that slot now holds another line, so a late report from an old
 * configuration changes nothing. Changes are stored under the lock and said to the user after the
 * lock is released.
 */
#include "network/status.h"

#include <array>
#include <mutex>

#include "app/extra_texts.h"
#include "app/hooks.h"
#include "app/state.h"

namespace lv::net {

namespace {

std::mutex statusLock;
// Never destroyed: the sender may report while the process exits.
std::array<OutputStatus, 8>& table = *new std::array<OutputStatus, 8>;
// How many outputs send now, for the status notice. Caller holds statusLock.
void publishSending() {
    int n = 0;
    // A slot in trouble is not counted even when its code is sending: three sending slots, one of
    // them in trouble, give 2.
    for (const OutputStatus& s : table) n += s.code == OutputState::sending && !s.trouble ? 1 : 0;
    networkOutputsSending.store(n);
}

// Callers run this after releasing statusLock, so a hook that reads the status back cannot
// deadlock on the non-recursive mutex.
void tell(const std::string& text, bool trouble) {
    if (auto f = hooks.outputStateChanged)
        f(text, trouble ? 1 : 0);
    else
        notify(text, trouble ? 0xFF8C00 : 0x00C850);
}

std::string prefix(int slot, const std::string& name) { return "Output" + std::to_string(slot) + " (" + name + "): "; }

// Two notes are the same when the kind and all three numbers match; only notes not already stored
// are said.
bool sameNote(const OutputNote& x, const OutputNote& y) {
    return x.kind == y.kind && x.a == y.a && x.b == y.b && x.c == y.c;
}

}  // namespace

std::string stateWords(OutputState code, const std::string& arg) {
    switch (code) {
    case OutputState::none: return {};
    case OutputState::sending: return extraTextNow(ExtraText::netSending);
    case OutputState::off: return extraTextNow(ExtraText::netOff);
    case OutputState::cannotResolve: return fillIn(extraTextNow(ExtraText::netCannotResolve), arg);
    case OutputState::unreachable: return extraTextNow(ExtraText::netUnreachable);
    case OutputState::oladNotRunning: return extraTextNow(ExtraText::netOladNotRunning);
    case OutputState::notUnderstood: return fillIn(extraTextNow(ExtraText::netNotUnderstood), arg);
    }
    return {};
}

std::string noteWords(const OutputNote& n) {
    if (n.kind == OutputNote::overlap) {
        // For example, a=3, b=5, c=2 gives "3–5" overlapping Output2; when a equals b, only one
        // slot number is shown.
        const std::string slots = n.a == n.b ? std::to_string(n.a) : std::to_string(n.a) + "–" + std::to_string(n.b);
        return fillIn(extraTextNow(ExtraText::netOverlap), slots, "Output" + std::to_string(n.c));
    }
    return fillIn(extraTextNow(ExtraText::netShortStrip), std::to_string(n.a), std::to_string(n.b),
                  std::to_string(n.c));
}

void configureStatus(const std::string (&lines)[8]) {
    std::lock_guard<std::mutex> g(statusLock);
    for (int i = 0; i < 8; ++i) {
        // An empty line always resets its slot, so a slot that loses its line also loses its old
        // state and notes.
        if (table[i].line == lines[i] && !lines[i].empty()) continue;
        table[i] = OutputStatus{};
        table[i].slot = i + 1;
        table[i].line = lines[i];
    }
    publishSending();
}

void setOutputState(int slot, const std::string& line, const std::string& name, OutputState code, bool trouble,
                    const std::string& arg, const std::string& detail) {
    std::string text;
    {
        std::lock_guard<std::mutex> g(statusLock);
        if (slot < 1 || slot > 8) return;
        OutputStatus& s = table[slot - 1];
        // A report for a stale line is dropped. So is one that changes neither code nor arg: a
        // change of trouble alone is neither stored nor said.
        if (s.line != line || (s.code == code && s.arg == arg)) return;
        const bool wasTrouble = s.trouble;
        s.code = code;
        s.arg = arg;
        s.state = stateWords(code, arg);
        s.trouble = trouble;
        publishSending();
        text = prefix(slot, name);
        // Coming back to sending from trouble uses the "sending again" text instead of the plain
        // state words.
        text += !trouble && wasTrouble && code == OutputState::sending ? extraTextNow(ExtraText::netSendingAgain)
                                                                         : s.state;
        if (!detail.empty()) text += ": " + detail;
    }
    tell(text, trouble);
}

void setOutputNotes(int slot, const std::string& line, const std::string& name, const std::vector<OutputNote>& notes) {
    std::vector<std::string> said;
    {
        std::lock_guard<std::mutex> g(statusLock);
        if (slot < 1 || slot > 8) return;
        OutputStatus& s = table[slot - 1];
        if (s.line != line) return;
        for (const auto& n : notes) {
            bool known = false;
            for (const auto& old : s.notes) known = known || sameNote(old, n);
            if (!known) said.push_back(prefix(slot, name) + noteWords(n));
        }
        // The stored list is replaced whole, so a note that disappears and later comes back is
        // said again.
        s.notes = notes;
    }
    for (const auto& t : said) tell(t, true);
}

void tellAboutOutput(int slot, const std::string& line, const std::string& name, const std::string& text) {
    {
        std::lock_guard<std::mutex> g(statusLock);
        if (slot < 1 || slot > 8 || table[slot - 1].line != line) return;
    }
    tell(prefix(slot, name) + text, false);
}

void badOutputLine(int slot, const std::string& line, const std::string& error) {
    {
        std::lock_guard<std::mutex> g(statusLock);
        if (slot < 1 || slot > 8) return;
        OutputStatus& s = table[slot - 1];
        // Only the first report for a line is stored and said; repeats while the line stays not
        // understood are dropped.
        if (s.line != line || s.code == OutputState::notUnderstood) return;
        s.code = OutputState::notUnderstood;
        s.arg = error;
        s.state = stateWords(s.code, error);
        s.trouble = true;
        publishSending();
    }
    tell(fillIn(extraTextNow(ExtraText::netLineSkipped), "Output" + std::to_string(slot), error), true);
}

std::vector<OutputStatus> networkOutputStatus() {
    std::lock_guard<std::mutex> g(statusLock);
    std::vector<OutputStatus> out;
    for (const auto& s : table)
        if (!s.line.empty()) out.push_back(s);
    return out;
}

}  // namespace lv::net
