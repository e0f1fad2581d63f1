// Real-time pacing for sources that could deliver faster than a sound card
// (files, pipes): a chunk is handed on no earlier than the moment its last
// frame would have been recorded.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace lv {

class AudioPacer {
public:
    explicit AudioPacer(int bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {}

    // Waits until `bytes` more bytes are due. A source that falls behind by
    // more than 200 ms (a stalled pipe) starts a new time base instead of
    // catching up in a burst.
    void pace(int bytes) {
        const auto now = Clock::now();
        if (!started_) {
            base_ = now;
            sent_ = 0;
            started_ = true;
        }
        sent_ += bytes;
        const auto due = base_ + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(double(sent_) / bytesPerSecond_));
        if (due > now) {
            std::this_thread::sleep_until(due);
        } else if (now - due > std::chrono::milliseconds(200)) {
            base_ = now;
            sent_ = 0;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    int bytesPerSecond_;
    bool started_ = false;
    Clock::time_point base_{};
    int64_t sent_ = 0;
};

}  // namespace lv
