// The remote poller: reads the receiver's key reports into remoteKey.
//
// This thread owns the receiver's handle. Detection only publishes
// remotePresent and remoteGeneration; the poller opens the receiver when a
// new generation appears and closes it when the receiver goes. Reads wait at
// most readWaitMs, so the thread notices changes and its stop flag promptly
// and never sits in a read on a closed handle.
#include <chrono>
#include <thread>

#include "app/state.h"
#include "devices/detection.h"

namespace lv {

namespace {
constexpr int readWaitMs = 50;
constexpr int idleWaitMs = 100;
constexpr int reportBytes = 9;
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
        }
        if (!handle) {
            // Detection looks for the receiver every 500 ms; no need to ask
            // more often than a few times in that.
            std::this_thread::sleep_for(std::chrono::milliseconds(idleWaitMs));
            continue;
        }
        const int n = hidReadReportTimeout(handle, report, reportBytes, readWaitMs);
        if (n > 0) remoteKey = remoteKeyFromReport(report, n);
        if (n < 0) {
            // Gone, perhaps back already: detection says when to re-open.
            hidCloseDevice(handle);
            handle = nullptr;
            remoteLost = 1;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    hidCloseDevice(handle);
}

}  // namespace lv
