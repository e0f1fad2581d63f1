/*
 * Turns output lines into OutputSpec values and back. parseOutputLine splits a line on whitespace
 * and reads the kind from the first word, with aliases such as wled or e131. An optional host may
 * follow as the second word, then name=value settings, and finally the settings are checked
 * against each other. outputLine writes a spec as kind, host and only what differs from the
 * defaults, so its text parses back to the same spec, and lineWithEnabled builds on both. The
 * remaining functions derive names, ports and universe counts from a spec.
 */
#include "network/output_line.h"

#include <sstream>
#include <vector>

#include "app/extra_texts.h"

namespace lv::net {

namespace {

// The working line that each error message ends with, one per kind.
const char* exampleFor(OutputKind kind) {
    switch (kind) {
    case OutputKind::ddp: return "ddp 192.168.1.50 pixels=144 mirror delay=120";
    case OutputKind::sacn: return "sacn 10.0.0.7 universe=3 mode=rgb start=1";
    case OutputKind::artnet: return "artnet 10.0.0.255 universe=0 mode=dimmers start=10";
    case OutputKind::ola: return "ola universe=1";
    }
    return "";
}

// ASCII letters only; other bytes pass through unchanged.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Accepts plain decimal digits only, with no sign or spaces, within lo..hi inclusive, and leading
// zeros are fine ("007" is 7). The 7-digit cap keeps v far from overflow, and out is written only
// on success.
bool number(const std::string& text, int lo, int hi, int* out) {
    if (text.empty() || text.size() > 7) return false;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// "name", "name:port", "1.2.3.4:port", "[::1]:port", "::1".
bool splitHost(const std::string& text, std::string* host, int* port, std::string* why) {
    std::string portText;
    // In the bracketed form the host is what lies between the brackets, and "[]" is refused as
    // empty.
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close == 1) {
            *why = "an IPv6 address goes in brackets, e.g. [fd00::5]:4048";
            return false;
        }
        *host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') {
                *why = "after ']' only ':PORT' may follow";
                return false;
            }
            portText = text.substr(close + 2);
            if (portText.empty()) {
                *why = "':' needs a port number after it";
                return false;
            }
        }
    } else {
        const size_t colon = text.find(':');
        // Exactly one colon splits host from port. No colon, or two or more, leave the whole word
        // as the host, so a bare IPv6 address cannot carry a port without brackets.
        if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
            *host = text.substr(0, colon);
            portText = text.substr(colon + 1);
            if (portText.empty()) {
                *why = "':' needs a port number after it";
                return false;
            }
        } else {
            *host = text;   // a name, an IPv4 address or a bare IPv6 address
        }
    }
    if (host->empty()) {
        *why = "the host name is empty";
        return false;
    }
    // '%' is allowed for a scoped IPv6 address such as fe80::1%eth0.
    for (char c : *host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_' || c == ':' || c == '%';
        if (!ok) {
            *why = "'" + *host + "' is no host name or address";
            return false;
        }
    }
    // Without a port, the caller's port is left as it was, 0 in a fresh spec.
    if (!portText.empty() && !number(portText, 1, 65535, port)) {
        *why = "the port '" + portText + "' is not a number from 1 to 65535";
        return false;
    }
    return true;
}

}  // namespace

const char* kindName(OutputKind kind) {
    switch (kind) {
    case OutputKind::ddp: return "ddp";
    case OutputKind::sacn: return "sacn";
    case OutputKind::artnet: return "artnet";
    case OutputKind::ola: return "ola";
    }
    // Reached only for a value outside the enum.
    return "?";
}

const char* modeName(OutputMode mode) {
    switch (mode) {
    case OutputMode::pixels: return "pixels";
    case OutputMode::dimmers: return "dimmers";
    case OutputMode::rgb: return "rgb";
    }
    return "?";
}

// An explicit port in the spec wins; OLA has none.
int portOf(const OutputSpec& s) {
    if (s.port != 0) return s.port;
    switch (s.kind) {
    case OutputKind::ddp: return ddpPort;
    case OutputKind::sacn: return sacnPort;
    case OutputKind::artnet: return artnetPort;
    case OutputKind::ola: return 0;
    }
    return 0;
}

// DDP fills no universes, and pixel mode rounds up: 144 pixels need 1 universe and 171 need 2.
int universeCount(const OutputSpec& s) {
    if (s.kind == OutputKind::ddp) return 0;
    if (s.mode != OutputMode::pixels) return 1;
    return (s.pixels + pixelsPerUniverse - 1) / pixelsPerUniverse;
}

std::string outputName(const OutputSpec& s) {
    std::string name = kindName(s.kind);
    if (!s.host.empty()) {
        const bool v6 = s.host.find(':') != std::string::npos;
        // An IPv6 host is bracketed only when a port follows, as in the line format.
        name += " " + (v6 && s.port ? "[" + s.host + "]" : s.host);
        if (s.port) name += ":" + std::to_string(s.port);
    }
    if (s.kind != OutputKind::ddp) name += " " + extraTextNow(ExtraText::netUniverseWord) + " " + std::to_string(s.universe);
    return name;
}

bool parseOutputLine(const std::string& line, OutputSpec* spec, std::string* error) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // Every failure returns false through here. The message quotes the line and shows a working
    // line of the kind, and it is dropped when error is null.
    auto fail = [&](const std::string& why, OutputKind kind) {
        if (error) *error = "'" + line + "': " + why + " (a line that works: '" + exampleFor(kind) + "')";
        return false;
    };
    if (words.empty())
        return fail("the line is empty; it starts with ddp, sacn, artnet or ola", OutputKind::ddp);

    OutputSpec s;
    const std::string kind = lower(words[0]);
    if (kind == "ddp" || kind == "wled") {
        s.kind = OutputKind::ddp;
    } else if (kind == "sacn" || kind == "e131" || kind == "e1.31") {
        s.kind = OutputKind::sacn;
    } else if (kind == "artnet" || kind == "art-net") {
        s.kind = OutputKind::artnet;
    } else if (kind == "ola") {
        s.kind = OutputKind::ola;
    } else {
        return fail("'" + words[0] + "' is no kind of output; use ddp, sacn, artnet or ola", OutputKind::ddp);
    }
    // The default mode is pixels for DDP and dimmers for the other kinds.
    s.mode = s.kind == OutputKind::ddp ? OutputMode::pixels : OutputMode::dimmers;
    const OutputKind k = s.kind;

    bool sawPixels = false, sawUniverse = false, sawMode = false, sawStart = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const size_t eq = w.find('=');
        // A bare mirror may stand anywhere; any other bare word is accepted only second, where it
        // is the host.
        if (eq == std::string::npos) {
            if (lower(w) == "mirror") {
                s.mirror = true;
                continue;
            }
            if (i != 1) return fail("'" + w + "' is not understood; settings are written as name=value", k);
            if (k == OutputKind::ola) return fail("ola needs no host: it sends to olad on this computer", k);
            std::string why;
            if (!splitHost(w, &s.host, &s.port, &why)) return fail(why, k);
            continue;
        }
        // A key may repeat, and the later value wins. Keys are case-blind; values are not, except
        // mode's.
        const std::string key = lower(w.substr(0, eq));
        const std::string value = w.substr(eq + 1);
        int v = 0;
        if (key == "pixels") {
            if (!number(value, 1, maxPixels, &s.pixels))
                return fail("pixels takes a count from 1 to " + std::to_string(maxPixels) + ", not '" + value + "'", k);
            sawPixels = true;
        } else if (key == "universe") {
            // Universe limits by kind: sACN 1..63999, Art-Net 0..32767, OLA 0..65535.
            const int hi = k == OutputKind::sacn ? 63999 : (k == OutputKind::artnet ? 32767 : 65535);
            const int lo = k == OutputKind::sacn ? 1 : 0;
            if (k == OutputKind::ddp) return fail("ddp has no universes: give pixels=N", k);
            if (!number(value, lo, hi, &s.universe))
                return fail("universe takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                " for " + kindName(k) + ", not '" + value + "'",
                            k);
            sawUniverse = true;
        } else if (key == "mode") {
            const std::string m = lower(value);
            if (m == "pixels") s.mode = OutputMode::pixels;
            else if (m == "dimmers") s.mode = OutputMode::dimmers;
            else if (m == "rgb") s.mode = OutputMode::rgb;
            else return fail("mode is pixels, dimmers or rgb, not '" + value + "'", k);
            sawMode = true;
        } else if (key == "start") {
            if (!number(value, 1, 512, &s.start))
                return fail("start takes a DMX address from 1 to 512, not '" + value + "'", k);
            sawStart = true;
        } else if (key == "delay") {
            if (!number(value, 0, maxDelayMs, &s.delayMs))
                return fail("delay takes milliseconds from 0 to 2000, not '" + value + "'", k);
        } else if (key == "enabled") {
            if (!number(value, 0, 1, &v)) return fail("enabled is 0 or 1, not '" + value + "'", k);
            s.enabled = v == 1;
        } else if (key == "mirror") {
            if (!number(value, 0, 1, &v)) return fail("mirror is 0 or 1, not '" + value + "'", k);
            s.mirror = v == 1;
        } else {
            return fail("'" + key + "' is no setting; use pixels, universe, mode, start, mirror, delay or enabled", k);
        }
    }
    (void)sawUniverse;
    // Only DDP and Art-Net need a host; OLA cannot have one, which was refused above.
    if ((k == OutputKind::ddp || k == OutputKind::artnet) && s.host.empty())
        return fail(std::string(kindName(k)) + " needs the address of the controller", k);
    if (k == OutputKind::ddp && s.mode != OutputMode::pixels)
        return fail("ddp carries pixels only; leave mode out", k);
    // A pixel-mode universe output without pixels=N gets one full universe, 170 pixels. DDP keeps
    // the spec's own default.
    if (s.mode == OutputMode::pixels && !sawPixels && k != OutputKind::ddp) s.pixels = pixelsPerUniverse;
    if (s.mode != OutputMode::pixels && sawPixels)
        return fail("pixels=N goes with mode=pixels", k);
    if (s.mode == OutputMode::pixels && sawStart) return fail("pixels always start at slot 1 of the universe", k);
    if (s.mode != OutputMode::pixels && s.mirror) return fail("mirror goes with mode=pixels", k);
    // Dimmers take 18 slots and rgb takes 54, so rgb may start at most at 459 and dimmers at 495.
    const int slots = s.mode == OutputMode::dimmers ? 18 : 54;
    if (s.mode != OutputMode::pixels && s.start + slots - 1 > 512)
        return fail(std::string(modeName(s.mode)) + " take " + std::to_string(slots) +
                        " slots, so start may be at most " + std::to_string(513 - slots),
                    k);
    // Pixels spill into the following universes: sacn universe=63999 pixels=171 needs universes
    // 63999 and 64000 and is refused.
    if (s.mode == OutputMode::pixels && k != OutputKind::ddp) {
        const int last = s.universe + universeCount(s) - 1;
        const int hi = k == OutputKind::sacn ? 63999 : (k == OutputKind::artnet ? 32767 : 65535);
        if (last > hi)
            return fail(std::to_string(s.pixels) + " pixels need universes " + std::to_string(s.universe) + " to " +
                            std::to_string(last) + ", past the last one (" + std::to_string(hi) + ")",
                        k);
    }
    (void)sawMode;
    *spec = s;
    return true;
}

// Writes universe= for every kind but DDP, and mode= only when it is not the kind's default. Pixel
// mode gets pixels=, DDP's 60 included; other modes get start= when it is not 1. For example, sacn
// with universe 3, rgb and start 1 gives "sacn universe=3 mode=rgb".
std::string outputLine(const OutputSpec& s) {
    std::string line = kindName(s.kind);
    if (!s.host.empty()) {
        const bool v6 = s.host.find(':') != std::string::npos;
        line += " " + (v6 && s.port ? "[" + s.host + "]" : s.host);
        if (s.port) line += ":" + std::to_string(s.port);
    }
    if (s.kind != OutputKind::ddp) line += " universe=" + std::to_string(s.universe);
    const OutputMode usual = s.kind == OutputKind::ddp ? OutputMode::pixels : OutputMode::dimmers;
    if (s.mode != usual) line += std::string(" mode=") + modeName(s.mode);
    if (s.mode == OutputMode::pixels) line += " pixels=" + std::to_string(s.pixels);
    else if (s.start != 1) line += " start=" + std::to_string(s.start);
    if (s.mirror) line += " mirror";
    if (s.delayMs) line += " delay=" + std::to_string(s.delayMs);
    if (!s.enabled) line += " enabled=0";
    return line;
}

// Rewrites the whole line from its spec, so aliases and word order come out in outputLine's form
// (wled becomes ddp). out is untouched when the line does not parse.
bool lineWithEnabled(const std::string& line, bool enabled, std::string* out) {
    OutputSpec s;
    if (!parseOutputLine(line, &s, nullptr)) return false;
    s.enabled = enabled;
    *out = outputLine(s);
    return true;
}

}  // namespace lv::net
