// The effect file: any bytes as the effect file, read for its name list in
// one of the languages, one of its effects loaded as the program does, then
// a few hundred steps of the player on it (stepped directly: the hold times
// are returned, never slept). Input: 6 steering bytes, then the file.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/state.h"
#include "effects/effect_file.h"
#include "effects/effect_state.h"
#include "effects/effect_text.h"
#include "effects/player.h"
#include "effects/script_line.h"
#include "fuzz_support.h"

namespace {

using lvfuzz::check;

constexpr int playerSteps = 300;
const char* const languages[] = {"English", "Русский", "Українська", "Беларуская"};

// The random source, a fixed sequence for each input so that a finding
// replays the same way.
uint32_t randomState = 1;
int fuzzRandom(int n) {
    randomState = randomState * 1103515245u + 12345u;
    return n <= 0 ? 0 : static_cast<int>((randomState >> 8) % static_cast<uint32_t>(n + 1));
}

void checkPlayerState() {
    const int end = lv::effectItemEnd.load();
    check(end >= lv::firstEffectItem, "item end below the first item");
    std::lock_guard<std::mutex> g(lv::effectLinesLock);
    const int count = static_cast<int>(lv::effectLines.lines.size());
    check(lv::effectLines.cursor >= -1 && lv::effectLines.cursor < count, "cursor outside the body");
    check(count == 0 || lv::effectLines.cursor >= 0, "no cursor on a body");
    for (const std::string& line : lv::effectLines.lines)
        check(lv::keywordOf(line) >= 0 && line.size() <= lv::maxLineBytes, "body line", line);
    // effectColour may be any byte: "color=" keeps it to 0..63, but the
    // range directives take their bounds from the line as they are.
    check(lv::scriptSpeed <= lv::maxScriptSpeed, "script speed above 16");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lvfuzz::MemoryFile file;
    lvfuzz::Bytes in{data, size};
    const uint8_t language = in.take();
    const uint8_t pick = in.take();
    const uint8_t repeats = in.take();
    const uint8_t speed = in.take();
    const uint8_t brightness = in.take();
    randomState = in.take() + 1u;
    file.fill(in.rest());

    lv::resetState();
    lv::resetEffectState();
    lv::setEffectRandom(fuzzRandom);
    lv::effectFileName.set(file.path());
    lv::languageName.set(languages[language % 4]);
    lv::effectRepeats = repeats % 70;            // 64 and up: endless
    lv::effectSpeed = static_cast<float>(speed % 31) - 2.0f;
    lv::masterBrightness = static_cast<float>(brightness % 80) / 64.0f;

    lv::buildEffectList();
    const std::vector<std::string> items = lv::effectItemTexts();
    check(lv::effectItemEnd.load() == lv::firstEffectItem + static_cast<int>(items.size()), "item count");
    std::string name = items.empty() ? std::string("Running 1LED") : items[pick % items.size()];
    lv::selectEffectItem(name);
    lv::effectsActive = 1;
    // An empty name (an empty line after a language line) names no effect.
    check(lv::loadEffect(name, true) == !name.empty(), "a readable effect file did not load");
    checkPlayerState();

    for (int i = 0; i < playerSteps; ++i) {
        if (i % 97 == 96) lv::effectStepRequest = 1 + (i & 1);
        lv::levelsReady = 0;
        const int hold = lv::effectPlayerStep();
        check(hold >= 0 && hold <= lv::maxHoldMs, "hold time", std::to_string(hold));
        if (lv::levelsReady.load() == 1) {
            std::lock_guard<std::mutex> g(lv::levelsLock);
            check(lv::pendingLevels[lv::channelCount] == 0, "spare level entry set");
        }
        checkPlayerState();
    }
    lv::setEffectRandom(nullptr);
    return 0;
}
