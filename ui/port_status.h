// What the window tells the user about the serial data port: its state
// (sending, cannot open and why, gone, back) in the status notice below the
// display and in the connection dialog, in the chosen language; and the
// first start's hint to turn the BRIGHTNESS knob up. Main thread only.
#pragma once

#include <QRgb>
#include <string>

#include "devices/serial_report.h"

namespace lv {

enum class PortState { none, sending, failed, gone };

struct PortStatus {
    PortState state = PortState::none;
    std::string name;    // the port as asked for
    int error = 0;       // failed: errno of the open
    bool noName = false; // failed: the name names no port
    bool back = false;   // sending again after it had gone
};

// ---- pure parts ------------------------------------------------------------
// The status after a report of the port code.
PortStatus nextPortStatus(const PortStatus& old, const SerialReport& report);
// The short reason for a failed open, in the current language.
std::string portFailureReason(int error, bool noName);
// The sentence for a status (empty for none), in the current language.
std::string portStatusSentence(const PortStatus& status);

// ---- the window's part --------------------------------------------------------
// Follows the data port (serialReportHook) and gives the status notice its
// port part (portNoticeText): the notice tells the port's state while
// serial output is on.
void installPortStatus();
const PortStatus& portStatus();
void resetPortStatus();   // tests
// What the connection dialog shows under "Send frames": the sentence, or
// that sending is off.
std::string portStateForDialog();

// The status notice of the window (the engine's notice hook lands here):
// the ticker with that text. While the brightness hint or another message
// holds the notice, the text waits for the end of a pass.
void showStatusNotice(const std::string& text, uint32_t rgb);
// How many passes the first start's hint holds the notice.
constexpr int hintPasses = 3;
// Start-up: the first text of the notice. On a first start the brightness
// hint comes in front of it and holds the notice until the brightness knob
// is turned (brightnessKnobTurned) or it has passed hintPasses times.
void startStatusNotice(bool firstStart);
// A message that scrolls by once in front of the status text (a help that
// did not open, the sound capture's news); while another message holds the
// notice, the two go together.
void showNoticeOnce(const std::string& message);
// Whether such a message (or the hint) is still in the notice.
bool noticeOnceShown();
// The engine's names (mode, effect): shown at once, or, while the hint or
// a message holds the notice, when it lets go (the last one).
void showNameWhenFree(const std::string& text, uint32_t rgb, int delayMs);
// A notice that scrolls in place of the status (the effect's name when the
// effects start): at once, or when the hint or a message lets go.
void showNoticeWhenFree(const std::string& text, uint32_t rgb);
// The user turned the brightness knob: the hint has done its work.
void brightnessKnobTurned();

}  // namespace lv
