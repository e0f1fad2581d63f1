// The stall watch of the output thread (used by devices/output.cpp only).
//
// A HID write can hang for as long as the kernel's USB time-out (seconds)
// when a device stops taking reports. The worker that serves the level sets
// must not hold up the other devices, nor the shutdown switch-off, for that
// long. While a job (a level set or the switch-off) is written, a timer
// runs; a standby worker that finds that no write has come back for a whole
// period takes the job over: it goes on with the next slot, and the slot
// whose write hangs is skipped until that write returns. The worker whose
// write hung then becomes a standby itself. Healthy writes cost two timer
// calls per job and wake no other thread.
#pragma once

#include <atomic>

#include "app/state.h"
#include "devices/hid.h"

namespace lv {

// Workers ever needed: one serving, one standby, one per hanging slot.
constexpr int outputWorkersMax = usbSlots + 2;
// A write that has not come back after one to two periods of this length
// counts as hanging.
constexpr int outputStallMs = 50;

using OutputWorker = void (*)(int me, const std::atomic<bool>* stop);

// Sets the watch up for one run of the output thread, whose own thread is
// worker 0 and serves first; starts a standby running body. Without a timer
// (never expected) there is no watch and no standby.
void openOutputWatch(const std::atomic<bool>* stop, OutputWorker body);
// After the run stopped: joins every worker it started (a hanging one
// returns when its write does) and closes the timer.
void closeOutputWatch();

// Writes a report to slot s for worker me. True when the job goes on with
// this worker: the write came back (whatever its result) or the slot was
// skipped because an earlier write to it still hangs. False when another
// worker took the job over meanwhile: this one is a standby from now on.
bool outputWrite(int me, int s, HidHandle handle, const uint8_t* data, int length);
// The serving worker ends every job with this (stops the timer).
void outputJobDone();
// A standby waits here until it takes a job over (result: the slot whose
// write hung; the job goes on after it) or the run stops (result: -1).
int outputStandBy(int me);

}  // namespace lv
