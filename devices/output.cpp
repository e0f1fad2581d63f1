#include "devices/output.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "app/state.h"
#include "devices/detection.h"
#include "devices/encode.h"

namespace lv {

namespace {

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

// Sends one level set; returns early when a newer one has arrived.
void sendSet(ChannelLevels& snapshot, ChannelLevels& check, SlotView& slots) {
    const OnOffMasks masks = onOffMasks(snapshot.data(), onOffThreshold.load());
    std::array<int32_t, channelCount> curved;
    const float e = expansion.load();
    for (int i = 0; i < channelCount; ++i) {
        curved[i] = curveLevel(snapshot[i], e);
        serialLevels[i].store(curved[i], std::memory_order_relaxed);
    }
    for (int g = 0; g < channelGroups; ++g) {
        const uint8_t modeByte = effectsActive.load() == 1 ? effectColour.load() : currentMode.load();
        const auto level = levelReport(modeByte, g, curved.data());
        const auto smd = switchReport(masks.smd[g], g);
        const auto dip = switchReport(masks.dip[g], g);
        if (appRunning.load() == 1) {
            viewSlots(slots);
            for (int s = 0; s < usbSlots; ++s) {
                switch (slots.kind[s]) {
                case SlotKind::level: hidWriteReport(slots.handle[s].get(), level.data(), levelReportBytes); break;
                case SlotKind::smd: hidWriteReport(slots.handle[s].get(), smd.data(), switchReportBytes); break;
                case SlotKind::dip: hidWriteReport(slots.handle[s].get(), dip.data(), switchReportBytes); break;
                case SlotKind::none: break;
                }
            }
            releaseSlots(slots);
        }
        copyPending(check);
        if (std::memcmp(check.data(), snapshot.data(), channelCount * sizeof(int32_t)) != 0) return;
    }
}

// Shutdown: all channels off on every enabled on/off device, once.
void switchOff(SlotView& slots) {
    viewSlots(slots);
    for (int g = 0; g < channelGroups; ++g) {
        const auto off = switchReport(0, g);
        for (int s = 0; s < usbSlots; ++s) {
            if (slots.kind[s] == SlotKind::smd || slots.kind[s] == SlotKind::dip) {
                hidWriteReport(slots.handle[s].get(), off.data(), switchReportBytes);
            }
        }
    }
    releaseSlots(slots);
}

}  // namespace

void outputThread(const std::atomic<bool>* stop) {
    nameThisThread("lv-output");
    ChannelLevels snapshot{};
    ChannelLevels check{};
    SlotView slots;
    while (!(stop && stop->load())) {
        // A set that turned stale mid-write is replaced at once by the newer.
        while (levelsReady.exchange(0) == 1) {
            copyPending(snapshot);
            sendSet(snapshot, check, slots);
            if (std::memcmp(check.data(), snapshot.data(), channelCount * sizeof(int32_t)) == 0) break;
        }
        // Producers wake us as soon as they publish; the time-out only bounds
        // how late a shutdown or a stop request is noticed.
        waitForLevels(10);
        int expected = 0;
        if (appRunning.load() == 0) {
            switchOff(slots);
            appRunning.compare_exchange_strong(expected, 100);
        }
    }
}

}  // namespace lv
