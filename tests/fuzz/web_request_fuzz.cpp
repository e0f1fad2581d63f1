// What the control page's server reads from a request: the form-encoded
// log-in body and WebSocket commands, the Cookie, Host and Origin headers,
// and the texts it writes back as JSON. The first byte picks the reader.
// Whatever the bytes: no crash, commands always in range, decoded texts
// without control characters, JSON strings always valid UTF-8 and closed.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "web/web_protocol.h"

namespace {

using lvfuzz::check;
using namespace lv::web;

// Reads each character's length from its lead byte (0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3,
// 11110xxx 4, anything else fails) and requires every following byte to be 10xxxxxx. For example,
// C3 A9 gives C3 >> 5 == 6, so length 2, and A9 & C0 == 0x80 passes.
bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Kinds without a case here get only the text checks at the end, and those text checks apply to
// every kind.
void checkCommand(const Command& c) {
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    switch (c.kind) {
    case CommandKind::brightness: check(in(c.a, 0, 64), "brightness"); break;
    case CommandKind::speed: check(in(c.a, 1, 25), "speed"); break;
    case CommandKind::allOff:
    case CommandKind::battery: check(in(c.a, 0, 1), "flag"); break;
    case CommandKind::mode: check(in(c.a, 0, 29), "mode"); break;
    case CommandKind::step: check(c.a == -1 || c.a == 1, "step"); break;
    case CommandKind::effect: check(in(c.a, 0, 999), "effect"); break;
    case CommandKind::slider: check(in(c.a, 20, 33) && in(c.b, 0, 63), "slider"); break;
    case CommandKind::channel: check(in(c.a, 0, 17) && in(c.b, 1, 64), "channel"); break;
    case CommandKind::usb: check(in(c.a, 0, 5) && in(c.b, 0, 1), "usb"); break;
    case CommandKind::output: check(in(c.a, 1, 8) && in(c.b, 0, 1), "output"); break;
    case CommandKind::language: check(!c.text.empty() && c.text.find('/') == std::string::npos, "language"); break;
    case CommandKind::serial: check(in(c.a, 0, 1), "serial"); break;
    default: break;
    }
    check(c.text.size() <= 200, "text length");
    for (unsigned char ch : c.text) check(ch >= 0x20 && ch != 0x7F, "control character in a text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lvfuzz::Bytes in{data, size};
    const uint8_t pick = in.take();
    const std::string text(in.rest());
    // pick % 6 chooses the reader: 0 the form, 1 a command, 2 the cookie, 3 Host and Origin, 4 the
    // listen address, and any other value the JSON writer; for example, pick 11 gives 5, the JSON
    // case.
    switch (pick % 6) {
    case 0: {
        const auto form = parseForm(text);
        if (form) {
            check(form->size() <= 16, "too many pairs");
            for (const auto& [k, v] : *form)
                for (unsigned char ch : k + v) check(ch >= 0x20 && ch != 0x7F, "control character in a pair");
        }
        break;
    }
    case 1:
        if (const auto c = parseCommand(text)) checkCommand(*c);
        break;
    case 2: {
        const std::string v = cookieValue(text, "lv_session");
        check(v.find(';') == std::string::npos, "a cookie value runs into the next");
        break;
    }
    case 3: {
        const std::vector<std::string> names = {"localhost", "127.0.0.1", "[::1]"};
        // The host counts only against these three names with port 8080.
        const bool ok = hostAllowed(text, names, 8080);
        // When the Host is accepted, an origin built from that same Host must be accepted too.
        if (ok) check(originAllowed("http://" + text, text), "own origin refused");
        // (a request whose Host is not ours is refused before its Origin counts)
        if (ok) check(!originAllowed("http://evil.example", text), "foreign origin taken");
        std::string name;
        int port = 0;
        // A port of -1 is accepted alongside a real port 1..65535.
        if (splitHost(text, &name, &port)) check(port == -1 || (port >= 1 && port <= 65535), "port range");
        break;
    }
    case 4: {
        std::string address;
        int port = 0;
        if (parseListenAddress(text, &address, &port)) check(port >= 1 && port <= 65535, "listen port");
        break;
    }
    default: {
        const std::string j = jsonString(text);
        check(j.size() >= 2 && j.front() == '"' && j.back() == '"', "unclosed JSON string");
        check(validUtf8(j), "JSON string not UTF-8");
        // Walks only the bytes between the closing quotes. A backslash skips the byte after it, so
        // an escaped quote is not taken for an unescaped one: in "a\"b", the loop steps from the
        // backslash straight to b.
        for (size_t i = 1; i + 1 < j.size(); ++i) {
            const unsigned char ch = static_cast<unsigned char>(j[i]);
            check(ch >= 0x20 && ch != '<', "raw control character or '<' in JSON");
            if (ch == '\\') ++i;   // an escape and the character it escapes
            else check(ch != '"', "unescaped quote in JSON");
        }
        break;
    }
    }
    return 0;
}
