#include "ui/port_status.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/extra_texts.h"
#include "app/state.h"
#include "devices/detection.h"
#include "ui/connection_dialog.h"
#include "ui/notice.h"
#include "ui/registry.h"

namespace lv {

namespace {

PortStatus status;

// A message in front of the status text (the first start's hint, a help
// that did not open): it holds the notice for a number of passes of the
// ticker. Meanwhile the status is kept for later (a changed one is taken at
// the end of a pass) and names from the engine wait.
std::string oncePrefix;
int passesLeft = 0;
QString heldText;          // what the ticker scrolls while the message holds
std::string lastText;
uint32_t lastRgb = 0xFF8000;
struct WaitingName {
    bool waiting = false;
    std::string text;
    uint32_t rgb = 0;
    int delayMs = 0;     // shown still this long; 0: it scrolls at once
} waitingName;

void onSerialReport(const SerialReport& report) {
    status = nextPortStatus(status, report);
    refreshConnectionDialogPortState();
    showDeviceStatus();
}

std::string portNotice(bool* sending) {
    if (sending) *sending = status.state == PortState::sending;
    if (serialEnabled.load() != 1) return {};
    return portStatusSentence(status);
}

QString onceAnd(const std::string& text) {
    return QString::fromStdString(oncePrefix) + QStringLiteral("   \u2022   ") + QString::fromStdString(text);
}

void show() {
    if (oncePrefix.empty()) {
        replaceNotice(QString::fromStdString(lastText), lastRgb | 0xff000000u);
        return;
    }
    heldText = onceAnd(lastText);
    replaceNotice(heldText, lastRgb | 0xff000000u);
}

// The message has had its passes (or the knob was turned): the status
// alone, then a name that waited. A name shown still meanwhile (a value
// while a control moves) keeps its time; the status scrolls after it.
void endOnce() {
    if (oncePrefix.empty()) return;
    oncePrefix.clear();
    passesLeft = 0;
    heldText.clear();
    if (nameShown()) {
        noticeParams.text = QString::fromStdString(lastText);
        noticeParams.colour = lastRgb | 0xff000000u;
    } else {
        show();
    }
    if (waitingName.waiting) {
        waitingName.waiting = false;
        if (waitingName.delayMs > 0)
            showNameUtf8(waitingName.text, waitingName.rgb, waitingName.delayMs);
        else
            replaceNoticeUtf8(waitingName.text, waitingName.rgb);
    }
}

// The ticker's text has crossed the strip once.
void passEnded() {
    if (oncePrefix.empty() || noticeParams.text != heldText) return;
    if (--passesLeft <= 0) {
        endOnce();
        return;
    }
    if (onceAnd(lastText) != heldText) show();   // the status changed meanwhile
}

// A name shown still by the user's own doing (a mode chosen, a value) has
// ended: the held message comes back.
bool afterName() {
    if (oncePrefix.empty()) return false;
    show();
    return true;
}

}  // namespace

PortStatus nextPortStatus(const PortStatus& old, const SerialReport& r) {
    PortStatus s;
    s.name = r.name;
    switch (r.event) {
    case SerialEvent::opened:
        s.state = PortState::sending;
        s.back = old.state == PortState::gone && old.name == r.name;
        break;
    case SerialEvent::lost:
        s.state = PortState::gone;
        break;
    case SerialEvent::failed:
        // A port that went away stays "gone" while it is tried again.
        if (old.state == PortState::gone && old.name == r.name) return old;
        s.state = PortState::failed;
        s.error = r.error;
        s.noName = r.path.empty();
        break;
    }
    return s;
}

std::string portFailureReason(int error, bool noName) {
    if (noName) return extraText(ExtraText::reasonBadName);
    switch (error) {
    case EACCES:
    case EPERM: return extraText(ExtraText::reasonAccess);
    case ENOENT:
    case ENODEV:
    case ENXIO: return extraText(ExtraText::reasonAbsent);
    case EBUSY: return extraText(ExtraText::reasonBusy);
    case ENOTTY: return extraText(ExtraText::reasonNotSerial);
    default: return std::strerror(error);
    }
}

std::string portStatusSentence(const PortStatus& s) {
    switch (s.state) {
    case PortState::none: return {};
    case PortState::sending:
        return fillIn(extraText(s.back ? ExtraText::portBack : ExtraText::portSending), s.name);
    case PortState::failed:
        return fillIn(extraText(ExtraText::portCannotOpen), s.name, portFailureReason(s.error, s.noName));
    case PortState::gone: return fillIn(extraText(ExtraText::portGone), s.name);
    }
    return {};
}

void installPortStatus() {
    serialReportHook = onSerialReport;
    portNoticeText = portNotice;
}

const PortStatus& portStatus() { return status; }

void resetPortStatus() {
    status = PortStatus{};
    oncePrefix.clear();
    passesLeft = 0;
    heldText.clear();
    waitingName = WaitingName{};
    lastText.clear();
}

std::string portStateForDialog() {
    if (serialEnabled.load() != 1) return extraText(ExtraText::portOff);
    return portStatusSentence(status);
}

void showStatusNotice(const std::string& text, uint32_t rgb) {
    lastText = text;
    lastRgb = rgb;
    if (oncePrefix.empty()) show();   // else the held message takes it at the end of a pass
}

void startStatusNotice(bool firstStart) {
    noticePassEnded = passEnded;
    noticeAfterName = afterName;
    oncePrefix = firstStart ? extraText(ExtraText::brightnessHint) : std::string();
    passesLeft = firstStart ? hintPasses : 0;
    waitingName = WaitingName{};
    lastText = noDeviceText.get();
    lastRgb = 0xFF8000;
    show();
}

void showNoticeOnce(const std::string& message) {
    if (message.empty()) return;
    noticePassEnded = passEnded;
    noticeAfterName = afterName;
    // A message that still holds the notice (the first start's hint, one
    // said a moment ago) keeps its place: the new one joins it, unless the
    // line grows too long to read in one pass.
    if (oncePrefix.empty() || oncePrefix.size() + message.size() > 600) {
        oncePrefix = message;
        passesLeft = 1;
    } else if (oncePrefix.find(message) == std::string::npos) {
        oncePrefix += "   \xe2\x80\xa2   " + message;
        passesLeft = std::max(passesLeft, 1);
    }
    show();
}

bool noticeOnceShown() { return !oncePrefix.empty(); }

void showNameWhenFree(const std::string& text, uint32_t rgb, int delayMs) {
    if (oncePrefix.empty()) {
        showNameUtf8(text, rgb, delayMs);
        return;
    }
    waitingName = WaitingName{true, text, rgb, delayMs};
}

void showNoticeWhenFree(const std::string& text, uint32_t rgb) {
    if (oncePrefix.empty()) {
        replaceNoticeUtf8(text, rgb);
        return;
    }
    waitingName = WaitingName{true, text, rgb, 0};
}

void brightnessKnobTurned() { endOnce(); }

}  // namespace lv
