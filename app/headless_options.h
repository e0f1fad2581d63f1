// Command-line options of the headless engine.
#pragma once

#include <string>
#include <vector>

#include "app/commands.h"

namespace lv {

struct HeadlessOptions {
    bool hasInput = false;   // --input given
    std::string input;       // audio file, or "-" for raw s16le stereo 44100 Hz on stdin
    bool loop = false;       // --loop: the file starts again at its end
    std::string source;      // --source: sound-server source name ("monitor": the default output's)
    bool quiet = false;      // --quiet: no terminal preview
    bool userDir = false;    // --user-dir: work in the per-user folder
    std::string serial;      // --serial PORT: "Connect", and "RSenabled" = 1
    int mode = -1;           // --mode N (0..29); -1 not given
    int brightness = -1;     // --brightness PERCENT (0..100); -1 not given
    std::string web;         // --web [ADDRESS:]PORT: the control page ("Web"); "off" turns it off
    std::string mqtt;        // --mqtt [USER@]HOST[:PORT]: the MQTT broker ("Mqtt"); "off" turns it off
    std::string mqttPrefix;  // --mqtt-prefix: Home Assistant's discovery prefix ("MqttPrefix")
    bool outputsGiven = false;          // --output given at least once
    std::vector<std::string> outputs;   // the network outputs (--output none: empty)
};

// Parses `lumivexor [--headless] [--input FILE|-] [--loop] [--source NAME]
// [--serial PORT] [--mode N] [--brightness PERCENT] [--web [ADDRESS:]PORT]
// [--mqtt BROKER] [--mqtt-prefix PREFIX] [--output SPEC]... [--quiet] [--user-dir]` (the options with a value also
// as --name=VALUE). False with a message in error for an unknown option, a
// missing or bad value (an --output line that does not parse, more than 8),
// --input together with --source, or --loop without an input file.
bool parseHeadlessOptions(const Args& args, HeadlessOptions* options, std::string* error);

// The source name the sound server is asked for: empty and "monitor" are
// the monitor of the default output, "default" the default source; any
// other name is itself (serverSourceFor).
std::string serverSourceName(const std::string& option);

// The right knob's angle that gives this overall brightness, in percent of
// full (the knob's right stop, 100 degrees): 0 is the left stop (170
// degrees), and the knob's sweep runs from there through 360/0 to 100.
float knobAngleForBrightness(int percent);

}  // namespace lv
