#include "devices/output.h"

#include <cstring>

#include "app/state.h"
#include "devices/detection.h"
#include "devices/encode.h"
#include "devices/output_watch.h"

namespace lv {

std::atomic<LevelSetTap> levelSetTap{nullptr};
std::atomic<LevelSetsDone> levelSetsDone{nullptr};

namespace {

// How late a shutdown or a stop request is noticed at most: producers wake
// the thread for every set, so this only bounds the idle wait.
constexpr int idleWaitMs = 50;

enum class SlotKind { none, level, smd, dip };

// The slots as they stand now: own references, taken under the slot lock.
struct SlotView {
    std::array<HidShared, usbSlots> handle;
    std::array<SlotKind, usbSlots> kind{};
};

void viewSlots(SlotView& v) {
    std::lock_guard<std::mutex> g(slotLock);
    for (int s = 0; s < usbSlots; ++s) {
        v.handle[s] = hidHandles[s];
        // A handle whose device failed waits for detection to replace it.
        if (!v.handle[s] || usbEnabled[s].load() == 0 || hidDeviceFailed(v.handle[s].get())) {
            v.kind[s] = SlotKind::none;
        } else if (hidProducts[s] == onOffProduct) {
            v.kind[s] = usbDipLeds[s].load() != 0 ? SlotKind::dip : SlotKind::smd;
        } else {
            v.kind[s] = SlotKind::level;
        }
    }
}

void releaseSlots(SlotView& v) {
    for (auto& h : v.handle) h.reset();
}

void copyPending(ChannelLevels& to) {
    std::lock_guard<std::mutex> g(levelsLock);
    to = pendingLevels;
}

bool same(const ChannelLevels& a, const ChannelLevels& b) {
    return std::memcmp(a.data(), b.data(), channelCount * sizeof(int32_t)) == 0;
}

// What the serving worker writes: a level set or the shutdown switch-off,
// and how far it got. A worker that takes the job over goes on from there.
struct Job {
    enum Kind { none, levels, off };
    Kind kind = none;
    ChannelLevels snapshot{};
    std::array<int32_t, channelCount> curved{};
    OnOffMasks masks;
    int group = 0;
    int slot = 0;  // the slot being written, or the next one
};
Job job;

enum class Outcome { done, stale, takenOver };

// allChannelsOff as the sets written last saw it: a change shows the newest
// set again, dark or as it is (output thread only).
int allOffShown = 0;

void startLevels() {
    copyPending(job.snapshot);
    // All off darkens every set, whoever made it (the music, the background
    // light, the effects), on every consumer alike.
    allOffShown = allChannelsOff.load();
    ChannelLevels shown = job.snapshot;
    if (allOffShown == 1) shown.fill(0);
    job.masks = onOffMasks(shown.data(), onOffThreshold.load());
    const float e = expansion.load();
    for (int i = 0; i < channelCount; ++i) {
        job.curved[i] = curveLevel(shown[i], e);
        serialLevels[i].store(job.curved[i], std::memory_order_relaxed);
    }
    if (auto tap = levelSetTap.load(std::memory_order_relaxed)) tap(job.curved.data(), false);
    job.kind = Job::levels;
    job.group = 0;
    job.slot = 0;
}

// All channels off on every enabled on/off device.
void startOff() {
    job.kind = Job::off;
    job.masks = OnOffMasks{};
    job.group = 0;
    job.slot = 0;
}

void endJob() {
    job.kind = Job::none;
    outputJobDone();
}

// Writes the job group by group, slot by slot. A level set that turned stale
// (a newer one arrived) is dropped after its current group.
Outcome runJob(int me, SlotView& view, ChannelLevels& check) {
    for (; job.group < channelGroups; ++job.group, job.slot = 0) {
        const int g = job.group;
        if (job.kind == Job::off || appRunning.load() == 1) {
            const uint8_t modeByte = effectsActive.load() == 1 ? effectColour.load() : currentMode.load();
            const auto level = levelReport(modeByte, g, job.curved.data());
            const auto smd = switchReport(job.masks.smd[g], g);
            const auto dip = switchReport(job.masks.dip[g], g);
            viewSlots(view);
            for (; job.slot < usbSlots; ++job.slot) {
                const int s = job.slot;
                const uint8_t* data = nullptr;
                int length = switchReportBytes;
                switch (view.kind[s]) {
                case SlotKind::level:
                    if (job.kind == Job::levels) data = level.data();  // level devices stay as they are at shutdown
                    length = levelReportBytes;
                    break;
                case SlotKind::smd: data = smd.data(); break;
                case SlotKind::dip: data = dip.data(); break;
                case SlotKind::none: break;
                }
                if (data && !outputWrite(me, s, view.handle[s].get(), data, length)) {
                    releaseSlots(view);
                    return Outcome::takenOver;
                }
            }
            releaseSlots(view);
        }
        if (job.kind == Job::levels) {
            copyPending(check);
            if (!same(check, job.snapshot)) {
                endJob();
                return Outcome::stale;
            }
        }
    }
    if (job.kind == Job::off) {
        if (auto tap = levelSetTap.load(std::memory_order_relaxed)) {
            static const std::array<int32_t, channelCount> dark{};
            tap(dark.data(), true);
        }
        int expected = 0;
        appRunning.compare_exchange_strong(expected, 100);
    }
    endJob();
    return Outcome::done;
}

// One round of the serving worker; false when it lost the job to a standby.
bool serve(int me, SlotView& view, ChannelLevels& check) {
    // A job taken over goes on first; if it turned stale, the newer set
    // follows at once.
    if (job.kind != Job::none && runJob(me, view, check) == Outcome::takenOver) return false;
    // All off switched since the last set: the newest set again, so that the
    // lights follow at once even while nobody publishes (noticed within the
    // idle wait).
    if (allChannelsOff.load() != allOffShown) levelsReady.store(1);
    while (levelsReady.exchange(0) == 1) {
        startLevels();
        const Outcome o = runJob(me, view, check);
        if (o == Outcome::takenOver) return false;
        if (o == Outcome::done) break;
    }
    if (auto done = levelSetsDone.load(std::memory_order_relaxed)) done();
    waitForLevels(idleWaitMs);
    if (appRunning.load() == 0) {
        startOff();
        if (runJob(me, view, check) == Outcome::takenOver) return false;
    }
    return true;
}

void worker(int me, const std::atomic<bool>* stop) {
    nameThisThread("lv-output");
    SlotView view;
    ChannelLevels check{};
    bool serving = me == 0;
    while (!(stop && stop->load())) {
        if (serving) {
            serving = serve(me, view, check);
            continue;
        }
        const int hung = outputStandBy(me);
        if (hung < 0) break;
        job.slot = hung + 1;
        serving = true;
    }
}

}  // namespace

void outputThread(const std::atomic<bool>* stop) {
    job = Job{};
    allOffShown = allChannelsOff.load();
    openOutputWatch(stop, worker);
    worker(0, stop);
    closeOutputWatch();
}

}  // namespace lv
