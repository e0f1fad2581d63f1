// The control page in the browser: a small HTTP + WebSocket server of the
// engine's own, on a thread of its own. It shows the lights live and takes
// the controls the window has; its commands run on the main thread through
// the same functions the window and the keys use.
//
// The engine reaches it only through the hook table (app/hooks.h, the page's
// second listener) and the few calls below; it never waits for the page.
#pragma once

#include <string>

namespace lv::web {

// What a command of the page does, where the program running it has its own
// way (main thread). The engine's own functions are filled in by default;
// the window replaces them with its commands, so its widgets follow.
struct WebLinks {
    void (*chooseMode)(int mode);
    void (*stepModeOrEffect)(int direction);    // "<" (-1) and ">" (+1)
    void (*chooseEffect)(int index);            // entry of the effect list
    void (*chooseLanguage)(const std::string& name);
    void (*setAllChannelsOff)(int on);
    void (*battery)(int down);                  // 1 asks for the battery level, 0 ends the request
    void (*resetChannels)();
    void (*keyIntervalChanged)();               // after the key-speed slider moved
    void (*chooseSource)(const std::string& name);   // null: the source cannot be changed here
    void (*controlsChanged)();                  // knobs or sliders moved: show them
    // The network light outputs for the status and their switches, as a
    // JSON array of {"g": slot 1..8, "n": name, "s": state, "ok": true|false,
    // "e": 1 on | 0 off}; null: this program has none.
    std::string (*networkOutputs)();
    // Switches network output `slot` (1..8) on or off; null: none.
    void (*setNetworkOutput)(int slot, int on);
};
WebLinks& links();

// Starts the server on "[ADDRESS:]PORT" (an empty address: loopback only).
// Any address other than loopback needs the password set first. False with
// the reason, in words for the user, when it cannot start. Main thread.
bool startWebServer(const std::string& listen, std::string* error);

// Stops it and waits for its thread (tests; the program just exits).
void stopWebServer();

// The address a browser on this machine opens ("http://127.0.0.1:8080/"),
// empty while the server is off.
std::string webPageAddress();

// The addresses a phone on the same network may open, one per line; empty
// when the server listens on loopback only.
std::string webNetworkAddresses();

// The file the password's hash is kept in: "web-password" in the working
// folder, beside settings.ini.
constexpr const char* passwordFile = "web-password";

// lumivexor --web-password [--user-dir]: asks for the password twice (or
// reads one line from standard input when it is no terminal) and stores its
// salted hash. The exit code.
int runWebPasswordCommand(int argc, char** argv);

}  // namespace lv::web
