// The walk over a WebSocket connection's frames (web/ws_frame_check.h), on
// any bytes: the first byte says whether they come from the client, the
// next ones where they are cut into pieces. Whatever the bytes: the walk in
// pieces finds what the walk in one piece finds, at the same frame, and the
// walk from frame end to frame end always moves on and ends with the bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "web/ws_frame_check.h"

using lvfuzz::check;
using namespace lv::web;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lvfuzz::Bytes in{data, size};
    const bool fromClient = in.take() & 1;
    std::vector<size_t> cuts;
    for (int k = 0; k < 4; ++k) cuts.push_back(in.take());
    const std::string_view bytes = in.rest();

    FrameWalk whole;
    whole.fromClient = fromClient;
    const size_t passed = walkFrames(&whole, bytes);
    check(passed <= bytes.size(), "more passed than given");
    check(whole.unmasked || passed == bytes.size(), "stopped without a reason");
    check(fromClient || !whole.unmasked, "a server frame called unmasked");

    FrameWalk pieces;
    pieces.fromClient = fromClient;
    size_t at = 0, total = 0;   // (at: where the last piece walked began)
    for (size_t cut : cuts) {
        const size_t end = std::min(bytes.size(), at + cut);
        total += walkFrames(&pieces, bytes.substr(at, end - at));
        if (pieces.unmasked) break;
        at = end;
    }
    if (!pieces.unmasked) total += walkFrames(&pieces, bytes.substr(at));
    check(pieces.unmasked == whole.unmasked, "pieces and the whole disagree");
    // A frame whose first byte ended a piece was passed on with it.
    check(total == passed || (whole.unmasked && total == passed + 1 && at == passed + 1), "the frames moved",
          std::to_string(total) + " " + std::to_string(passed));

    FrameWalk ends;
    ends.fromClient = fromClient;
    std::string_view rest = bytes;
    while (!rest.empty() && !ends.unmasked) {
        const size_t n = walkFrames(&ends, rest, true);
        check(n > 0 || ends.unmasked, "no progress");
        check(n <= rest.size(), "past the end");
        rest.remove_prefix(n);
    }
    return 0;
}
