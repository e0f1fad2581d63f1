// Which terminals the data port may drive: serial lines only. A user's
// terminal, the system console and the text screens of the computer are
// terminals too, and frames written there (with the line set raw at 9600)
// would take them over.
#pragma once

#include <string>

namespace lv {

enum class TerminalVerdict {
    serialLine,       // a serial driver, a device behind it, rfcomm, a pseudo-terminal
    ownTerminal,      // /dev/tty: the terminal of the program itself
    console,          // /dev/console or a device the kernel's console runs on
    virtualConsole,   // /dev/ttyN: a text screen of this computer
    session,          // a shell or login runs on it (some process's controlling terminal)
    notSerial,        // any other kind of terminal (a pseudo-terminal's master side)
};

// What is known about a terminal device.
struct TerminalFacts {
    unsigned major = 0;
    unsigned minor = 0;
    bool serialDriver = false;    // TIOCGSERIAL answers
    bool hasDevice = false;       // a device stands behind it (/sys/dev/char/M:m/device)
    bool systemConsole = false;   // listed in /sys/class/tty/console/active
    bool session = false;         // some process's controlling terminal
};

// The verdict on a terminal (pure).
TerminalVerdict judgeTerminal(const TerminalFacts& facts);

// The facts about the open terminal fd (the system's folders looked at;
// whether a session runs on it only where nothing else refuses it).
TerminalFacts terminalFacts(int fd);

// Why a terminal of that verdict is not used, in words; empty for a serial
// line.
std::string terminalRefusal(TerminalVerdict verdict);

}  // namespace lv
