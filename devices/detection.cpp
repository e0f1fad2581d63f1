// Device detection: the 500 ms tick that keeps the slot table in step with
// the attached light devices and tells the user about them.
#include "devices/detection.h"

#include "app/extra_texts.h"
#include "app/hooks.h"
#include "app/wake.h"

namespace lv {

std::mutex slotLock;
std::array<HidShared, usbSlots> hidHandles;
std::array<std::string, usbSlots> hidProducts;
std::array<std::atomic<int>, usbSlots> hidPresent{};
std::atomic<int> hidCount{0};
std::atomic<int> hidCountShown{0};
std::atomic<int> remotePresent{0};
std::atomic<int> remoteGeneration{0};
std::atomic<int> remoteLost{0};
std::atomic<int> remoteOpenFailed{0};

namespace {

// After a change the slots are looked at again on this many ticks, so that
// a device announced before udev lets us open it is opened once it can be.
constexpr int settleTicks = 4;
// With hot-plug events a tick looks at the bus only after an event, yet at
// least this often (events that never reach us, as in some containers).
constexpr int lookEveryTicks = 20;

// Main thread.
std::string shownStatus;  // the status text last shown
int settling = 0;         // ticks left that look again
int networkShown = 0;     // network outputs sending when the status was last shown
int sinceLook = 0;        // ticks since the bus was last looked at

// Byte length of the first n UTF-8 characters of s (all of s if shorter).
std::size_t utf8Prefix(const std::string& s, int n) {
    std::size_t i = 0;
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --n;
    }
    return i;
}

// Start of the last UTF-8 character of a non-empty s.
std::size_t utf8LastStart(const std::string& s) {
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

// Re-opens every present slot and closes the others; returns which slots hold
// a handle. The old handles are dropped outside the lock.
std::array<bool, usbSlots> reopenSlots() {
    std::array<HidShared, usbSlots> fresh;
    std::array<std::string, usbSlots> products;
    std::array<bool, usbSlots> open{};
    std::array<bool, usbSlots> present{};
    for (int s = 0; s < usbSlots; ++s) {
        present[s] = hidPresent[s].load() == 1;
        if (!present[s]) continue;
        fresh[s] = hidShare(hidOpenDevice(lightProductId, lightVendorId, anyVersion, s));
        products[s] = hidProductString(fresh[s].get());
        open[s] = fresh[s] != nullptr;
    }
    int opened = 0;
    for (bool o : open) opened += o ? 1 : 0;
    lightDevicesOpen = opened;
    std::array<HidShared, usbSlots> old;
    {
        std::lock_guard<std::mutex> g(slotLock);
        for (int s = 0; s < usbSlots; ++s) {
            old[s] = std::move(hidHandles[s]);
            hidHandles[s] = std::move(fresh[s]);
            // A slot that emptied keeps its last product string.
            if (present[s]) hidProducts[s] = std::move(products[s]);
        }
    }
    return open;
}

// Whether a read or write through a slot's handle failed.
bool slotFailed() {
    std::lock_guard<std::mutex> g(slotLock);
    for (const auto& h : hidHandles) {
        if (hidDeviceFailed(h.get())) return true;
    }
    return false;
}

// Asks the poller (who may sleep on the generation) to open the receiver.
void newRemoteGeneration() {
    remoteGeneration.fetch_add(1);
    wakeSleepers(remoteGeneration);
}

// Whether one of the first count slots has no handle (present, unopened).
bool slotUnopened(int count) {
    std::lock_guard<std::mutex> g(slotLock);
    for (int s = 0; s < count; ++s) {
        if (!hidHandles[s]) return true;
    }
    return false;
}

// Sets onOffDevicePresent from the slots and shows their status (notice and
// connection dialog). Quietly: only if the text differs from the last shown.
void reportSlots(const std::array<bool, usbSlots>& open, int count, bool quietly) {
    std::array<std::string, usbSlots> products;
    {
        std::lock_guard<std::mutex> g(slotLock);
        products = hidProducts;
    }
    int onOff = count > 0 && products[0] == onOffProduct ? 1 : 0;
    for (int k = 1; k < usbSlots; ++k) {
        if (count > 0 && open[k] && products[k] == onOffProduct) onOff = 1;
    }
    onOffDevicePresent = onOff;
    bool green = false;
    const std::string text = deviceNotice(products, open, count, &green);
    if (quietly && text == shownStatus) return;
    shownStatus = text;
    if (connectionDialogOpen()) {
        setConnectionDialogTitle(connectionTitle.get());
        for (int s = 0; s < usbSlots; ++s) setConnectionDialogSlot(s, open[s] ? products[s] : noDeviceText.get());
    }
    notify(text, green ? noticeGreen : noticeOrange);
}

}  // namespace

std::string (*portNoticeText)(bool* sending) = nullptr;

std::string deviceNotice(const std::array<std::string, usbSlots>& products, const std::array<bool, usbSlots>& open,
                         int count, bool* green) {
    bool sending = false;
    const std::string port = portNoticeText ? portNoticeText(&sending) : std::string();
    const std::string devices =
        count > 0 ? deviceStatusText(products, open, count, hidConnectedText.get(), languageName.get()) : std::string();
    return statusNotice(devices, port, sending, networkOutputsSending.load(), green);
}

std::string networkSendingText(int outputs) {
    const int ones = outputs % 10, tens = outputs % 100;
    const ExtraText form = ones == 1 && tens != 11                                   ? ExtraText::statusNetOne
                           : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? ExtraText::statusNetFew
                                                                                    : ExtraText::statusNetMany;
    return fillIn(extraText(form), std::to_string(outputs));
}

std::string statusNotice(const std::string& devices, const std::string& port, bool portSending, int networkSending,
                         bool* green) {
    const bool lights = !devices.empty() || (!port.empty() && portSending) || networkSending > 0;
    if (green) *green = lights;
    // Nothing lights: the no-device text, or why the port does not send.
    if (!lights) return port.empty() ? noDeviceText.get() : port;
    std::string text;
    const auto add = [&text](const std::string& part) {
        if (part.empty()) return;
        if (!text.empty()) text += " \xc2\xb7 ";
        text += part;
    };
    add(devices);
    add(port);
    if (networkSending > 0) add(networkSendingText(networkSending));
    if (devices.empty()) add(extraText(ExtraText::statusNoUsb));
    return text;
}

void showDeviceStatus() {
    std::array<std::string, usbSlots> products;
    std::array<bool, usbSlots> open{};
    {
        std::lock_guard<std::mutex> g(slotLock);
        products = hidProducts;
        for (int s = 0; s < usbSlots; ++s) open[s] = hidHandles[s] != nullptr;
    }
    bool green = false;
    const std::string text = deviceNotice(products, open, hidCountShown.load(), &green);
    if (text == shownStatus) return;
    shownStatus = text;
    notify(text, green ? noticeGreen : noticeOrange);
}

std::string pluralText(const std::string& text, const std::string& language) {
    const std::string head = language.substr(0, utf8Prefix(language, 5));
    if (head == "Русск" || head == "Украї") return text + "ы";
    if (head == "Белар" && !text.empty()) return text.substr(0, utf8LastStart(text)) + "ы";
    return text;
}

std::string deviceStatusText(const std::array<std::string, usbSlots>& products,
                             const std::array<bool, usbSlots>& open, int count,
                             const std::string& connectedText, const std::string& language) {
    std::string text = products[0];
    for (int k = 1; k < usbSlots; ++k) {
        if (open[k]) text += "+" + products[k];
    }
    text += " " + connectedText;
    return count > 1 ? pluralText(text, language) : text;
}

int remoteKeyFromReport(const uint8_t* report, int length) {
    if (length >= 3 && report[0] == 1 && report[2] == 3) return report[1];
    return 255;
}

void detectionTick() {
    // Network outputs that start or stop sending change what the status says.
    const int network = networkOutputsSending.load();
    if (network != networkShown) {
        networkShown = network;
        showDeviceStatus();
    }

    // With hot-plug events nothing is enumerated unless something happened:
    // an event, a refresh request, a failed handle or a lost receiver.
    const int changes = hidDevicesChanged();
    if (changes == 1) settling = settleTicks;
    const bool refresh = deviceRefresh.load() == 1;
    const bool failed = slotFailed();
    const bool lost = remoteLost.load() == 1;
    if (changes == 0 && settling == 0 && !refresh && !failed && !lost && ++sinceLook < lookEveryTicks) return;
    sinceLook = 0;
    const bool settle = settling > 0;
    if (settling > 0) --settling;

    // Count the light devices. Positions are contiguous, so the first absent
    // one ends the count.
    int count = 0;
    for (int s = 0; s < usbSlots; ++s) {
        const int p = (s == count) ? hidDevicePresent(lightProductId, lightVendorId, anyVersion, s) : 0;
        hidPresent[s] = p;
        count += p;
    }
    hidCount = count;

    if (count != hidCountShown.load() || refresh) {
        deviceRefresh = 0;
        hidCountShown = count;
        reportSlots(reopenSlots(), count, false);
        settling = settleTicks;
    } else if (failed || (settle && slotUnopened(count))) {
        // A device went away and, as the count says, came back (or another
        // took its place) between two ticks, so its handle is dead; or a
        // device could not be opened yet. Every slot is opened afresh, as
        // positions may have moved; the notice only tells of a difference.
        reportSlots(reopenSlots(), count, true);
    }

    // The receiver: publish presence; the poller opens and closes it. One
    // whose reads failed while it stayed present was replugged, and one the
    // poller could not open yet is tried again while things settle: a new
    // generation makes the poller open it afresh.
    const int p = hidDevicePresent(remoteProductId, remoteVendorId, anyVersion, 0);
    const bool wasLost = remoteLost.exchange(0) == 1;
    if (p != remotePresent.load()) {
        remotePresent = p;
        if (p == 1) newRemoteGeneration();
        // Gone: a key held as it went will never see its release report.
        if (p == 0) remoteKey = 255;
        showRemoteIndicator(p);
        settling = settleTicks;
    } else if (p == 1 && (wasLost || (settle && remoteOpenFailed.exchange(0) == 1))) {
        newRemoteGeneration();
    }
}

void resetDeviceState() {
    std::array<HidShared, usbSlots> old;
    {
        std::lock_guard<std::mutex> g(slotLock);
        for (int s = 0; s < usbSlots; ++s) {
            old[s] = std::move(hidHandles[s]);
            hidProducts[s].clear();
        }
    }
    for (auto& p : hidPresent) p = 0;
    lightDevicesOpen = 0;
    shownStatus.clear();
    settling = 0;
    networkShown = 0;
    sinceLook = 0;
    hidCount = 0;
    hidCountShown = 0;
    remotePresent = 0;
    remoteGeneration = 0;
    remoteLost = 0;
    remoteOpenFailed = 0;
}

}  // namespace lv
