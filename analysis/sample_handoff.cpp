#include "analysis/sample_handoff.h"

#include <mutex>

namespace lv {

void fillBins(const int16_t* frames, BinArray& left, BinArray& right) {
    for (int i = 0; i < blockFrames; ++i) {
        left[i + 1] = {static_cast<float>(frames[2 * i]), 0.0f};
        right[i + 1] = {static_cast<float>(frames[2 * i + 1]), 0.0f};
    }
}

int storeSampleBlock(const void* buffer, int byteCount) {
    // A shorter block (another capture format) would be read past its end.
    if (buffer == nullptr || byteCount < blockBytes) return 0;
    std::unique_lock<std::mutex> lock(sampleLock, std::try_to_lock);
    if (!lock.owns_lock()) return 0;   // the analysis is transforming: drop
    if (sampleReady.load() != 0) return 0;   // previous block not consumed: drop
    // Little-endian 16-bit samples, read byte by byte so that neither the
    // host's byte order nor the buffer's alignment matters.
    const auto* b = static_cast<const unsigned char*>(buffer);
    for (int i = 0; i < blockFrames; ++i, b += 4) {
        const auto l = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
        const auto r = static_cast<int16_t>(static_cast<uint16_t>(b[2] | (b[3] << 8)));
        leftBins[i + 1] = {static_cast<float>(l), 0.0f};
        rightBins[i + 1] = {static_cast<float>(r), 0.0f};
    }
    sampleReady.store(1);
    lock.unlock();
    signalSampleReady();
    return 0;
}

}  // namespace lv
