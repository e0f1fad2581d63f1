// The page's readers of request data and its small pure helpers.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "analysis/pause.h"
#include "app/knob_math.h"
#include "app/parameters.h"
#include "app/state.h"
#include "web/lws_library.h"
#include "web/web_engine.h"
#include "web/web_guard.h"
#include "web/web_listen.h"
#include "web/web_password.h"
#include "web/web_protocol.h"
#include "web/ws_frame_check.h"

namespace {

using namespace lv;
using namespace lv::web;

TEST(WebForm, DecodesPairsAndRefusesBadInput) {
    // parseForm splits on & and =, decodes %XX and + (a space), and keeps keys with an empty value
    // or no "=" at all, which gives 4 pairs here. formValue gives "" for an empty and for a
    // missing key alike.
    const auto f = parseForm("c=source&t=alsa_input.pci%2D0000+analog&empty=&flag");
    ASSERT_TRUE(f);
    EXPECT_EQ(formValue(*f, "c"), "source");
    EXPECT_EQ(formValue(*f, "t"), "alsa_input.pci-0000 analog");
    EXPECT_EQ(formValue(*f, "empty"), "");
    EXPECT_EQ(formValue(*f, "missing"), "");
    EXPECT_EQ(f->size(), 4u);
    // Escaped multi-byte text and escaped & and = decode to raw bytes without splitting the pair.
    EXPECT_EQ(formValue(*parseForm("password=%D0%BF%D0%B0%26%3D"), "password"), "\xD0\xBF\xD0\xB0&=");

    // Refused are a cut escape, a non-hex escape, and escapes that decode to line feed, DEL or
    // NUL.
    const char* bad[] = {"a=%", "a=%4", "a=%zz", "a=%0A", "a=%7F", "a=b%00c"};
    for (const char* text : bad) EXPECT_FALSE(parseForm(text)) << text;
    // maxFormBytes is the largest length accepted, inclusive.
    EXPECT_FALSE(parseForm(std::string(maxFormBytes + 1, 'a')));
    EXPECT_TRUE(parseForm(std::string(maxFormBytes, 'a')));
    std::string many;
    for (int i = 0; i < 17; ++i) many += "k=v&";
    // Seventeen "k=v" pairs are more than parseForm takes.
    EXPECT_FALSE(parseForm(many));
}

TEST(WebCommands, EachCommandInRangeAndNothingElse) {
    struct Case {
        const char* message;
        bool ok;
        CommandKind kind;
        int a, b;
        const char* text;
    };
    // The cases pin the edges: brightness 0–64, speed 1–25, mode up to 29, step only -1 or 1,
    // slider gadget 20–33 with value 0–63, channel 1–17 with 0–64, output 1–8 with 0 or 1. Numbers
    // must be plain decimal, with no exponent or leading space. Where g is given, a holds g and b
    // holds v; serial keeps v in a. Unknown commands such as exit are refused.
    const Case cases[] = {
        {"c=brightness&v=0", true, CommandKind::brightness, 0, 0, ""},
        {"c=brightness&v=64", true, CommandKind::brightness, 64, 0, ""},
        {"c=brightness&v=65", false, {}, 0, 0, ""},
        {"c=brightness&v=-1", false, {}, 0, 0, ""},
        {"c=brightness&v=1e1", false, {}, 0, 0, ""},
        {"c=brightness&v= 5", false, {}, 0, 0, ""},
        {"c=brightness", false, {}, 0, 0, ""},
        {"c=speed&v=1", true, CommandKind::speed, 1, 0, ""},
        {"c=speed&v=0", false, {}, 0, 0, ""},
        {"c=speed&v=26", false, {}, 0, 0, ""},
        {"c=alloff&v=1", true, CommandKind::allOff, 1, 0, ""},
        {"c=alloff&v=2", false, {}, 0, 0, ""},
        {"c=battery&v=0", true, CommandKind::battery, 0, 0, ""},
        {"c=mode&v=29", true, CommandKind::mode, 29, 0, ""},
        {"c=mode&v=30", false, {}, 0, 0, ""},
        {"c=step&v=-1", true, CommandKind::step, -1, 0, ""},
        {"c=step&v=1", true, CommandKind::step, 1, 0, ""},
        {"c=step&v=0", false, {}, 0, 0, ""},
        {"c=effect&v=3", true, CommandKind::effect, 3, 0, ""},
        {"c=slider&g=20&v=0", true, CommandKind::slider, 20, 0, ""},
        {"c=slider&g=33&v=63", true, CommandKind::slider, 33, 63, ""},
        {"c=slider&g=19&v=5", false, {}, 0, 0, ""},
        {"c=slider&g=34&v=5", false, {}, 0, 0, ""},
        {"c=slider&g=24&v=64", false, {}, 0, 0, ""},
        {"c=channel&g=17&v=64", true, CommandKind::channel, 17, 64, ""},
        {"c=channel&g=0&v=0", false, {}, 0, 0, ""},
        {"c=channel&g=18&v=1", false, {}, 0, 0, ""},
        {"c=usb&g=5&v=1", true, CommandKind::usb, 5, 1, ""},
        {"c=usb&g=6&v=1", false, {}, 0, 0, ""},
        {"c=output&g=1&v=0", true, CommandKind::output, 1, 0, ""},
        {"c=output&g=8&v=1", true, CommandKind::output, 8, 1, ""},
        {"c=output&g=0&v=1", false, {}, 0, 0, ""},
        {"c=output&g=9&v=0", false, {}, 0, 0, ""},
        {"c=output&g=1&v=2", false, {}, 0, 0, ""},
        {"c=output&v=1", false, {}, 0, 0, ""},
        {"c=resetchannels", true, CommandKind::resetChannels, 0, 0, ""},
        {"c=language&t=English", true, CommandKind::language, 0, 0, "English"},
        {"c=language&t=", false, {}, 0, 0, ""},
        {"c=language&t=..%2Fsettings", false, {}, 0, 0, ""},
        {"c=source&t=", true, CommandKind::source, 0, 0, ""},
        {"c=source&t=lvsink.monitor", true, CommandKind::source, 0, 0, "lvsink.monitor"},
        {"c=serial&t=ttyUSB0&v=1", true, CommandKind::serial, 1, 0, "ttyUSB0"},
        {"c=serial&t=&v=0", true, CommandKind::serial, 0, 0, ""},
        {"c=serial&t=ttyUSB0", false, {}, 0, 0, ""},
        {"c=exit", false, {}, 0, 0, ""},
        {"", false, {}, 0, 0, ""},
        {"garbage", false, {}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto got = parseCommand(c.message);
        ASSERT_EQ(got.has_value(), c.ok) << c.message;
        if (!got) continue;
        EXPECT_EQ(got->kind, c.kind) << c.message;
        EXPECT_EQ(got->a, c.a) << c.message;
        EXPECT_EQ(got->b, c.b) << c.message;
        EXPECT_EQ(got->text, c.text) << c.message;
    }
    // A 201-character source name is over the length parseCommand accepts.
    EXPECT_FALSE(parseCommand("c=source&t=" + std::string(201, 'x')));
}

TEST(WebHeaders, CookiesHostsAndOrigins) {
    // A cookie name matches whole only; names that merely contain it as prefix or suffix give "".
    EXPECT_EQ(cookieValue("a=1; lv_session=abc; b=2", "lv_session"), "abc");
    EXPECT_EQ(cookieValue("lv_session=abc", "lv_session"), "abc");
    EXPECT_EQ(cookieValue("xlv_session=abc; lv_session2=d", "lv_session"), "");
    EXPECT_EQ(cookieValue("", "lv_session"), "");

    const std::vector<std::string> names = {"localhost", "127.0.0.1", "[::1]", "myboard", "192.168.1.20"};
    struct Case {
        const char* host;
        int port;
        bool ok;
    };
    // Host names are compared ignoring case, and one trailing dot is allowed. The port must match
    // exactly; a Host with no port passes only when the port is 80. Extra text anywhere is
    // refused: a longer domain, user info, a space, an unclosed bracket, or characters after the
    // port.
    const Case hosts[] = {
        {"127.0.0.1:8080", 8080, true},   {"LOCALHOST:8080", 8080, true}, {"localhost.:8080", 8080, true},
        {"[::1]:8080", 8080, true},       {"myboard:8080", 8080, true},   {"192.168.1.20:8080", 8080, true},
        {"127.0.0.1:8081", 8080, false},  {"127.0.0.1", 8080, false},     {"localhost", 80, true},
        {"evil.example:8080", 8080, false}, {"127.0.0.1.evil.example:8080", 8080, false},
        {"", 8080, false},                {":8080", 8080, false},         {"127.0.0.1:", 8080, false},
        {"127.0.0.1:8080x", 8080, false}, {"user@127.0.0.1:8080", 8080, false}, {"[::1:8080", 8080, false},
        {"127.0.0.1 :8080", 8080, false},
    };
    for (const Case& c : hosts) EXPECT_EQ(hostAllowed(c.host, names, c.port), c.ok) << c.host;

    EXPECT_TRUE(originAllowed("http://127.0.0.1:8080", "127.0.0.1:8080"));
    EXPECT_TRUE(originAllowed("http://LocalHost:8080", "localhost:8080"));
    EXPECT_FALSE(originAllowed("", "127.0.0.1:8080"));
    EXPECT_FALSE(originAllowed("null", "127.0.0.1:8080"));
    EXPECT_FALSE(originAllowed("http://evil.example", "127.0.0.1:8080"));
    EXPECT_FALSE(originAllowed("http://127.0.0.1:8081", "127.0.0.1:8080"));
    EXPECT_FALSE(originAllowed("https://127.0.0.1:8080", "127.0.0.1:8080"));
}

// A request head as it comes in, cut anywhere: whole, too large by bytes
// or by fields, or still coming.
TEST(WebHeaders, RequestHeadSizeAndFields) {
    using H = HeadState;
    const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n";
    std::string fields;
    for (int i = 0; i < 5; ++i) fields += "X-" + std::to_string(i) + ": v\r\n";
    struct Case {
        std::string bytes;
        H state;
    };
    // checkHead(bytes, 100, 4) caps the head at 100 bytes and 4 fields. Each "X-n: v\r\n" is 8
    // bytes, so substr(0, 32) holds exactly 4 fields. A head already over the byte cap is tooLarge
    // before its end arrives, and leading empty lines count toward the cap.
    const Case cases[] = {
        {get + "\r\n", H::complete},
        {get + "\r\nbody after the head", H::complete},
        {"GET / HTTP/1.0\n\n", H::complete},                    // bare line feeds
        {"\r\n\r\n" + get + "\r\n", H::complete},               // empty lines before the request
        {get, H::incomplete},
        {get + "\r", H::incomplete},
        {"GET / HTTP/1.1\r\nX: " + std::string(90, 'x'), H::tooLarge},    // over 100 bytes, no end yet
        {"GET / HTTP/1.1\r\nX: " + std::string(90, 'x') + "\r\n\r\n", H::tooLarge},
        {"GET / HTTP/1.1\r\n" + fields.substr(0, 4 * 8) + "\r\n", H::complete},   // 4 fields
        {"GET / HTTP/1.1\r\n" + fields + "\r\n", H::tooLarge},                      // 5 fields
        {"GET / HTTP/1.1\r\n" + fields, H::tooLarge},
        {std::string(120, '\n'), H::tooLarge},                   // nothing but empty lines
    };
    for (const Case& c : cases) EXPECT_EQ(checkHead(c.bytes, 100, 4), c.state) << c.bytes;
}

// One WebSocket frame: a text frame of `length` bytes, masked or not, in
// the shortest length form.
std::string wsFrame(size_t length, bool masked) {
    std::string f = "\x81";
    const char bit = masked ? '\x80' : '\0';
    if (length < 126) {
        // Lengths under 126 fit the 7 length bits of the second byte beside the mask bit.
        f += static_cast<char>(bit | static_cast<char>(length));
    } else if (length <= 0xffff) {
        f += static_cast<char>(bit | 126);
        // Lengths up to 0xffff follow marker 126 as 16 bits, high byte first (shifts 8, then 0).
        for (int s = 8; s >= 0; s -= 8) f += static_cast<char>((length >> s) & 0xff);
    } else {
        f += static_cast<char>(bit | 127);
        // Larger lengths follow marker 127 as 64 bits, shifts 56 down to 0.
        for (int s = 56; s >= 0; s -= 8) f += static_cast<char>((length >> s) & 0xff);
    }
    // The key is written but the payload is left as plain 'p' bytes, not XORed with it.
    if (masked) f += "\x11\x22\x33\x44";
    return f + std::string(length, 'p');
}

// How much of `stream`, coming in two pieces split at `split`, is passed on
// before a frame without the mask bit; npos when every frame is masked.
size_t passedBeforeUnmasked(std::string_view stream, size_t split) {
    FrameWalk w;
    // One FrameWalk is fed both pieces, so its state carries across the split. If the first piece
    // already reached an unmasked frame, its count alone is returned; otherwise the second count
    // is added to the split.
    const size_t a = walkFrames(&w, stream.substr(0, split));
    if (w.unmasked) return a;
    const size_t b = walkFrames(&w, stream.substr(split));
    return w.unmasked ? split + b : std::string::npos;
}

TEST(WebFrames, EveryClientFrameMustBeMasked) {
    const std::string head = "GET /ws HTTP/1.1\r\nHost: a\r\nUpgrade: websocket\r\n\r\n";
    std::string masked;
    // One frame at each edge of the length forms: 0–125 in the second byte, 126–65535 in 16 bits,
    // 65536 in 64 bits.
    for (size_t length : {0, 5, 125, 126, 300, 65535, 65536}) masked += wsFrame(length, true);
    struct Case {
        std::string what;
        std::string stream;
        size_t unmaskedAt;
    };
    const size_t npos = std::string::npos;
    const std::string bare = "GET /ws HTTP/1.1\nHost: a\n\n";
    // unmaskedAt is the stream offset of the unmasked frame's first byte. For "an unmasked 16-bit
    // length" that is the head plus 11 bytes for the masked 5-byte frame (2 header, 4 key, 5
    // payload). "GET / HTTP/1.1" plus "\n\r\n" is 17 bytes. "\n\r\r\n" ends no head, so the frame
    // after it is never seen as a frame.
    const Case cases[] = {
        {"masked frames of each length form", head + masked, npos},
        {"an unmasked frame after them", head + masked + wsFrame(10, false) + wsFrame(3, true), head.size() + masked.size()},
        {"an unmasked one first", head + wsFrame(0, false), head.size()},
        {"an unmasked 16-bit length", head + wsFrame(5, true) + wsFrame(200, false), head.size() + 11},
        {"bare line feeds end the head", bare + wsFrame(10, false), bare.size()},
        {"empty lines before the request", "\r\n\r\n" + bare + wsFrame(10, false), 4 + bare.size()},
        {"\\n\\r\\n ends the head", "GET / HTTP/1.1\n\r\n" + wsFrame(1, false), 17},
        {"no head end yet", "GET / HTTP/1.1\r\nX: \n\r\r\n" + wsFrame(1, false), npos},
    };
    for (const Case& c : cases) {
        // Every split point, from nothing in the first piece to everything in it.
        for (size_t split = 0; split <= c.stream.size(); ++split) {
            // Split after its first byte, the frame began in the first piece.
            const size_t want = c.unmaskedAt != npos && split == c.unmaskedAt + 1 ? split : c.unmaskedAt;
            ASSERT_EQ(passedBeforeUnmasked(c.stream, split), want) << c.what << ", split at " << split;
        }
        // One byte at a time.
        FrameWalk w;
        size_t at = 0;
        while (at < c.stream.size() && !w.unmasked) at += walkFrames(&w, std::string_view(c.stream).substr(at, 1)) ? 1 : 0;
        EXPECT_EQ(w.unmasked, c.unmaskedAt != npos) << c.what;
        if (w.unmasked) {
            EXPECT_EQ(at, c.unmaskedAt + 1) << c.what;   // its first byte had been passed on
        }
    }
    // A masked stream ends between frames; one cut inside a frame does not.
    FrameWalk w;
    // A stream of whole masked frames is passed through entirely and leaves the walk at a frame
    // boundary.
    EXPECT_EQ(walkFrames(&w, head + masked), head.size() + masked.size());
    EXPECT_TRUE(atFrameStart(w));
    // The first 7 of this frame's 8 header bytes (type, length marker, 16-bit length, 3 of the 4
    // key bytes) are passed on, yet the walk stays inside the frame.
    EXPECT_EQ(walkFrames(&w, wsFrame(300, true).substr(0, 7)), 7u);
    EXPECT_FALSE(atFrameStart(w));
}

// The server's frames (never masked) walked to each frame's end, as the
// relay does before it closes a connection with a frame of its own.
TEST(WebFrames, ServerFramesEndWhereTheNextBegins) {
    const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";
    const std::string a = wsFrame(126, false), b = wsFrame(70000, false), c = wsFrame(0, false);
    const std::string stream = answer + a + b + c;
    FrameWalk w;
    // fromClient false lets unmasked frames through. The expected pieces show that with the third
    // argument set, each call stops at the end of the 101 answer or of one frame. b's 70000 bytes
    // take the 64-bit length form.
    w.fromClient = false;
    std::string_view rest = stream;
    std::vector<size_t> pieces;
    while (!rest.empty()) {
        const size_t n = walkFrames(&w, rest, true);
        ASSERT_GT(n, 0u);
        ASSERT_TRUE(atFrameStart(w));
        pieces.push_back(n);
        rest.remove_prefix(n);
    }
    EXPECT_EQ(pieces, (std::vector<size_t>{answer.size(), a.size(), b.size(), c.size()}));
    EXPECT_FALSE(w.unmasked);
}

TEST(WebFrames, HeadsThatAskForAWebSocket) {
    // The Upgrade header is matched ignoring case and with or without a space, and a
    // Sec-WebSocket-Key line alone also counts.
    EXPECT_TRUE(namesWebSocket("GET /ws HTTP/1.1\r\nUpgrade: websocket\r\n\r\n"));
    EXPECT_TRUE(namesWebSocket("GET /ws HTTP/1.1\r\nupgrade:WebSocket\r\n\r\n"));
    EXPECT_TRUE(namesWebSocket("GET /ws HTTP/1.1\r\nSec-WebSocket-Key: x\r\n\r\n"));
    EXPECT_FALSE(namesWebSocket("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
    EXPECT_FALSE(namesWebSocket("GET / HTTP/1.1\r\nUpgrade: h2c\r\n\r\n"));
    // Only the head counts: a log-in whose password says "websocket" is no upgrade.
    EXPECT_FALSE(namesWebSocket("POST /login HTTP/1.1\r\nContent-Length: 18\r\n\r\npassword=websocket"));
    // Here leading empty lines are skipped, bare line feeds end the head, and "websocket" in the
    // request line's path is enough.
    EXPECT_TRUE(namesWebSocket("\r\nGET /websocket HTTP/1.1\n\nbody"));
}

TEST(WebAddresses, ListenAddressAndLoopback) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        int port;
    };
    // A bare number is a port with an empty address, and IPv6 hosts need brackets, which are
    // stripped. Refused are port 0 or above 65535, an empty or unbracketed IPv6 host, a space, and
    // trailing text; on refusal the outputs are not checked.
    const Case cases[] = {
        {"8080", true, "", 8080},          {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"0.0.0.0:80", true, "0.0.0.0", 80}, {"[::]:8080", true, "::", 8080},
        {"[::1]:9", true, "::1", 9},       {"myboard.local:8080", true, "myboard.local", 8080},
        {"0", false, "", 0},               {"65536", false, "", 0},  {"", false, "", 0},
        {":8080", false, "", 0},           {"::1:8080", false, "", 0}, {"[]:8080", false, "", 0},
        {"a b:8080", false, "", 0},        {"8080x", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string address = "unchanged";
        int port = -5;
        ASSERT_EQ(parseListenAddress(c.text, &address, &port), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(address, c.address) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
    // Any 127.x.y.z address, ::1 and localhost count as loopback; the wildcard addresses and
    // lookalike names do not.
    for (const char* a : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) EXPECT_TRUE(isLoopback(a)) << a;
    for (const char* a : {"0.0.0.0", "::", "192.168.1.2", "127.0.0.1.example", "myboard"}) EXPECT_FALSE(isLoopback(a)) << a;
}

TEST(WebJson, EscapesAndRepairsText) {
    EXPECT_EQ(jsonString("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"");
    EXPECT_EQ(jsonString("</script>"), "\"\\u003c/script>\"");
    EXPECT_EQ(jsonString(std::string("\x01", 1)), "\"\\u0001\"");
    EXPECT_EQ(jsonString("Трио <=<"), "\"Трио \\u003c=\\u003c\"");
    // Broken UTF-8: a lone continuation byte, a cut sequence, an encoded surrogate, an overlong form.
    EXPECT_EQ(jsonString("\x80"), "\"\xEF\xBF\xBD\"");
    EXPECT_EQ(jsonString("\xD0"), "\"\xEF\xBF\xBD\"");
    EXPECT_EQ(jsonString("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
    EXPECT_EQ(jsonString("\xC0\xAF"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // No lead byte above 0xF4 (found by the fuzz target web_request).
    EXPECT_EQ(jsonString("\xFF\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
    EXPECT_EQ(jsonString("\xF8\x88\x80\x80\x80"), "\"" + [] {
        std::string r;
        for (int i = 0; i < 5; ++i) r += "\xEF\xBF\xBD";
        return r;
    }() + "\"");
    // A valid 4-byte sequence is kept as it is.
    EXPECT_EQ(jsonString("\xF0\x9F\x8E\xB5"), "\"\xF0\x9F\x8E\xB5\"");
}

// Every value of both knobs is reached, and the angle found lies in the
// knob's usable range.
TEST(WebKnobs, EveryValueHasAnAngle) {
    // angleForKnobValue inverts knobValue for 0–64 on the right knob and 1–25 on the left.
    // Right-knob angles avoid the range from 100 to 170, and applyDeadZone leaves them unchanged.
    for (int v = 0; v <= 64; ++v) {
        const float a = angleForKnobValue(v, lv::rightKnobMin, lv::rightKnobMax);
        EXPECT_EQ(lv::knobValue(a, lv::rightKnobMin, lv::rightKnobMax), v) << v;
        EXPECT_FALSE(a > 100.0f && a < 170.0f) << a;
        EXPECT_EQ(lv::applyDeadZone(a, a), a);
    }
    for (int v = 1; v <= 25; ++v) {
        const float a = angleForKnobValue(v, lv::leftKnobMin, lv::leftKnobMax);
        EXPECT_EQ(lv::knobValue(a, lv::leftKnobMin, lv::leftKnobMax), v) << v;
    }
}

TEST(WebPassword, OnlyTheRightPasswordMatchesItsSaltedHash) {
    // hashPassword gives an argon2id string with a new salt on each call, so two hashes of one
    // password differ yet both match it. The plain password does not appear in the hash. A
    // password one character short, an empty password, an empty hash and an unparsable hash do not
    // match.
    const std::string h1 = hashPassword("correct horse");
    const std::string h2 = hashPassword("correct horse");
    ASSERT_EQ(h1.rfind("$argon2id$", 0), 0u) << h1;
    EXPECT_NE(h1, h2);   // salted
    EXPECT_EQ(h1.find("correct"), std::string::npos);
    EXPECT_TRUE(passwordMatches(h1, "correct horse"));
    EXPECT_TRUE(passwordMatches(h2, "correct horse"));
    EXPECT_FALSE(passwordMatches(h1, "correct hors"));
    EXPECT_FALSE(passwordMatches(h1, ""));
    EXPECT_FALSE(passwordMatches("", "correct horse"));
    EXPECT_FALSE(passwordMatches("$argon2id$garbage", "correct horse"));
}

// The server's library and the TLS libraries it brings are mapped only once
// the page starts: an engine without the page never pays for them.
TEST(WebLibrary, LoadedOnlyWhenThePageStarts) {
    // Reads this process's whole /proc/self/maps and searches it for the name.
    auto mapped = [](const char* name) {
        std::ifstream maps("/proc/self/maps");
        std::stringstream all;
        all << maps.rdbuf();
        return all.str().find(name) != std::string::npos;
    };
    // Nothing in this binary may load the library before this point, or these first checks fail.
    EXPECT_FALSE(mapped("libwebsockets"));
    EXPECT_FALSE(mapped("libssl"));
    std::string error;
    ASSERT_NE(lv::web::loadLws(&error), nullptr) << error;
    EXPECT_TRUE(mapped("libwebsockets"));
    // Repeated calls return the same handle.
    EXPECT_EQ(lv::web::loadLws(&error), lv::web::loadLws(&error));
}

// The delay sliders show the seconds of quiet the analysis really waits:
// counted here by running the pause detection on silent blocks.
TEST(WebSliders, DelaysShowTheSecondsTheAnalysisWaits) {
    // For each position, both delay sliders (gadgets 23 and 26) are set, and the pause detection
    // runs on silent blocks until effects start. The block counts are then compared with the
    // seconds that controlsJson shows.
    for (const int position : {0, 1, 20, 63}) {
        for (const int gadget : {23, 26}) {
            paramSliderPos[gadget - firstParamSlider] = position;
            recomputeSliderParameter(gadget);
        }
        lv::AnalysisParams params;
        params.effectDelay = effectDelay.load();
        params.backgroundDelay = backgroundDelay.load();
        params.pauseLevel = 1.0f;
        lv::AnalysisState state;
        int background = 0, effects = 0;
        for (int block = 1; block < 2000 && !effects; ++block) {
            lv::detectPause(state, params, 0.0f);
            if (state.backgroundActive && !background) background = block;
            if (state.effectsActive) effects = block;
        }
        ASSERT_GT(effects, 0);
        const std::string json = controlsJson();
        for (const auto& [gadget, blocks] : {std::pair{23, effects}, std::pair{26, background}}) {
            char want[64];
            // A block is 1024 samples at 44100 Hz, so 53 blocks show as 53 × 1024 / 44100 ≈ 1.23
            // s.
            std::snprintf(want, sizeof want, "\"p\":%d,\"v\":\"%.2f s\"}", position, blocks * 1024.0 / 44100.0);
            const size_t at = json.find("{\"g\":" + std::to_string(gadget) + ",");
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(json.substr(json.find("\"p\":", at), std::strlen(want)), want) << gadget << " at " << position;
        }
    }
    EXPECT_EQ(lv::quietBlocksUntil(2.5f, 0.049f), 53);   // 2.548 > 2.5 before the 53rd block
    // In the same way, 11 × 0.049 = 0.539 is the first sum over 0.5, so 12.
    EXPECT_EQ(lv::quietBlocksUntil(0.5f, 0.049f), 12);
}

// Room for a new connection: each address keeps to its share, and the
// idle connections that never logged in go first, from the fullest address.
TEST(WebGuard, ConnectionSharesAndWhoMakesRoom) {
    const auto t0 = GuardClock::now();
    Connections open;
    int key = 0;
    // Keys are addresses of entries in a static array, so each connection gets a distinct key.
    // `age` is how many seconds ago the connection was last active.
    static int slots[200];
    auto add = [&](const std::string& peer, int age, bool trusted) {
        Connection c;
        c.peer = peer;
        c.lastActive = t0 - std::chrono::seconds(age);
        c.trusted = trusted;
        const void* k = &slots[key++];
        open[k] = c;
        return k;
    };
    const void* victim = nullptr;
    EXPECT_TRUE(admitConnection(open, "10.0.0.1", &victim));
    EXPECT_EQ(victim, nullptr);
    // A peer at its share: its own oldest idle connection makes room.
    const void* oldest = nullptr;
    for (int i = 0; i < connectionsPerPeer; ++i) {
        const void* k = add("10.0.0.2", i, i == connectionsPerPeer - 1);
        if (i == connectionsPerPeer - 2) oldest = k;
    }
    EXPECT_TRUE(admitConnection(open, "10.0.0.2", &victim));
    EXPECT_EQ(victim, oldest);   // the oldest was trusted: the next oldest goes
    EXPECT_TRUE(admitConnection(open, "10.0.0.3", &victim));
    EXPECT_EQ(victim, nullptr);  // another peer is not held up
    // Every connection of the peer logged in: nothing to close, refused.
    for (auto& [k, c] : open) c.trusted = true;
    EXPECT_FALSE(admitConnection(open, "10.0.0.2", &victim));
    // All connections in use: the fullest address's longest idle one goes.
    open.clear();
    key = 0;
    // maxConnections connections spread over 9 addresses by p % 9, each aged p seconds.
    for (int p = 0; p < maxConnections; ++p) add("10.1.0." + std::to_string(p % 9), p, false);
    EXPECT_TRUE(admitConnection(open, "10.2.0.1", &victim));
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(open.at(victim).peer, "10.1.0.0");   // 8 of 64 from .0 .. .0 holds one more
    // The connections on .0 are aged 0, 9, …, 63 s, so the victim must be one of its last two.
    EXPECT_GE(t0 - open.at(victim).lastActive, std::chrono::seconds(54));
}

TEST(WebGuard, WrongPasswordsWaitPerAddressTheRightOneOnceASecond) {
    const auto t0 = GuardClock::now();
    LoginTries tries;
    EXPECT_EQ(loginWait(tries, t0), 0);
    // loginResult records a try and returns the wait in seconds. One failure plus six more bring
    // it to 30. Even so, loginWait lets a try through one second after the last check, and a right
    // password then clears the failures.
    EXPECT_EQ(loginResult(&tries, false, t0), 1);
    EXPECT_GT(loginWait(tries, t0 + std::chrono::milliseconds(500)), 0);
    int wait = 0;
    for (int i = 0; i < 6; ++i) wait = loginResult(&tries, false, t0);
    EXPECT_EQ(wait, 30);
    // Slowed for 30 s, yet checked again a second after the last check.
    EXPECT_GT(loginWait(tries, t0 + std::chrono::milliseconds(900)), 0);
    EXPECT_EQ(loginWait(tries, t0 + std::chrono::seconds(1)), 0);
    EXPECT_EQ(loginResult(&tries, true, t0 + std::chrono::seconds(1)), 0);
    EXPECT_EQ(loginWait(tries, t0 + std::chrono::seconds(1)), 0);
    EXPECT_EQ(tries.failures, 0);
}

// Every spelling of "every address", interface names and loopback names.
TEST(WebListen, AddressesInAnySpelling) {
    // Each entry gives an interface name, an address, then three flags. As the cases show, the
    // link-local fe80::1 never appears in `others`.
    const std::vector<InterfaceAddress> machine = {
        {"lo", "127.0.0.1", false, true, false},   {"lo", "::1", true, true, false},
        {"eth0", "192.168.1.20", false, false, false}, {"eth0", "fe80::1", true, false, true},
        {"eth0", "2001:db8::20", true, false, false},
    };
    struct Case {
        std::string address;
        bool ok, every, loopback;
        std::string shown;
        std::vector<std::string> others;
    };
    const Case cases[] = {
        {"", true, false, true, "127.0.0.1", {}},
        {"localhost", true, false, true, "127.0.0.1", {}},
        {"127.0.0.5", true, false, true, "127.0.0.5", {}},
        {"::1", true, false, true, "[::1]", {}},
        {"0.0.0.0", true, true, false, "127.0.0.1", {"192.168.1.20", "[2001:db8::20]"}},
        {"::", true, true, false, "127.0.0.1", {"192.168.1.20", "[2001:db8::20]"}},
        {"0::0", true, true, false, "127.0.0.1", {"192.168.1.20", "[2001:db8::20]"}},
        {"0:0:0:0:0:0:0:0", true, true, false, "127.0.0.1", {"192.168.1.20", "[2001:db8::20]"}},
        {"eth0", true, false, false, "192.168.1.20", {"192.168.1.20"}},
        {"lo", true, false, true, "127.0.0.1", {}},
        {"192.168.1.20", true, false, false, "192.168.1.20", {"192.168.1.20"}},
        {"wlan9", false, false, false, "", {}},
        {"board.example", false, false, false, "", {}},
    };
    for (const Case& c : cases) {
        ListenPlan plan;
        ListenError error;
        ASSERT_EQ(planListen(c.address, 8080, machine, "board", &plan, &error), c.ok) << c.address;
        if (!c.ok) {
            EXPECT_EQ(error.kind, ListenError::notAddress);
            EXPECT_EQ(error.detail, "lo, eth0");
            continue;
        }
        EXPECT_EQ(plan.every, c.every) << c.address;
        EXPECT_EQ(plan.loopbackOnly, c.loopback) << c.address;
        EXPECT_EQ(plan.shown, c.shown) << c.address;
        EXPECT_EQ(plan.others, c.others) << c.address;
        // Every plan accepts the loopback names. "board" and "board.local" are accepted only when
        // the plan is not loopback-only, and the wildcard addresses themselves are never accepted
        // as hosts.
        const auto has = [&](const std::string& h) { return hostAllowed(h + ":8080", plan.hosts, 8080); };
        EXPECT_TRUE(has("localhost") && has("127.0.0.1") && has("[::1]")) << c.address;
        EXPECT_EQ(has("board"), !c.loopback) << c.address;
        EXPECT_EQ(has("board.local"), !c.loopback) << c.address;
        EXPECT_EQ(has("192.168.1.20"), c.every || c.address == "eth0" || c.address == "192.168.1.20") << c.address;
        EXPECT_FALSE(has("0.0.0.0") || has("[::]")) << c.address;
    }
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "2001:db8:1:2:3:4:5:6", &v6.sin6_addr);
    // An IPv6 peer is keyed by its /64 prefix, so addresses in one /64 share a key. An IPv4-mapped
    // address is keyed as plain IPv4.
    EXPECT_EQ(peerKey(reinterpret_cast<sockaddr*>(&v6)), "2001:db8:1:2::/64");
    inet_pton(AF_INET6, "::ffff:10.0.0.7", &v6.sin6_addr);
    EXPECT_EQ(peerKey(reinterpret_cast<sockaddr*>(&v6)), "10.0.0.7");
}

}  // namespace
