// What the page sends and what the server checks, as pure functions over
// the request's bytes: the form-encoded messages (log-in body, WebSocket
// commands), the cookie header, the Host and Origin headers. libwebsockets
// parses HTTP itself; these take only the values it hands over.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lv::web {

// Longest form message or log-in body taken; anything longer is refused.
constexpr size_t maxFormBytes = 1024;

// "a=1&b=x%20y" into its pairs, '+' as a blank, %XX decoded. Nothing (no
// value) for text over maxFormBytes, a bad %-escape, a control character
// after decoding other than none at all, or more than 16 pairs.
std::optional<std::vector<std::pair<std::string, std::string>>> parseForm(std::string_view text);

// The value of the first pair named key; empty when absent.
std::string formValue(const std::vector<std::pair<std::string, std::string>>& form, std::string_view key);

// One command of the page, checked and in range.
enum class CommandKind {
    brightness,      // a = right knob value 0..64
    speed,           // a = left knob value 1..25
    allOff,          // a = 1 all channels off, 0 on again
    battery,         // a = 1 ask the device for its battery level, 0 done
    mode,            // a = display mode 0..29
    step,            // a = -1 previous, +1 next (mode, or effect while effects play)
    effect,          // a = effect list entry 0..
    slider,          // a = parameter slider 20..33, b = position 0..63
    channel,         // a = channel 0..17, b = slider position 1..64
    resetChannels,   // every channel slider of the mode to 32
    language,        // text = language name
    source,          // text = capture source name (empty: the default)
    serial,          // text = port name, a = 1 send frames, 0 not
    usb,             // a = slot 0..5, b = 1 enabled, 0 not
    output,          // a = network output 1..8, b = 1 on, 0 off
};

struct Command {
    CommandKind kind;
    int a = 0;
    int b = 0;
    std::string text;
};

// A WebSocket message ("c=slider&g=24&v=10") as a command; nothing for an
// unknown command, a missing or out-of-range number, or a text over 200
// bytes.
std::optional<Command> parseCommand(std::string_view message);

// The value of cookie `name` in a Cookie header ("a=1; lv_session=xyz");
// empty when absent.
std::string cookieValue(std::string_view header, std::string_view name);

// A Host header's name (lower case, IPv6 in brackets kept) and port (-1
// when none is given); false for a malformed header.
bool splitHost(std::string_view host, std::string* name, int* port);

// Whether a request's Host header names this server: one of `names`
// (compared without letter case) with the listening port, or without a port
// when the port is 80. Stops requests for another name that resolves here
// (DNS rebinding).
bool hostAllowed(std::string_view host, const std::vector<std::string>& names, int port);

// Whether an Origin header is this page's own: exactly "http://" + the
// (already allowed) Host header. A missing origin is refused.
bool originAllowed(std::string_view origin, std::string_view host);

// Whether the text is a loopback address or name ("127.0.0.1", "::1",
// "localhost", "127.x.y.z").
bool isLoopback(std::string_view address);

// "[ADDRESS:]PORT" of --web: the address (empty: loopback) and the port
// 1..65535. An IPv6 address goes in brackets ("[::]:8080"). False for
// anything else.
bool parseListenAddress(std::string_view text, std::string* address, int* port);

// A request's head as it comes in: complete (its empty line has come),
// too large (more than maxBytes before the empty line, or more than
// maxFields header lines), or not yet whole. Empty lines before the request
// line (allowed by HTTP) count against the limit too.
enum class HeadState { incomplete, complete, tooLarge };
HeadState checkHead(std::string_view bytes, size_t maxBytes, int maxFields);

// text as a JSON string literal, quotes included. Bytes that are not valid
// UTF-8 become U+FFFD.
std::string jsonString(std::string_view text);

}  // namespace lv::web
