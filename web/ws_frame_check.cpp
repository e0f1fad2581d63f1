/*
 * Tracks a WebSocket byte stream one byte at a time, with all progress kept in a FrameWalk, so the
 * pieces of a stream must be fed in order to the same walker. It skips the HTTP head up to its
 * first empty line, then reads each frame's two header bytes, any extended length, the mask key
 * and the payload. It stops early at a client frame that lacks the mask bit, or at each frame end
 * when asked. namesWebSocket uses this to cut a request down to its head before searching it.
 */
#include "web/ws_frame_check.h"

#include <algorithm>
#include <cctype>

namespace lv::web {

size_t walkFrames(FrameWalk* w, std::string_view bytes, bool toFrameStart) {
    using Step = FrameWalk::Step;
    size_t i = 0;
    while (i < bytes.size() && !w->unmasked) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        switch (w->step) {
        case Step::head:
            // As the request's head is read: empty lines before it are
            // skipped, and it ends with its first empty line ("\n\n" or
            // "\n\r\n").
            ++i;
            if (!w->headBegun) {
                w->headBegun = b != '\r' && b != '\n';
            } else if (b == '\n') {
                if (w->headMatched > 0) {
                    w->step = Step::first;
                    if (toFrameStart) return i;
                }
                w->headMatched = 1;
            } else {
                // The state becomes 2 only when "\r" directly follows a line end, and any other
                // byte resets it, so "\n\r\n" ends the head but "\nx\n" does not.
                w->headMatched = b == '\r' && w->headMatched == 1 ? 2 : 0;
            }
            break;
        case Step::first:
            ++i;
            w->step = Step::second;
            break;
        case Step::second: {
            w->masked = (b & 0x80) != 0;
            if (w->fromClient && !w->masked) {
                w->unmasked = true;
                // i - 1 is the frame's first byte when it arrived in this piece.
                return i == 0 ? 0 : i - 1;   // where the frame began (0: in an earlier piece)
            }
            ++i;
            const int length = b & 0x7f;
            w->payloadLeft = 0;
            if (length == 126 || length == 127) {
                w->bytesLeft = length == 126 ? 2 : 8;
                w->step = Step::length;
            } else {
                w->payloadLeft = static_cast<uint64_t>(length);
                w->bytesLeft = 4;
                w->step = w->masked ? Step::key : Step::payload;
            }
            break;
        }
        case Step::length:
            // Big-endian: the length bytes 0x01 0x00 give 256.
            w->payloadLeft = (w->payloadLeft << 8) | b;
            ++i;
            if (--w->bytesLeft == 0) {
                w->bytesLeft = 4;
                w->step = w->masked ? Step::key : Step::payload;
            }
            break;
        case Step::key:
            ++i;
            if (--w->bytesLeft == 0) w->step = Step::payload;
            break;
        case Step::payload: {
            // Takes at most the rest of this piece, so a longer payload carries payloadLeft into
            // the next call.
            const uint64_t take = std::min<uint64_t>(w->payloadLeft, bytes.size() - i);
            i += static_cast<size_t>(take);
            w->payloadLeft -= take;
            break;
        }
        }
        // An empty unmasked frame ends here right after its header, and an empty masked one ends
        // after its key.
        if (w->step == Step::payload && w->payloadLeft == 0) {
            w->step = Step::first;
            if (toFrameStart) return i;
        }
    }
    return i;
}

bool namesWebSocket(std::string_view request) {
    static constexpr std::string_view word = "websocket";
    FrameWalk w;   // (only the head counts: a body may say anything)
    // Without a complete head, every byte is taken, so the whole request is searched.
    const std::string_view head = request.substr(0, walkFrames(&w, request, true));
    if (head.size() < word.size()) return false;
    for (size_t at = 0; at + word.size() <= head.size(); ++at) {
        size_t k = 0;
        while (k < word.size() && std::tolower(static_cast<unsigned char>(head[at + k])) == word[k]) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

}  // namespace lv::web
