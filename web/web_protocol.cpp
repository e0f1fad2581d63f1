/*
 * Checks what the browser sends before the server acts on it. parseForm splits and percent-decodes
 * form text, and parseCommand builds on it to turn one WebSocket message into a range-checked
 * Command. The cookie, Host and Origin helpers vet header values. parseListenAddress and
 * isLoopback read the --web argument, jsonString quotes text for JSON inside a page, and checkHead
 * says whether a request head has fully arrived. No function keeps state between calls.
 */
#include "web/web_protocol.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lv::web {

namespace {

// At most 16 non-empty pairs per form, and at most 200 bytes for a command's "t" value.
constexpr size_t maxPairs = 16;
constexpr size_t maxText = 200;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decodes one key or value. It fails on a cut-short or non-hex escape ("%4" at the end,
// "%zz") and on any byte below 0x20 or equal to 0x7f after decoding. "%2B" gives a literal '+',
// and bytes from 0x80 up pass.
bool decode(std::string_view in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%') {
            if (i + 2 >= in.size()) return false;
            const int hi = hexDigit(in[i + 1]);
            const int lo = hexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
        out->push_back(c);
    }
    return true;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A whole decimal number (optional leading '-') within lo..hi.
bool number(const std::string& text, int lo, int hi, int* out) {
    // Six characters are enough for "-99999". from_chars takes a leading '-' but no '+' or blank,
    // and the end check refuses leftovers, as in "12x".
    if (text.empty() || text.size() > 6) return false;
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool port(std::string_view text, int* out) {
    if (text.empty() || text.size() > 5) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 65535) return false;
    *out = v;
    return true;
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> parseForm(std::string_view text) {
    if (text.size() > maxFormBytes) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // Using <= reads the part after the last '&'. Empty parts from "&&" or a trailing '&' add
    // nothing, so "" gives an empty list, not nothing.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty()) {
            // The 17th non-empty part fails the whole form instead of being dropped.
            if (pairs.size() == maxPairs) return std::nullopt;
            const size_t eq = part.find('=');
            std::string key, value;
            if (!decode(part.substr(0, eq), &key)) return std::nullopt;
            if (eq != std::string_view::npos && !decode(part.substr(eq + 1), &value)) return std::nullopt;
            pairs.emplace_back(std::move(key), std::move(value));
        }
        start = end + 1;
    }
    return pairs;
}

std::string formValue(const std::vector<std::pair<std::string, std::string>>& form, std::string_view key) {
    for (const auto& [k, v] : form)
        if (k == key) return v;
    return {};
}

// Each field comes from its first pair; a t over 200 bytes fails every command, even one that
// ignores t.
std::optional<Command> parseCommand(std::string_view message) {
    const auto form = parseForm(message);
    if (!form) return std::nullopt;
    const std::string c = formValue(*form, "c");
    const std::string v = formValue(*form, "v");
    const std::string g = formValue(*form, "g");
    const std::string t = formValue(*form, "t");
    if (t.size() > maxText) return std::nullopt;
    Command cmd{CommandKind::resetChannels};
    auto one = [&](CommandKind kind, int lo, int hi) -> std::optional<Command> {
        cmd.kind = kind;
        if (!number(v, lo, hi, &cmd.a)) return std::nullopt;
        return cmd;
    };
    // g goes into a and v into b: "c=slider&g=24&v=10" gives a = 24, b = 10.
    auto two = [&](CommandKind kind, int glo, int ghi, int lo, int hi) -> std::optional<Command> {
        cmd.kind = kind;
        if (!number(g, glo, ghi, &cmd.a) || !number(v, lo, hi, &cmd.b)) return std::nullopt;
        return cmd;
    };
    if (c == "brightness") return one(CommandKind::brightness, 0, 64);
    if (c == "speed") return one(CommandKind::speed, 1, 25);
    if (c == "alloff") return one(CommandKind::allOff, 0, 1);
    if (c == "battery") return one(CommandKind::battery, 0, 1);
    if (c == "mode") return one(CommandKind::mode, 0, 29);
    if (c == "step") {
        // number alone would also take "0" or "-01"; only "-1" and "1" pass.
        if (v != "-1" && v != "1") return std::nullopt;
        return one(CommandKind::step, -1, 1);
    }
    if (c == "effect") return one(CommandKind::effect, 0, 999);
    if (c == "slider") return two(CommandKind::slider, 20, 33, 0, 63);
    if (c == "channel") return two(CommandKind::channel, 0, 17, 1, 64);
    if (c == "usb") return two(CommandKind::usb, 0, 5, 0, 1);
    if (c == "output") return two(CommandKind::output, 1, 8, 0, 1);
    if (c == "resetchannels") return Command{CommandKind::resetChannels};
    // A language needs a non-empty name without '/'; a source may be empty or hold '/'.
    if (c == "language" || c == "source") {
        if (c == "language" && t.empty()) return std::nullopt;
        if (t.find('/') != std::string::npos && c == "language") return std::nullopt;
        return Command{c == "language" ? CommandKind::language : CommandKind::source, 0, 0, t};
    }
    if (c == "serial") {
        cmd.kind = CommandKind::serial;
        cmd.text = t;
        if (!number(v, 0, 1, &cmd.a)) return std::nullopt;
        return cmd;
    }
    return std::nullopt;
}

// Trims blanks around each ';'-separated part and returns the raw value of the first exact name
// match, with no decoding. A cookie with an empty value looks the same as an absent one.
std::string cookieValue(std::string_view header, std::string_view name) {
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view part = header.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        const size_t eq = part.find('=');
        if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
        start = end + 1;
    }
    return {};
}

// Any control byte, blank, DEL, non-ASCII byte, '/', '@' or '\\' refuses the header. A bracketed
// name keeps its brackets and may be followed only by ":PORT". An unbracketed one splits at its
// first ':', so "a:b:c" fails the port check.
bool splitHost(std::string_view host, std::string* name, int* portOut) {
    if (host.empty() || host.size() > 255) return false;
    for (char c : host)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f || c == '/' ||
            c == '@' || c == '\\')
            return false;
    std::string_view n = host;
    std::string_view p;
    if (host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        n = host.substr(0, close + 1);
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            p = rest.substr(1);
            if (p.empty()) return false;
        }
    } else {
        const size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            n = host.substr(0, colon);
            p = host.substr(colon + 1);
            if (p.empty()) return false;
        }
    }
    if (n.empty()) return false;
    int v = -1;
    if (!p.empty() && !port(p, &v)) return false;
    *name = lower(n);
    *portOut = v;
    return true;
}

bool hostAllowed(std::string_view host, const std::vector<std::string>& names, int listenPort) {
    std::string name;
    int p = -1;
    if (!splitHost(host, &name, &p)) return false;
    // No port counts as 80, so a bare "name" passes only when listening on 80.
    if (p == -1 ? listenPort != 80 : p != listenPort) return false;
    // Example: "LocalHost.:8080" on port 8080 splits into "localhost." and 8080, loses the dot and
    // matches "localhost".
    if (name.size() > 1 && name.back() == '.') name.pop_back();   // "localhost." is localhost
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return lower(n) == name; });
}

bool originAllowed(std::string_view origin, std::string_view host) {
    if (origin.empty() || host.empty()) return false;
    constexpr std::string_view scheme = "http://";
    if (origin.substr(0, scheme.size()) != scheme) return false;
    // Letter case aside, the rest must equal the Host value, so an origin with a trailing '/' is
    // refused.
    return lower(origin.substr(scheme.size())) == lower(host);
}

// After "127.", any digits with exactly three dots in all count; the size of each part is not
// checked.
bool isLoopback(std::string_view a) {
    if (a == "localhost" || a == "::1" || a == "[::1]" || a == "ip6-localhost") return true;
    if (a.substr(0, 4) != "127.") return false;
    int dots = 0;
    for (char c : a) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

bool parseListenAddress(std::string_view text, std::string* address, int* portOut) {
    std::string_view a;
    std::string_view p = text;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find("]:");
        // close < 2 refuses "[]:", so a bracketed address has at least one character.
        if (close == std::string_view::npos || close < 2) return false;
        a = text.substr(1, close - 1);
        p = text.substr(close + 2);
        for (char c : a)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    } else {
        const size_t colon = text.rfind(':');
        if (colon != std::string_view::npos) {
            a = text.substr(0, colon);
            p = text.substr(colon + 1);
            // A ':' left after splitting at the last one means an unbracketed IPv6 address, which
            // is refused.
            if (a.empty() || a.find(':') != std::string_view::npos) return false;
            for (char c : a)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
        }
    }
    int v = 0;
    if (!port(p, &v)) return false;
    *address = std::string(a);
    *portOut = v;
    return true;
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else if (c == '<') {
                    out += "\\u003c";   // never closes a script element
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        // A whole UTF-8 sequence, or U+FFFD for a broken one.
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // Lead bytes C0, C1, F5 and above, and stray continuation bytes, get length 0. A sequence
        // cut off by the end of text fails i + len <= n.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
        if (ok && len == 3) {
            // Two bytes suffice: with the third byte's bits left at zero, cp >= 0x800 refuses
            // overlong forms and the range test refuses surrogates, e.g. ED A0 80 gives 0xD800.
            // The four-byte test below works the same way.
            const unsigned cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6);
            ok = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok && len == 4) {
            const unsigned cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12);
            ok = cp >= 0x10000 && cp <= 0x10FFFF;
        }
        if (ok) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            // Only the lead byte is skipped and the rest are judged again, so ED A0 80 becomes
            // three U+FFFD.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
    return out;
}

// The empty line is found by looking ahead from each '\n' to a following "\n" or "\r\n", so a head
// whose last "\r\n" has only half arrived stays incomplete.
HeadState checkHead(std::string_view bytes, size_t maxBytes, int maxFields) {
    size_t start = 0;
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
    int lines = 0;
    for (size_t i = start; i < bytes.size() && i - start < maxBytes; ++i) {
        if (bytes[i] != '\n') continue;
        // A line ends: the head ends with the first empty one.
        const size_t next = i + 1;
        const bool bare = next < bytes.size() && bytes[next] == '\n';
        if (bare || (next + 1 < bytes.size() && bytes[next] == '\r' && bytes[next + 1] == '\n')) {
            // lines counts the lines ended before this one, i.e. the fields after the request
            // line: a request line and 3 fields give lines = 3 here.
            return lines > maxFields || start > maxBytes ? HeadState::tooLarge : HeadState::complete;
        }
        if (++lines > maxFields + 1) return HeadState::tooLarge;   // the request line and the fields
    }
    // Without the empty line, tooLarge needs more than maxBytes bytes past the blank lines;
    // exactly maxBytes stays incomplete.
    return bytes.size() > start + maxBytes || start > maxBytes ? HeadState::tooLarge : HeadState::incomplete;
}

}  // namespace lv::web
