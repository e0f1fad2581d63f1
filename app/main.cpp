// Entry of the lumivexor executable: picks the command from the arguments.
// The window is a program of its own beside this one (lumivexor-window), so
// that the headless engine never loads the widget libraries.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/display_probe.h"
#include "app/headless_signals.h"
#include "app/safe_text.h"
#include "app/user_dir.h"
#include "mqtt/mqtt.h"
#include "web/web.h"
#include "network/find_lights.h"

namespace {

// Printed to stdout for --help and -h, and to stderr after an unknown command.
const char* const usageText =
    "Usage:\n"
    "  lumivexor                        start: the window where there is a display\n"
    "                                   (DISPLAY or WAYLAND_DISPLAY set and\n"
    "                                   answering), otherwise the headless engine\n"
    "  lumivexor --user-dir             the same, in the per-user folder\n"
    "                                   ($XDG_CONFIG_HOME/lumivexor, by default\n"
    "                                   ~/.config/lumivexor; made on first use)\n"
    "  lumivexor --headless [options]   run the engine without the window\n"
    "      --input FILE|-               read sound from an audio file, or raw\n"
    "                                   s16le stereo 44100 Hz from standard input\n"
    "      --loop                       play the --input file over and over\n"
    "      --source NAME|monitor|default  capture from this sound-server source;\n"
    "                                   monitor (nothing saved): what the default\n"
    "                                   output plays; default: the default source\n"
    "      --serial PORT                send frames to this serial port (saved)\n"
    "      --mode N                     display mode 0..29 (saved)\n"
    "      --brightness PERCENT         overall brightness 0..100 (saved)\n"
    "      --web [ADDRESS:]PORT         the control page in the browser on this\n"
    "                                   port (saved; off: no page). Only this\n"
    "                                   machine reaches it, unless an ADDRESS\n"
    "                                   such as 0.0.0.0 is given: that needs\n"
    "                                   --web-password first\n"
    "      --mqtt [USER@]HOST[:PORT]    a device of Home Assistant (or any MQTT\n"
    "                                   client) through this broker (saved; off:\n"
    "                                   none). mqtts://HOST or port 8883: TLS\n"
    "      --mqtt-prefix PREFIX         Home Assistant's discovery prefix (saved;\n"
    "                                   homeassistant by default)\n"
    "      --output SPEC                a network light output, e.g.\n"
    "                                   'ddp 192.168.1.50 pixels=144' (repeatable,\n"
    "                                   saved; --output none clears them)\n"
    "      --user-dir                   work in the per-user folder\n"
    "      --quiet                      no terminal preview\n"
    "  lumivexor --list-sources         list the capture sources\n"
    "  lumivexor --web-password [--user-dir]\n"
    "                                   set the control page's password (only\n"
    "                                   its salted hash is stored)\n"
    "  lumivexor --mqtt-password [--user-dir]\n"
    "                                   set the MQTT broker's password (kept as\n"
    "                                   typed, readable by you only: the client\n"
    "                                   must send it)\n"
    "  lumivexor --find-lights          list WLED controllers (mDNS) and OLA\n"
    "                                   universes with their --output lines\n"
    "  lumivexor analyse FILE [--settings PATH]\n"
    "                                   print the levels the analysis gives for\n"
    "                                   each 1024-frame block of an audio file\n"
    "  lumivexor --help | --version\n";

// Whether to start the window: a display is named and answers. One that is
// named but does not answer is said, and the engine runs headless.
bool windowWanted() {
    // Without a named display the engine runs headless silently; only a named display that fails
    // windowCanOpenHere is reported.
    if (!lv::displayNamed(lv::displayEnvironment())) return false;
    std::string reason;
    if (lv::windowCanOpenHere(&reason)) return true;
    lv::sayOnStderr("lumivexor", reason + ": running headless, without the window");
    return false;
}

// The window program beside this executable, with no arguments; returns
// only when it cannot be started.
void startWindow(char** argv) {
    // The window program gets only argv[0]; none of this process's other arguments are passed on.
    char* plain[] = {argv[0], nullptr};
    char self[4096];
    // readlink does not end the buffer with a null, so one byte is held back and set below. A
    // failed or empty read returns, and main goes on to the headless run.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = '\0';
    std::string path(self);
    // Keeps the directory with its trailing slash, so the window program is looked for beside this
    // executable.
    path.resize(path.rfind('/') + 1);
    path += "lumivexor-window";
    // platformDisplay() is released before execv, which on success replaces this process and never
    // returns. The message after it runs only when the exec fails.
    lv::platformDisplay().release();
    execv(path.c_str(), plain);
    lv::sayOnStderr("lumivexor", "cannot start the window (" + path + ": " + std::strerror(errno) +
                                     "); running headless");
}

}  // namespace

int main(int argc, char** argv) {
    // A stop from now on waits for the handlers of the engine or of the
    // window program (this process becomes one of them); the other commands
    // let it through at once.
    lv::holdExitSignals();
    // --user-dir alone still starts the window; next to other arguments it is an engine option
    // left to runHeadless.
    const bool userDir = argc == 2 && std::strcmp(argv[1], "--user-dir") == 0;
    // When startWindow returns, control falls through to the headless run with the same arguments.
    if ((argc == 1 || userDir) && windowWanted()) {
        std::string error;
        // The user folder is entered here only for the window. On the headless path "--user-dir"
        // stays in args for runHeadless.
        if (userDir && !lv::enterUserFolder(&error)) {
            lv::sayOnStderr("lumivexor", error);
            return 1;
        }
        startWindow(argv);
    }
    lv::Args args(argv + 1, argv + argc);
    if (!args.empty()) {
        const std::string& first = args[0];
        // Among the dashed commands, only --help, --version, --list-sources and --mqtt-password
        // release the exit signals. --web-password and --find-lights keep them held, like the
        // engine. Undashed ones such as analyse and -h release them.
        const bool engine = first == "--headless" || (first.rfind("--", 0) == 0 && first != "--help" &&
                                                      first != "--version" && first != "--list-sources" &&
                                                      first != "--mqtt-password");
        if (!engine) lv::releaseExitSignals();
        if (first == "--help" || first == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        }
        if (first == "--version") {
            std::printf("lumivexor %s\n", LV_VERSION);
            return 0;
        }
        // analyse and --list-sources get the arguments after the command. The password commands
        // get the raw argc and argv and read their options from argv[2] on.
        if (first == "analyse") return lv::runAnalyse(lv::Args(args.begin() + 1, args.end()));
        if (first == "--web-password") return lv::web::runWebPasswordCommand(argc, argv);
        if (first == "--mqtt-password") return lv::mqtt::runMqttPasswordCommand(argc, argv);
        if (first == "--list-sources") return lv::listSources(lv::Args(args.begin() + 1, args.end()));
        if (first == "--find-lights") {
            // --find-lights takes no options, so anything after it is a usage error with status 2.
            if (args.size() > 1) {
                std::fprintf(stderr, "lumivexor: --find-lights takes no options\n");
                return 2;
            }
            return lv::net::findLights();
        }
        // Any remaining first argument that starts with "--" is an engine option, and the whole
        // list, first element included, goes to runHeadless.
        if (first != "--headless" && first.rfind("--", 0) != 0) {
            lv::sayOnStderr("lumivexor", "unknown command '" + first + "'");
            std::fputs(usageText, stderr);
            return 2;
        }
    }
    // No arguments at all also land here, when no window was wanted or the window could not be
    // started.
    return lv::runHeadless(args);
}
