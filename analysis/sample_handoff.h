// The sample hand-off from capture to the analysis.
#pragma once

#include <cstdint>

#include "app/state.h"

namespace lv {

constexpr int blockFrames = 1024;                 // frames per analysed block
constexpr int blockBytes = blockFrames * 2 * 2;   // s16le stereo

// Puts one block of 1024 interleaved stereo frames into entries 1..1024 of
// left and right (samples as their integer values, imaginary parts 0).
// Entry 0 is not touched.
void fillBins(const int16_t* frames, BinArray& left, BinArray& right);

// The capture callback's hand-off: tries sampleLock without waiting and,
// when the analysis has consumed the previous block (sampleReady = 0) and
// buffer is not null, copies 1024 s16le stereo frames (4096 bytes) into
// leftBins/rightBins and sets sampleReady = 1. Otherwise the block is
// dropped, and so is a block shorter than 4096 bytes (byteCount): only the
// first 4096 bytes of a longer one are used. Returns 0.
int storeSampleBlock(const void* buffer, int byteCount);

}  // namespace lv
