// A scripted audio back end for the capture tests: it serves a counting byte
// stream in read sizes the test chooses, can fail to open, lose its stream,
// or hang in an open or a read until released.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/audio_backend.h"

namespace fake {

struct Control {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> readSizes{4096};   // cycled
    size_t nextSize = 0;
    uint8_t nextByte = 0;               // the counting stream
    int failOpens = 0;                  // so many opens fail
    int loseAfterReads = -1;            // this read returns -1 (counted over all streams)
    int reads = 0;
    bool hang = false;                  // reads block until hang is cleared
    bool inRead = false;
    bool hangOpen = false;              // capture opens block until cleared
    bool inOpen = false;
    std::vector<int> captureDevices;    // device of every capture open
    std::vector<int> playbackDevices;
    int opens = 0;
    int closes = 0;
    std::vector<std::vector<uint8_t>> written;
};

Control& control();
void reset();
const lv::AudioBackend& backend();

}  // namespace fake
