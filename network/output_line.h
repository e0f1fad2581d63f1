// One network light output as the user writes it: a line of settings.ini
// ("Output1" .. "Output8"), an --output option or a row of the window's
// dialog, e.g.
//
//   ddp 192.168.1.50 pixels=144 mirror delay=120
//   sacn universe=1 mode=rgb start=1
//   artnet 10.0.0.255:6454 universe=0 mode=dimmers start=10
//   ola universe=1 enabled=0
#pragma once

#include <string>

namespace lv::net {

enum class OutputKind { ddp, sacn, artnet, ola };
enum class OutputMode { pixels, dimmers, rgb };

constexpr int maxOutputs = 8;
constexpr int maxDelayMs = 2000;
constexpr int maxPixels = 4096;
constexpr int pixelsPerUniverse = 170;   // 510 of a universe's 512 slots

// The protocols' own UDP ports.
constexpr int ddpPort = 4048;
constexpr int sacnPort = 5568;
constexpr int artnetPort = 6454;

struct OutputSpec {
    OutputKind kind = OutputKind::ddp;
    std::string host;    // empty: sACN multicast; DDP and Art-Net need one; OLA has none
    int port = 0;        // 0: the protocol's own port
    int universe = 1;    // sACN 1..63999, Art-Net 0..32767 (Net, SubNet, Universe), OLA 0..65535
    OutputMode mode = OutputMode::pixels;
    int start = 1;       // first DMX slot (1..512) of dimmers and rgb
    int pixels = 60;     // pixel count of a strip
    bool mirror = false; // runs laid out from the middle to both ends
    int delayMs = 0;     // 0..2000
    bool enabled = true;

    bool operator==(const OutputSpec&) const = default;
};

// Parses one line. False with a message in error that says what is wrong
// and shows a line that works (error may be null).
bool parseOutputLine(const std::string& line, OutputSpec* spec, std::string* error);

// The line that parses back to spec: kind, host, then only what differs
// from the kind's defaults.
std::string outputLine(const OutputSpec& spec);

// The line switched on or off (enabled=0 when off), everything else kept;
// false for a line that does not parse (it stays as it is).
bool lineWithEnabled(const std::string& line, bool enabled, std::string* out);

// "ddp", "sacn", "artnet", "ola"; "pixels", "dimmers", "rgb".
const char* kindName(OutputKind kind);
const char* modeName(OutputMode mode);

// The UDP port in use (the line's, or the protocol's own); 0 for OLA.
int portOf(const OutputSpec& spec);

// DMX universes a spec fills (pixels: 170 a universe; otherwise 1).
int universeCount(const OutputSpec& spec);

// A short name for messages: "ddp 192.168.1.50", "sacn universe 3", "ola universe 1"
// (the word "universe" in the language in use).
std::string outputName(const OutputSpec& spec);

}  // namespace lv::net
