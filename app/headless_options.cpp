#include "app/headless_options.h"

namespace lv {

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
        if (a.rfind("--", 0) == 0) {
            const size_t eq = a.find('=');
            if (eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                inlineValue = true;
            }
        }
        if (name == "--quiet" && !inlineValue) {
            o.quiet = true;
        } else if (name == "--input" || name == "--source") {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    *error = "option '" + name + "' needs a value";
                    return false;
                }
                value = args[++i];
            }
            if (value.empty()) {
                *error = "option '" + name + "' needs a value";
                return false;
            }
            if (name == "--input") {
                o.hasInput = true;
                o.input = value;
            } else {
                sawSource = true;
                o.source = value;
            }
        } else {
            *error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (o.hasInput && sawSource) {
        *error = "--input and --source exclude each other";
        return false;
    }
    *options = std::move(o);
    return true;
}

}  // namespace lv
