// Device detection: the 500 ms tick that keeps the slot table in step with
// the attached light devices and tells the user about them.
#include "devices/detection.h"

#include "app/hooks.h"

namespace lv {

std::mutex slotLock;
std::array<HidShared, usbSlots> hidHandles;
std::array<std::string, usbSlots> hidProducts;
std::array<std::atomic<int>, usbSlots> hidPresent{};
std::atomic<int> hidCount{0};
std::atomic<int> hidCountShown{0};
std::atomic<int> remotePresent{0};
std::atomic<int> remoteGeneration{0};

namespace {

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

}  // namespace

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
    // Count the light devices. Positions are contiguous, so the first absent
    // one ends the count.
    int count = 0;
    for (int s = 0; s < usbSlots; ++s) {
        const int p = (s == count) ? hidDevicePresent(lightProductId, lightVendorId, anyVersion, s) : 0;
        hidPresent[s] = p;
        count += p;
    }
    hidCount = count;

    if (count != hidCountShown.load() || deviceRefresh.load() == 1) {
        deviceRefresh = 0;
        hidCountShown = count;
        const std::array<bool, usbSlots> open = reopenSlots();
        std::array<std::string, usbSlots> products;
        {
            std::lock_guard<std::mutex> g(slotLock);
            products = hidProducts;
        }
        if (connectionDialogOpen()) {
            setConnectionDialogTitle(connectionTitle.get());
            for (int s = 0; s < usbSlots; ++s) setConnectionDialogSlot(s, open[s] ? products[s] : noDeviceText.get());
        }
        if (count == 0) {
            onOffDevicePresent = 0;
            notify(noDeviceText.get(), noticeOrange);
        } else {
            int onOff = products[0] == onOffProduct ? 1 : 0;
            for (int k = 1; k < usbSlots; ++k) {
                if (open[k] && products[k] == onOffProduct) onOff = 1;
            }
            onOffDevicePresent = onOff;
            notify(deviceStatusText(products, open, count, hidConnectedText.get(), languageName.get()), noticeGreen);
        }
    }

    // The receiver: publish presence; the poller opens and closes it.
    const int p = hidDevicePresent(remoteProductId, remoteVendorId, anyVersion, 0);
    if (p != remotePresent.load()) {
        if (p == 1) remoteGeneration.fetch_add(1);
        remotePresent = p;
        showRemoteIndicator(p);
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
    hidCount = 0;
    hidCountShown = 0;
    remotePresent = 0;
    remoteGeneration = 0;
}

}  // namespace lv
