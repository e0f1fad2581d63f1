#include "app/settings.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "app/hooks.h"
#include "app/mqtt_settings.h"
#include "app/web_address.h"
#include "app/keyvalue.h"
#include "app/knob_math.h"
#include "app/parameters.h"
#include "app/safe_file.h"
#include "app/safe_text.h"
#include "app/state.h"

namespace lv {

namespace {

// A settings file is a few kilobytes; whatever lies beyond this is not read.
constexpr std::size_t maxSettingsBytes = 1 << 20;

// The settings file that exists but could not be read at start: saving over
// it would replace the user's settings by the defaults.
std::string unreadablePath;

// The version of the file whose settings are in use (as read or as last
// saved): a save replaces only that version, never a change another
// program made since.
std::string knownPath;
FileVersion knownStamp;
FileVersion changeReported;   // the change last said, said once

// At exit, a file changed since it was read is taken once it stands still:
// no writer, and unchanged for six looks 50 ms apart (or for 300 ms by its
// time), for at most 60 looks.
constexpr int settleLooks = 6;
constexpr long long settleQuietMs = 300;
constexpr int settleMaxLooks = 60;
constexpr auto settleLookPause = std::chrono::milliseconds(50);

struct Reader {
    std::vector<KeyValue> pairs;

    std::string text(const std::string& key, const std::string& fallback) const {
        auto v = findKey(pairs, key);
        return v ? *v : fallback;
    }
    int integer(const std::string& key, int fallback) const {
        auto v = findKey(pairs, key);
        return v ? parseIntPrefix(*v) : fallback;
    }
    double real(const std::string& key, double fallback) const {
        auto v = findKey(pairs, key);
        return v ? parseRealPrefix(*v, fallback) : fallback;   // no number, or too large: the default
    }
};

const char* const defaultModeSliders = "32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32";

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Number of extra skins as the settings use it: rounded, 0..maxSkins.
int roundedSkinCount() {
    const double n = std::nearbyint(skinCount);
    if (!(n > 0)) return 0;
    return n > maxSkins ? maxSkins : static_cast<int>(n);
}

// Strings never carry line breaks into the file: they would end the line.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string knobText(float angle) {
    // Angles are kept in 0..360; anything else (never stored by the reader)
    // is written as the default rather than as a number the reader rejects.
    const double a = std::isfinite(angle) && std::fabs(angle) <= 1e6 ? angle : 180.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", a);
    return buf;
}

void report(const std::string& text) { reportError("lumivexor", text); }

}  // namespace

void clampWindowPosition(int& x, int& y, int screenWidth, int screenHeight) {
    if (x > screenWidth - 220 || x < -220) x = screenWidth - 220;
    if (y > screenHeight - 100 || y < -100) y = screenHeight - 100;
}

namespace {

// The file's bytes and the version they belong to. The version is taken
// before the read: a file changed while it was read no longer matches it,
// so it is not saved over until it has been read again.
FileRead readVersion(const std::string& path, FileVersion* stamp) {
    FileRead file;
    std::string why;
    if (!ownLinksOnly(path, &why)) {
        file.status = FileReadStatus::unreadable;
        file.reason = why;
        *stamp = fileVersion(path);
        return file;
    }
    const FileVersion before = fileVersion(path);
    file = readRegularFile(path, maxSettingsBytes);
    *stamp = before;
    return file;
}

void remember(const std::string& path, const FileVersion& stamp) {
    knownPath = path;
    knownStamp = stamp;
}

}  // namespace

bool readSettings(const std::string& path) {
    FileVersion stamp;
    const FileRead file = readVersion(path, &stamp);
    if (file.status == FileReadStatus::unreadable) {
        unreadablePath = path;
        report("cannot read " + path + " (" + (file.reason.empty() ? std::strerror(file.error) : file.reason) +
               "): running on the default settings, and the file will not be saved over");
    } else if (unreadablePath == path) {
        unreadablePath.clear();
    }
    remember(path, stamp);
    readSettingsBytes(file.status == FileReadStatus::ok ? std::string_view(file.bytes) : std::string_view());
    return file.status == FileReadStatus::ok;
}

FileVersion settingsStampInUse(const std::string& path) { return knownPath == path ? knownStamp : fileVersion(path); }

void readSettingsBytes(std::string_view bytes) {
    Reader r;
    r.pairs = parseKeyValues(decodeKeyValueText(bytes));

    windowX = r.integer("WindowX", 354);
    windowY = r.integer("WindowY", 237);
    windowHeight = r.integer("WindowHeight", 195);

    const double skins = r.real("skinmark_numb", 1.0);
    skinCount = skins > maxSkins ? maxSkins : skins;
    // A skin without a colour here takes its own, which the window reads
    // from its panel picture (white when it has none). Colours of skins
    // beyond the count are kept too: the window may offer more skins than
    // the count says when more are installed.
    for (int n = 1; n <= maxSkins; ++n) skinColours[n] = r.text("skincolor_" + std::to_string(n), "");

    const std::string effect = r.text("Effect", "Running 1LED");
    effectName.set(effect);
    loadedEffectName.set(effect);

    // A mode outside the table would index past the mode tables.
    const int mode = r.integer("Mode", 1);
    currentMode = static_cast<uint8_t>(mode >= 0 && mode < modeCount ? mode : 1);

    // A cover that names no skin falls back to the built-in one.
    const int cover = r.integer("Cover", 0);
    coverNumber = static_cast<uint8_t>(cover >= 0 && cover <= roundedSkinCount() ? cover : 0);

    languageName.set(r.text("Language", "Русский"));
    portName.set(r.text("Connect", "COM1"));
    serialEnabled = r.integer("RSenabled", 0);
    captureSource.set(r.text("Source", ""));
    webAddress.set(r.text("Web", ""));
    webAddressOff.set(r.text("WebOff", ""));
    mqttBroker.set(r.text("Mqtt", ""));
    mqttPrefix.set(r.text("MqttPrefix", ""));
    mqttDeviceId.set(r.text("MqttId", ""));
    for (int n = 0; n < networkOutputSlots; ++n)
        networkOutputLines[n].set(r.text("Output" + std::to_string(n + 1), ""));
    sacnSourceId.set(r.text("SacnCid", ""));
    networkOutputsChanged();

    // The knobs take the saved angles as a new knob does, dead zone included.
    knobAngleLeft = savedKnobAngle(r.real("KnobL", 180.0));
    knobAngleRight = savedKnobAngle(r.real("KnobR", 180.0));

    tipsOn = r.integer("Tips", 0);
    autostartOn = r.integer("Autostart", 0);
    for (int n = 0; n < usbSlots; ++n) {
        usbEnabled[n] = r.integer("USB" + std::to_string(n), 0);
        usbDipLeds[n] = r.integer("U_" + std::to_string(n), 0);
    }
    for (int m = 0; m < modeCount; ++m)
        modeSliderPositions[m] = r.text("Pos_y_mode_" + std::to_string(m), defaultModeSliders);
    // A parameter slider holds 0..63; a position outside would index past
    // the colour and picture tables.
    for (int i = 0; i < paramSliderCount; ++i)
        paramSliderPos[i] = clampInt(r.integer("Pos_x_" + std::to_string(firstParamSlider + i), 0), 0, 63);

    recomputeAllParameters();
}

std::string settingsText() {
    std::ostringstream out;
    out << "\xEF\xBB\xBF\r\n";
    auto line = [&out](const std::string& key, const std::string& value) {
        out << key << " = " << oneLine(value) << "\r\n";
    };
    auto num = [&line](const std::string& key, long long v) { line(key, std::to_string(v)); };

    line("Language", languageName.get());
    num("Cover", coverNumber.load());
    num("Tips", tipsOn.load());
    num("Autostart", autostartOn.load());
    num("WindowX", windowX);
    num("WindowY", windowY);
    num("WindowHeight", windowHeight);
    num("RSenabled", serialEnabled.load());
    line("Connect", portName.get());
    if (!captureSource.get().empty()) line("Source", captureSource.get());
    if (!webAddress.get().empty()) line("Web", webAddress.get());
    if (!webAddressOff.get().empty()) line("WebOff", webAddressOff.get());
    if (!mqttBroker.get().empty()) line("Mqtt", mqttBroker.get());
    if (!mqttPrefix.get().empty()) line("MqttPrefix", mqttPrefix.get());
    if (!mqttDeviceId.get().empty()) line("MqttId", mqttDeviceId.get());
    for (int n = 0; n < networkOutputSlots; ++n)
        if (!networkOutputLines[n].get().empty()) line("Output" + std::to_string(n + 1), networkOutputLines[n].get());
    if (!sacnSourceId.get().empty()) line("SacnCid", sacnSourceId.get());
    line("Effect", loadedEffectName.get());
    num("Mode", currentMode.load());
    line("KnobL", knobText(knobAngleLeft));
    line("KnobR", knobText(knobAngleRight));
    for (int n = 0; n < usbSlots; ++n) {
        num("USB" + std::to_string(n), usbEnabled[n].load());
        num("U_" + std::to_string(n), usbDipLeds[n].load());
    }
    for (int i = 0; i < paramSliderCount; ++i)
        num("Pos_x_" + std::to_string(firstParamSlider + i), paramSliderPos[i]);
    for (int m = 0; m < modeCount; ++m) line("Pos_y_mode_" + std::to_string(m), modeSliderPositions[m]);
    num("skinmark_numb", roundedSkinCount());
    for (int n = 1; n <= roundedSkinCount(); ++n)
        if (!skinColours[n].empty()) line("skincolor_" + std::to_string(n), skinColours[n]);
    return out.str();
}

bool saveSettings(const std::string& path) {
    if (!unreadablePath.empty() && unreadablePath == path) return false;   // said at start
    std::string error;
    FileVersion written;
    const FileVersion* expected = knownPath == path ? &knownStamp : nullptr;
    if (replaceFileContent(path, settingsText(), &error, expected, &written)) {
        remember(path, written);
        return true;
    }
    if (error == changedMeanwhileReason) {
        const FileVersion now = fileVersion(path);
        if (!(now == changeReported))
            report(path + " was changed by another program since it was read: it is kept as it is, not saved over");
        changeReported = now;
        return false;
    }
    report("cannot save the settings to " + path + " (" + error + "); the previous file is kept");
    return false;
}

void (*interfaceStateAtExit)() = nullptr;

bool saveSettingsAtExit(const std::string& path) {
    if (!unreadablePath.empty() && unreadablePath == path) return false;   // said at start
    if (knownPath != path) return saveSettings(path);   // never read: nothing to compare with
    if (fileVersion(path) == knownStamp && !openForWriting(path)) return saveSettings(path);
    // Changed since: the user's edit is what gets saved, once it is whole.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto settled = waitUntilSettled([&] { return lookAtFile(path); },
                                              [] { std::this_thread::sleep_for(settleLookPause); }, settleLooks,
                                              settleQuietMs, settleMaxLooks);
        if (!settled) break;
        if (!settled->present) {
            remember(path, *settled);
            return saveSettings(path);
        }
        FileVersion stamp;
        const FileRead file = readVersion(path, &stamp);
        if (file.status != FileReadStatus::ok) return false;   // gone strange meanwhile: left alone
        if (!(fileVersion(path) == *settled && stamp == *settled)) continue;   // changed again while read
        readSettingsBytes(file.bytes);
        if (interfaceStateAtExit) interfaceStateAtExit();
        remember(path, *settled);
        return saveSettings(path);
    }
    sayOnStderr("lumivexor", path + " is still being changed by another program: it is left as it is, and the "
                                    "settings of this run are not saved");
    return false;
}

}  // namespace lv
