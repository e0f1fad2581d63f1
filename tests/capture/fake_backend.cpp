/*
 * Scripted audio back end for the capture tests: every function works on the one shared Control
 * under its mutex. Capture opens and reads set inOpen or inRead, notify the condition variable and
 * wait there while hangOpen or hang is set, so a test can tell that a call is blocked and later
 * release it. reset restores the defaults between tests, and backend hands out the table of these
 * functions.
 */
#include "fake_backend.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace fake {
namespace {

// Only the addresses matter: they serve as non-null stream handles.
int captureStream;
int playbackStream;

void* openCapture(const lv::AudioFormat&, int device, const std::string&) {
    Control& c = control();
    std::unique_lock<std::mutex> g(c.m);
    c.inOpen = true;
    c.cv.notify_all();
    c.cv.wait(g, [&] { return !c.hangOpen; });
    c.inOpen = false;
    // The device is recorded even when this open then fails.
    c.captureDevices.push_back(device);
    if (c.failOpens > 0) {
        --c.failOpens;
        return nullptr;
    }
    ++c.opens;
    return &captureStream;
}

void* openPlayback(const lv::AudioFormat&, int device) {
    Control& c = control();
    std::lock_guard<std::mutex> g(c.m);
    c.playbackDevices.push_back(device);
    ++c.opens;
    return &playbackStream;
}

int read(void*, void* buffer, int maxBytes) {
    Control& c = control();
    std::unique_lock<std::mutex> g(c.m);
    c.inRead = true;
    c.cv.notify_all();
    c.cv.wait(g, [&] { return !c.hang; });
    c.inRead = false;
    // The count starts at 0, so loseAfterReads 2 makes the third read return -1, and -1 never
    // matches.
    if (c.reads++ == c.loseAfterReads) return -1;
    // Sizes cycle: {100, 200} gives 100, 200, 100, ...
    const int size = c.readSizes[c.nextSize++ % c.readSizes.size()];
    const int n = std::min(size, maxBytes);
    auto* out = static_cast<uint8_t*>(buffer);
    // nextByte is 8 bits, so the count wraps from 255 to 0.
    for (int i = 0; i < n; ++i) out[i] = c.nextByte++;
    // Unlocked before sleeping so the test can take the lock meanwhile.
    g.unlock();
    // A little under real time for a 4096-byte read; keeps the thread from
    // spinning without slowing the tests down.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return n;
}

int write(void*, const void* buffer, int bytes) {
    Control& c = control();
    std::lock_guard<std::mutex> g(c.m);
    auto* p = static_cast<const uint8_t*>(buffer);
    c.written.emplace_back(p, p + bytes);
    return 0;
}

void close(void*) {
    Control& c = control();
    std::lock_guard<std::mutex> g(c.m);
    ++c.closes;
    c.cv.notify_all();
}

const lv::AudioBackend table{"fake", openCapture, read, openPlayback, write, close, nullptr};

}  // namespace

Control& control() {
    // Built on first use and shared by every test in the process.
    static Control c;
    return c;
}

void reset() {
    Control& c = control();
    std::lock_guard<std::mutex> g(c.m);
    c.readSizes = {4096};
    c.nextSize = 0;
    c.nextByte = 0;
    c.failOpens = 0;
    c.loseAfterReads = -1;
    c.reads = 0;
    c.hang = false;
    c.inRead = false;
    c.hangOpen = false;
    c.inOpen = false;
    c.captureDevices.clear();
    c.playbackDevices.clear();
    c.opens = 0;
    c.closes = 0;
    c.written.clear();
}

const lv::AudioBackend& backend() {
    return table;
}

}  // namespace fake
