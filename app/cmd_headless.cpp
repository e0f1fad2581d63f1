// lumivexor --headless and lumivexor --list-sources.
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "analysis/audio_file.h"
#include "analysis/capture.h"
#include "app/commands.h"
#include "app/headless_options.h"
#include "app/headless_startup.h"
#include "app/safe_text.h"
#include "app/user_dir.h"
#include "mqtt/mqtt_protocol.h"
#include "web/web_protocol.h"

namespace lv {

namespace {

// A relative path made absolute against the working folder of the start,
// before the program moves to the per-user folder.
std::string absolute(const std::string& path) {
    // An empty or already absolute path comes back unchanged, and so does any path when the
    // working folder cannot be read.
    if (path.empty() || path[0] == '/') return path;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return path;
    return std::string(here) + "/" + path;
}

}  // namespace

int runHeadless(const Args& args) {
    HeadlessOptions options;
    std::string error;
    // Option and address mistakes exit with 2; files or folders that cannot be used exit with 1.
    if (!parseHeadlessOptions(args, &options, &error)) {
        sayOnStderr("lumivexor", error + " (see lumivexor --help)");
        return 2;
    }
    std::string webHost;
    int webPort = 0;
    // An empty value or "off" leaves the web listener unparsed; anything else must parse as PORT
    // or ADDRESS:PORT.
    if (!options.web.empty() && options.web != "off" && !web::parseListenAddress(options.web, &webHost, &webPort)) {
        std::fprintf(stderr,
                     "lumivexor: --web takes PORT or ADDRESS:PORT (for example 8080, or 0.0.0.0:8080 for every "
                     "network), not '%s' (see lumivexor --help)\n",
                     options.web.c_str());
        return 2;
    }
    lv::mqtt::Broker broker;
    // The broker follows the same rule: an empty value or "off" skips parsing.
    if (!options.mqtt.empty() && options.mqtt != "off" && !lv::mqtt::parseBroker(options.mqtt, &broker)) {
        sayOnStderr("lumivexor", "--mqtt takes [USER@]HOST[:PORT] or mqtts://[USER@]HOST[:PORT] (for example "
                                 "192.168.1.10, or ha@broker.local:1883), or off; not '" + options.mqtt +
                                     "' (see lumivexor --help)");
        return 2;
    }
    if (!options.mqttPrefix.empty() && !lv::mqtt::prefixValid(options.mqttPrefix)) {
        sayOnStderr("lumivexor", "--mqtt-prefix takes a topic prefix without blanks, '+', '#' or a '/' at either "
                                 "end (for example homeassistant); not '" + options.mqttPrefix + "'");
        return 2;
    }
    // Any input other than "-" is taken as a file and checked with checkAudioFile before anything
    // changes, while a relative path still resolves against the starting folder.
    const bool file = options.hasInput && options.input != "-";
    if (file && !checkAudioFile(options.input, 44100, &error)) {
        sayOnStderr("lumivexor", "cannot play '" + options.input + "': " + error);
        return 1;
    }
    // The working folder changes only with userDir, so only then is the path rewritten.
    if (file && options.userDir) options.input = absolute(options.input);
    if (options.userDir && !enterUserFolder(&error)) {
        sayOnStderr("lumivexor", error);
        return 1;
    }
    setFileInputLoop(options.loop);
    runEngine(options);
}

int listSources(const Args& args) {
    if (!args.empty()) {
        sayOnStderr("lumivexor", "unknown option '" + args[0] + "' (see lumivexor --help)");
        return 2;
    }
    std::vector<AudioSource> sources;
    std::string error;
    if (!listCaptureSources(&sources, &error)) {
        sayOnStderr("lumivexor", "cannot list the capture sources: " + error);
        return 1;
    }
    size_t width = 0;
    // The widest name sets the column. For names "a" and "long" the width is 4, so "%-*s" pads "a"
    // to "a   " and the descriptions line up.
    for (const auto& s : sources) width = std::max(width, s.name.size());
    for (const auto& s : sources)
        std::printf("%s %-*s  %s%s\n", s.isDefault ? "*" : " ", static_cast<int>(width), s.name.c_str(),
                    s.description.c_str(), s.isDefault ? " (default)" : "");
    return 0;
}

}  // namespace lv
