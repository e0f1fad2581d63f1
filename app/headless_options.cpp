/*
 * Parses the headless command line into HeadlessOptions. It stops at the first problem with a
 * message in *error and leaves *options as it was. A leading "--headless" is skipped. Options that
 * take values accept "--name=value" or the next argument, while flags refuse "=value". For
 * single-valued options a repeat overrides the earlier value. Rules that link options are checked
 * after the loop. knobAngleForBrightness turns a percentage into a right-knob angle.
 */
#include "app/headless_options.h"

#include <cmath>

#include "analysis/capture.h"
#include "app/knob_math.h"
#include "app/state.h"
#include "network/output_line.h"

namespace lv {

namespace {

// A whole number in lo..hi, nothing else around it.
bool wholeNumber(const std::string& text, int lo, int hi, int* out) {
    // At most six digits keeps v below 1,000,000, so it cannot overflow an int. Signs, spaces and
    // the empty string are refused.
    if (text.empty() || text.size() > 6) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool takesValue(const std::string& name) {
    return name == "--input" || name == "--source" || name == "--serial" || name == "--mode" ||
           name == "--brightness" || name == "--web" || name == "--output" || name == "--mqtt" ||
           name == "--mqtt-prefix";
}

}  // namespace

bool parseHeadlessOptions(const Args& args, HeadlessOptions* options, std::string* error) {
    HeadlessOptions o;
    bool sawSource = false;
    size_t i = 0;
    if (!args.empty() && args[0] == "--headless") i = 1;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string name = a;
        std::string value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split, at the first '=', so "--output=a=b" gives
        // the value "a=b".
        if (a.rfind("--", 0) == 0) {
            const size_t eq = a.find('=');
            if (eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                inlineValue = true;
            }
        }
        if (!takesValue(name)) {
            // A bare word such as "foo" also ends up here and is reported as an unknown option.
            if (inlineValue || (name != "--quiet" && name != "--loop" && name != "--user-dir")) {
                *error = "unknown option '" + a + "'";
                return false;
            }
            if (name == "--quiet") o.quiet = true;
            if (name == "--loop") o.loop = true;
            if (name == "--user-dir") o.userDir = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                *error = "option '" + name + "' needs a value";
                return false;
            }
            // The next argument is taken as the value even if it starts with "--", so "--serial
            // --quiet" sets the serial port to "--quiet".
            value = args[++i];
        }
        if (value.empty()) {
            *error = "option '" + name + "' needs a value";
            return false;
        }
        if (name == "--input") {
            o.hasInput = true;
            o.input = value;
        } else if (name == "--source") {
            sawSource = true;
            o.source = value;
        } else if (name == "--serial") {
            o.serial = value;
        } else if (name == "--web") {
            o.web = value;
        } else if (name == "--mqtt") {
            o.mqtt = value;
        } else if (name == "--mqtt-prefix") {
            o.mqttPrefix = value;
        } else if (name == "--output") {
            o.outputsGiven = true;
            // "none" drops any earlier --output values but still marks outputs as given, so the
            // result is an explicit empty list; a later --output adds to it again.
            if (value == "none") {
                o.outputs.clear();
                continue;
            }
            net::OutputSpec spec;
            std::string why;
            if (!net::parseOutputLine(value, &spec, &why)) {
                *error = "--output " + why;
                return false;
            }
            // The count is checked before the value is added, so the first --output beyond
            // networkOutputSlots is refused.
            if (o.outputs.size() == networkOutputSlots) {
                *error = "at most 8 --output options";
                return false;
            }
            o.outputs.push_back(value);
        } else if (name == "--mode") {
            if (!wholeNumber(value, 0, modeCount - 1, &o.mode)) {
                *error = "--mode takes a mode number from 0 to 29, not '" + value + "'";
                return false;
            }
        } else if (!wholeNumber(value, 0, 100, &o.brightness)) {
            *error = "--brightness takes a percentage from 0 to 100, not '" + value + "'";
            return false;
        }
    }
    if (o.hasInput && sawSource) {
        *error = "--input and --source exclude each other";
        return false;
    }
    // "-" as the input means standard input, which cannot be rewound for looping.
    if (o.loop && (!o.hasInput || o.input == "-")) {
        *error = "--loop needs --input FILE (a file, not standard input)";
        return false;
    }
    *options = std::move(o);
    return true;
}

// Forwards to serverSourceFor, which is also used to map the Source setting.
std::string serverSourceName(const std::string& option) {
    return serverSourceFor(option);
}

// If rightKnobMin and rightKnobMax are -7 and 72, as the comment below says, then 100% gives value
// 64, turned = 71·359/79 ≈ 322.6, and angle ≈ 458.6, which wraps to ≈ 99.6, just inside the right
// stop.
float knobAngleForBrightness(int percent) {
    // The knob reports -7..72 over its 359 degrees, starting 136 degrees
    // on; brightness is the value over 64, so 64 is full, and the right stop
    // (100 degrees) gives 64. Aim at the middle of the value's step.
    if (percent <= 0) return 170.0f;
    if (percent > 100) percent = 100;
    const int value = static_cast<int>(std::lround(percent * 64.0 / 100.0));
    const double turned = (value - rightKnobMin) * 359.0 / (rightKnobMax - rightKnobMin);
    double angle = turned + 136.0;
    // With value in 0..64, turned stays below 359, so one subtraction is always enough to wrap the
    // angle.
    if (angle >= 359.0) angle -= 359.0;
    // Angles that fall between the right stop at 100 and 170 are moved to 170, the same angle that
    // zero percent returns.
    if (angle > 100.0 && angle < 170.0) angle = 170.0;
    return static_cast<float>(angle);
}

}  // namespace lv
