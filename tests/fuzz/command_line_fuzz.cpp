// The command line of the headless engine: the input split at zero bytes
// into arguments. Whatever it says, the parser gives either an error text or
// options within their ranges that agree with each other.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/headless_options.h"
#include "app/state.h"
#include "fuzz_support.h"

namespace {
using lvfuzz::check;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const lv::Args args = lvfuzz::splitAtZero({reinterpret_cast<const char*>(data), size});
    lv::HeadlessOptions options;
    options.mode = -7;   // must be replaced on success, kept on failure
    std::string error;
    if (!lv::parseHeadlessOptions(args, &options, &error)) {
        check(!error.empty(), "a refusal without a message");
        check(options.mode == -7, "a refused command line changed the options");
        return 0;
    }
    check(options.mode >= -1 && options.mode < lv::modeCount, "mode out of range");
    check(options.brightness >= -1 && options.brightness <= 100, "brightness out of range");
    check(!(options.hasInput && !options.source.empty()), "--input with --source");
    check(!options.loop || (options.hasInput && options.input != "-"), "--loop without a file");
    check(options.hasInput == !options.input.empty(), "input flag and name disagree");
    if (options.brightness >= 0) {
        const float angle = lv::knobAngleForBrightness(options.brightness);
        check(std::isfinite(angle) && angle >= 0.0f && angle < 360.0f && !(angle > 100.0f && angle < 170.0f),
              "knob angle for a brightness", std::to_string(angle));
    }
    const std::string server = lv::serverSourceName(options.source);
    // Empty (no --source) and "monitor" both mean the default output's
    // monitor, "default" the default source; any other name goes as it is.
    if (options.source.empty() || options.source == "monitor")
        check(server == "@DEFAULT_MONITOR@", "no monitor for", options.source);
    else if (options.source == "default")
        check(server == "@DEFAULT_SOURCE@", "no default source for", options.source);
    else
        check(server == options.source, "source name changed", options.source);
    return 0;
}
