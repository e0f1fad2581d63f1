#include "network/status.h"

#include <array>
#include <mutex>

#include "app/extra_texts.h"
#include "app/hooks.h"
#include "app/state.h"

namespace lv::net {

namespace {

std::mutex statusLock;
int generationNow = 0;
// Never destroyed: the sender may report while the process exits.
std::array<OutputStatus, 8>& table = *new std::array<OutputStatus, 8>;
// Which outputs send now; the count is published for the status notice.
std::array<bool, 8> sending{};

// Caller holds statusLock.
void publishSending() {
    int n = 0;
    for (bool s : sending) n += s ? 1 : 0;
    networkOutputsSending.store(n);
}

void tell(const std::string& text, bool trouble) {
    if (auto f = hooks.outputStateChanged)
        f(text, trouble ? 1 : 0);
    else
        notify(text, trouble ? 0xFF8C00 : 0x00C850);
}

}  // namespace

int beginStatus(const std::string (&lines)[8]) {
    std::lock_guard<std::mutex> g(statusLock);
    ++generationNow;
    for (int i = 0; i < 8; ++i) {
        table[i] = OutputStatus{};
        table[i].slot = i + 1;
        table[i].line = lines[i];
        sending[i] = false;
    }
    publishSending();
    return generationNow;
}

void setOutputState(int generation, int slot, const std::string& name, const std::string& state, bool trouble,
                    const std::string& detail) {
    std::string text;
    {
        std::lock_guard<std::mutex> g(statusLock);
        if (generation != generationNow || slot < 1 || slot > 8) return;
        OutputStatus& s = table[slot - 1];
        if (s.state == state) return;
        const bool wasTrouble = s.trouble;
        s.state = state;
        s.trouble = trouble;
        sending[slot - 1] = !trouble && state == extraTextNow(ExtraText::netSending);
        publishSending();
        text = "Output" + std::to_string(slot) + " (" + name + "): ";
        text += !trouble && wasTrouble && state == extraTextNow(ExtraText::netSending)
                    ? extraTextNow(ExtraText::netSendingAgain)
                    : state;
        if (!detail.empty()) text += ": " + detail;
    }
    tell(text, trouble);
}

void badOutputLine(int generation, int slot, const std::string& error) {
    {
        std::lock_guard<std::mutex> g(statusLock);
        if (generation != generationNow || slot < 1 || slot > 8) return;
        table[slot - 1].state = fillIn(extraTextNow(ExtraText::netNotUnderstood), error);
        table[slot - 1].trouble = true;
        sending[slot - 1] = false;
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
