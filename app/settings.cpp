#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/keyvalue.h"
#include "app/parameters.h"
#include "app/state.h"

namespace lv {

namespace {

std::optional<std::string> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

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
        return v ? parseRealPrefix(*v) : fallback;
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
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(angle));
    return buf;
}

}  // namespace

void clampWindowPosition(int& x, int& y, int screenWidth, int screenHeight) {
    if (x > screenWidth - 220 || x < -220) x = screenWidth - 220;
    if (y > screenHeight - 100 || y < -100) y = screenHeight - 100;
}

bool readSettings(const std::string& path) {
    const auto bytes = readFileBytes(path);
    Reader r;
    if (bytes) r.pairs = parseKeyValues(decodeKeyValueText(*bytes));

    windowX = r.integer("WindowX", 354);
    windowY = r.integer("WindowY", 237);
    windowHeight = r.integer("WindowHeight", 195);

    const double skins = r.real("skinmark_numb", 1.0);
    skinCount = skins > maxSkins ? maxSkins : skins;
    for (int n = 1; n <= roundedSkinCount(); ++n)
        skinColours[n] = r.text("skincolor_" + std::to_string(n), "255,255,255");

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

    const double knobL = r.real("KnobL", 180.0);
    const double knobR = r.real("KnobR", 180.0);
    knobAngleLeft = static_cast<float>(knobL);
    knobAngleRight = static_cast<float>(knobR);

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
    return bytes.has_value();
}

namespace {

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
    for (int n = 1; n <= roundedSkinCount(); ++n) line("skincolor_" + std::to_string(n), skinColours[n]);
    return out.str();
}

}  // namespace

bool saveSettings(const std::string& path) {
    const std::string text = settingsText();
    // Write beside the old file and rename over it once complete: a crash or
    // a full disk leaves the old settings, never a truncated file.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (ok) ok = ::fsync(fd) == 0;
    // mkstemp creates 0600; a settings file is an ordinary user file.
    if (ok) ::fchmod(fd, 0644);
    if (::close(fd) != 0) ok = false;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace lv
