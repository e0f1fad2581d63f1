#include "network/ola_worker.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "app/extra_texts.h"
#include "app/state.h"
#include "app/wake.h"
#include "network/ola_link.h"
#include "network/status.h"

namespace lv::net {

namespace {

struct Slot {
    bool used = false;
    OutputSpec spec;
    Levels levels{};
    bool haveLevels = false;
    bool fresh = false;
};

std::mutex mailLock;
// Never destroyed: the worker outlives static destruction at exit.
Slot* const mail = new Slot[8];
int mailGeneration = 0;
bool configChanged = false;
std::atomic<int> wakeCount{0};
bool started = false;

void wake() {
    wakeCount.fetch_add(1);
    wakeSleepers(wakeCount);
}

void worker() {
    nameThisThread("lv-net-ola");
    using Clock = std::chrono::steady_clock;
    const OlaBackend& ola = olaBackend();
    bool connected = false;
    Clock::time_point nextTry{};
    Slot mine[8];
    int generation = 0;
    uint8_t slots[512];
    for (;;) {
        const int seen = wakeCount.load();
        bool resendAll = false;
        {
            std::lock_guard<std::mutex> g(mailLock);
            if (configChanged) {
                configChanged = false;
                generation = mailGeneration;
                resendAll = true;
                for (int i = 0; i < 8; ++i) mine[i] = Slot{};
            }
            for (int i = 0; i < 8; ++i) {
                mine[i].used = mail[i].used;
                mine[i].spec = mail[i].spec;
                if (mail[i].fresh) {
                    mine[i].levels = mail[i].levels;
                    mine[i].haveLevels = true;
                    mine[i].fresh = true;
                    mail[i].fresh = false;
                }
            }
        }
        bool any = false;
        for (const auto& s : mine) any = any || s.used;
        if (!any) {
            if (connected) ola.disconnect();
            connected = false;
            sleepWhileEquals(wakeCount, seen, 60000);
            continue;
        }
        if (!connected && Clock::now() >= nextTry) {
            std::string why;
            connected = ola.connect(&why);
            nextTry = Clock::now() + std::chrono::seconds(2);
            for (int i = 0; i < 8; ++i)
                if (mine[i].used) {
                    if (connected)
                        setOutputState(generation, i + 1, outputName(mine[i].spec), extraTextNow(ExtraText::netSending),
                                       false);
                    else
                        setOutputState(generation, i + 1, outputName(mine[i].spec),
                                       extraTextNow(ExtraText::netOladNotRunning), true,
                                       fillIn(extraTextNow(ExtraText::netRetry),
                                              why == olaStartHint ? extraTextNow(ExtraText::netOlaStart) : why));
                }
            resendAll = resendAll || connected;
        }
        if (connected) {
            for (int i = 0; i < 8 && connected; ++i) {
                Slot& s = mine[i];
                if (!s.used || !s.haveLevels || !(s.fresh || resendAll)) continue;
                s.fresh = false;
                for (int u = 0; u < universeCount(s.spec) && connected; ++u) {
                    const int count = universeSlots(s.spec, s.levels, u, slots);
                    if (!ola.send(static_cast<unsigned>(s.spec.universe + u), slots, count)) {
                        connected = false;
                        nextTry = Clock::now() + std::chrono::seconds(2);
                        for (int j = 0; j < 8; ++j)
                            if (mine[j].used)
                                setOutputState(generation, j + 1, outputName(mine[j].spec),
                                               extraTextNow(ExtraText::netOladNotRunning), true,
                                               fillIn(extraTextNow(ExtraText::netRetry),
                                                      extraTextNow(ExtraText::netOlaStart)));
                    }
                }
            }
        }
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

void olaConfigure(int generation, const OutputSpec (&specs)[8], const bool (&used)[8]) {
    {
        std::lock_guard<std::mutex> g(mailLock);
        bool any = false;
        for (int i = 0; i < 8; ++i) {
            mail[i] = Slot{};
            mail[i].used = used[i] && specs[i].kind == OutputKind::ola;
            mail[i].spec = specs[i];
            any = any || mail[i].used;
        }
        mailGeneration = generation;
        configChanged = true;
        if (any) startOnce();
    }
    wake();
}

void olaPost(int slot, const Levels& levels) {
    if (slot < 1 || slot > 8) return;
    {
        std::lock_guard<std::mutex> g(mailLock);
        mail[slot - 1].levels = levels;
        mail[slot - 1].fresh = true;
    }
    wake();
}

}  // namespace lv::net
