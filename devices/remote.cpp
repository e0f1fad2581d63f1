// The remote poller: reads the receiver's key reports into remoteKey.
//
// This thread owns the receiver's handle, so no read ever sits on a handle
// someone else closed. Detection only publishes remotePresent and
// remoteGeneration (and wakes the poller when a generation begins); the
// poller opens the receiver when a new generation appears and closes it when
// the receiver goes or a read fails. A read returns at once with a report or
// when the device goes away; its time-out, like the idle wait, only bounds
// how late a stop request (tests) is noticed.
//
// A receiver that goes away takes its held key with it: no release report
// will come from it, so remoteKey goes back to 255 whenever the poller lets
// go of the handle.
#include <chrono>
#include <thread>

#include "app/state.h"
#include "app/wake.h"
#include "devices/detection.h"

namespace lv {

namespace {
constexpr int reportBytes = 9;
// Waits with a stop flag (tests) and without one (the engine).
int waitMs(const std::atomic<bool>* stop) { return stop ? 100 : 2000; }
}  // namespace

void remotePoller(const std::atomic<bool>* stop) {
    nameThisThread("lv-remote");
    HidHandle handle = nullptr;
    int openedGeneration = 0;
    uint8_t report[reportBytes];
    while (!(stop && stop->load())) {
        const int present = remotePresent.load();
        const int generation = remoteGeneration.load();
        if (present == 1 && generation != openedGeneration) {
            hidCloseDevice(handle);
            // One attempt per generation; detection starts a new one when
            // the receiver should be tried again.
            handle = hidOpenDevice(remoteProductId, remoteVendorId, anyVersion, 0);
            openedGeneration = generation;
            remoteOpenFailed = handle ? 0 : 1;
        } else if (present != 1 && handle) {
            hidCloseDevice(handle);
            handle = nullptr;
            remoteKey = 255;
        }
        if (!handle) {
            sleepWhileEquals(remoteGeneration, generation, waitMs(stop));
            continue;
        }
        const int n = hidReadReportTimeout(handle, report, reportBytes, waitMs(stop));
        if (n > 0) remoteKey = remoteKeyFromReport(report, n);
        if (n == 0) continue;  // no key for a while
        if (n < 0) {
            // Gone, perhaps back already: detection says when to re-open.
            hidCloseDevice(handle);
            handle = nullptr;
            remoteKey = 255;
            remoteLost = 1;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    hidCloseDevice(handle);
}

}  // namespace lv
