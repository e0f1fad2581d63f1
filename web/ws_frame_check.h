// The frames of one direction of a WebSocket connection, followed from the
// HTTP head on as the bytes pass: where each frame starts and whether a
// client's frame carries its mask (a client must mask every frame; one that
// does not has broken the protocol and its connection is closed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lv::web {

struct FrameWalk {
    enum class Step : uint8_t { head, first, second, length, key, payload };
    bool fromClient = true;   // every frame must carry the mask bit
    Step step = Step::head;
    bool headBegun = false;   // past the empty lines before the head
    int headMatched = 0;      // 1: a line just ended, 2: and a "\r" followed
    int bytesLeft = 0;        // extended length or mask key bytes still to come
    uint64_t payloadLeft = 0;
    bool masked = false;      // the frame under way carries a key
    bool unmasked = false;    // a client's frame without the mask bit was seen
};

// Follows `bytes`, the next ones of the stream. Returns how many were taken:
// all of them, or fewer when a client's frame without the mask bit begins
// there (w->unmasked is set and stays set), or when `toFrameStart` and a
// frame ends there (the next byte would start a new frame).
size_t walkFrames(FrameWalk* w, std::string_view bytes, bool toFrameStart = false);

// Between two frames, after the head.
inline bool atFrameStart(const FrameWalk& w) { return w.step == FrameWalk::Step::first && !w.unmasked; }

// Whether a request (its head whole, perhaps more after it) may ask for a
// WebSocket: its head names one anywhere, as an upgrade always does
// (Upgrade, Sec-WebSocket-Key), in any letter case.
bool namesWebSocket(std::string_view request);

}  // namespace lv::web
