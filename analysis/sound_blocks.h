// Reading an audio file as the analysis's 1024-frame stereo blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lv {

enum SoundFileStatus {
    soundFileOk = 0,
    soundFileUnreadable = 1,   // cannot be opened or a read failed
    soundFileWrongRate = 2,    // not at the required sample rate
};

// Opens path with libsndfile (any format it reads) and calls onBlock for
// each complete block of 1024 frames, in order, as interleaved 16-bit
// stereo frames: a mono file feeds both channels, a file with more channels
// gives its first two. A final partial block is dropped. Samples are read
// as 16-bit integers. On failure returns the status and a message in error
// (blocks already handed over stay handed over).
SoundFileStatus readStereoBlocks(const std::string& path, int requiredRate,
                                 const std::function<void(const int16_t* frames)>& onBlock, std::string& error);

}  // namespace lv
