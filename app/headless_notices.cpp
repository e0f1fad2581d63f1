/*
 * Turns serial port reports and capture notices into lines that go through reportError under
 * "lumivexor". Serial reports pass through serialReportText. The portLost flag records whether the
 * last event was a loss, so a later open says "is back" and a failure during the loss says
 * nothing. A text identical to the previous one is not repeated. installEngineNotices connects
 * both handlers.
 */
#include "app/headless_notices.h"

#include <cerrno>
#include <cstring>

#include "analysis/audio_notices.h"
#include "app/hooks.h"
#include "app/state.h"

namespace lv {

namespace {

std::string portText(const SerialReport& r) {
    std::string text = "serial port " + r.name;
    // The path is added only when it differs from the name, as in "serial port COM3 (/dev/ttyS2)".
    if (!r.path.empty() && r.path != r.name) text += " (" + r.path + ")";
    return text;
}

std::string failureReason(const SerialReport& r) {
    switch (r.error) {
    case EACCES:
    case EPERM:
        return "permission denied. Serial ports belong to the group dialout: add yourself with "
               "'sudo usermod -aG dialout $USER', then log out and in again";
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "there is no such device. Check the cable, the adapter or the Bluetooth link (rfcomm), "
               "and the port name (--serial PORT, or \"Connect\" in settings.ini)";
    case EBUSY:
        return "another program is using it. Close that program (a terminal program, ModemManager, "
               "another copy of Lumivexor)";
    case ENOTTY:
        return "it is not a serial port";
    default:
        // Any other errno is reported with the system's own wording from strerror.
        return std::strerror(r.error);
    }
}

// Main thread (the port code's).
bool portLost = false;
std::string lastPortText;

void onSerial(const SerialReport& r) {
    // While serial output is off, reports are ignored completely, and portLost is not updated
    // either.
    if (serialEnabled.load() != 1) return;
    // The text is worded from the state before this event; only afterwards does a loss or an open
    // update portLost.
    const std::string text = serialReportText(r, portLost);
    if (r.event == SerialEvent::lost) portLost = true;
    if (r.event == SerialEvent::opened) portLost = false;
    if (text.empty() || text == lastPortText) return;
    lastPortText = text;
    reportError("lumivexor", text);
}

void onSound(int what, const std::string& a1, const std::string& a2) {
    reportError("lumivexor", audioNoticeWords(static_cast<AudioNotice>(what), a1, a2));
}

}  // namespace

std::string serialReportText(const SerialReport& r, bool wasLost) {
    switch (r.event) {
    case SerialEvent::opened:
        return portText(r) + (wasLost ? " is back: sending frames again" : " opened: sending frames");
    case SerialEvent::lost:
        return portText(r) + " went away (unplugged, or the link was lost); trying again every 2 s";
    case SerialEvent::failed:
        // While the port is lost, repeated open failures stay silent; the loss message already
        // said it is tried every 2 s.
        if (wasLost) return {};
        // An empty path means the given name could not be turned into a port path at all.
        if (r.path.empty())
            return "'" + r.name + "' is no serial port name: use COM1..COM64, ttyUSB0, ttyACM0, rfcomm0 "
                   "or a path under /dev (--serial PORT, or \"Connect\" in settings.ini)";
        if (!r.refusal.empty())
            return "cannot use " + portText(r) + ": " + r.refusal + ". Name the serial port the lights hang on "
                   "(--serial PORT, or \"Connect\" in settings.ini)";
        return "cannot open " + portText(r) + ": " + failureReason(r) + ". Trying again every 2 s";
    }
    return {};
}

void installEngineNotices() {
    serialReportHook = onSerial;
    hooks.soundNotice = onSound;
}

}  // namespace lv
