#include "ui/port_status.h"

#include <QFontMetrics>
#include <QPointer>
#include <QTimer>
#include <QWidget>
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

// A message for one pass (the first start's hint, a help that did not
// open): in front of the status text until one pass has scrolled by.
std::string oncePrefix;
QPointer<QTimer> hintTimer;
std::string lastText;
uint32_t lastRgb = 0xFF8000;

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

// How long one pass of a text takes: the first wait, then the steps from
// the right edge until it has left on the left.
int onePassMs(const QString& text) {
    const int width = QFontMetrics(noticeParams.font).horizontalAdvance(text);
    const int pixels = noticeParams.width + 4 + width + 8;
    const int steps = (pixels + std::max(1, noticeParams.stepPixels) - 1) / std::max(1, noticeParams.stepPixels);
    return static_cast<int>(std::max<uint32_t>(500, noticeParams.initialDelay)) +
           steps * std::max(1, noticeParams.stepInterval);
}

void endHint() {
    oncePrefix.clear();
    replaceNotice(QString::fromStdString(lastText), lastRgb | 0xff000000u);
}

void show() {
    if (oncePrefix.empty()) {
        replaceNotice(QString::fromStdString(lastText), lastRgb | 0xff000000u);
        return;
    }
    const QString text = onceAnd(lastText);
    replaceNotice(text, lastRgb | 0xff000000u);
    if (!hintTimer) {
        hintTimer = new QTimer(window(0));
        hintTimer->setObjectName(QStringLiteral("noticeOnce"));
        hintTimer->setSingleShot(true);
        QObject::connect(hintTimer, &QTimer::timeout, endHint);
    }
    hintTimer->start(onePassMs(text));   // from the start of this text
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
    delete hintTimer.data();
    lastText.clear();
}

std::string portStateForDialog() {
    if (serialEnabled.load() != 1) return extraText(ExtraText::portOff);
    return portStatusSentence(status);
}

void showStatusNotice(const std::string& text, uint32_t rgb) {
    lastText = text;
    lastRgb = rgb;
    show();
}

void startStatusNotice(bool firstStart) {
    oncePrefix = firstStart ? extraText(ExtraText::brightnessHint) : std::string();
    lastText = noDeviceText.get();
    lastRgb = 0xFF8000;
    show();
}

void showNoticeOnce(const std::string& message) {
    if (message.empty()) return;
    oncePrefix = message;
    show();
}

bool noticeOnceShown() { return !oncePrefix.empty(); }

}  // namespace lv
