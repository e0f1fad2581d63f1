#include "effects/player.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "app/hooks.h"
#include "app/state.h"
#include "effects/effect_file.h"
#include "effects/effect_state.h"
#include "effects/effect_text.h"
#include "effects/script_line.h"

namespace lv {

namespace {

std::atomic<EffectRandom> randomSource{nullptr};
// Levels of the current level line (player thread only).
ChannelLevels effectLevels{};

int defaultRandom(int n) {
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, n)(engine);
}

// Items the restarts loaded since the last level set was handed over, and
// the effectChoices count they go with (player thread).
int fruitlessLoads = 0;
uint32_t choicesSeen = 0;

// The restart at the end of a pass or on a step request: play the effect
// again, step to the next or previous item of the cycle, or reload. barren:
// the body holds no level line. Returns true when nothing can play: the
// body stays and the player rests.
bool restartEffect(bool barren) {
    scriptSpeed = 10;
    const uint32_t choices = effectChoices.load();
    if (choices != choicesSeen) {  // the user chose: try the items afresh
        choicesSeen = choices;
        fruitlessLoads = 0;
    }
    int request = effectStepRequest.load();
    const int repeats = effectRepeats.load();
    int left = repeatsLeft.load();
    const EffectCycle cycle = effectCycle(effectItemEnd.load());
    if (barren && request == 0) {
        // Passes through a body without level lines show nothing: move on
        // at once, while there is an item not yet tried.
        if (repeats >= endlessRepeats || fruitlessLoads >= cycle.count()) return true;
        left = 0;
    } else {
        if (left > 0 && left <= repeats && request == 0) {
            repeatsLeft = static_cast<int8_t>(left - 1);
            return false;
        }
        if (repeats >= endlessRepeats && request == 0) return false;
    }

    const int current = steppedItem(effectItemCurrent.load(), request, left, cycle);
    // A request that came in meanwhile stays for the next restart.
    effectStepRequest.compare_exchange_strong(request, 0);
    repeatsLeft = static_cast<int8_t>(std::clamp(repeats, -128, 127));
    if (cycle.count() == 0) return barren;   // no item to load
    effectItemCurrent = current;
    ++fruitlessLoads;
    loadEffect(effectItemText(current), false);
    return false;
}

// Random order: on the last pass every level line draws an item; a drawn
// item of the cycle is loaded (the restart then steps on from it). A list
// too short for a cycle of its own simply goes round.
void drawRandomEffect() {
    const int end = effectItemEnd.load();
    if (end - 2 < firstCycleItem) return;
    if (effectItemSelected.load() != end - 1 || repeatsLeft.load() != 0) return;
    const int item = firstCycleItem + effectRandom(end - firstEffectItem);
    effectItemCurrent = item;
    if (item < end - 2) loadEffect(effectItemText(item), false);
}

int playLevelLine(const std::string& line) {
    fruitlessLoads = 0;
    effectLevels = levelsOfLine(line, masterBrightness.load());
    indicate(effectLevels.data());
    drawRandomEffect();
    {
        std::lock_guard<std::mutex> g(levelsLock);
        pendingLevels = effectLevels;
    }
    signalLevelsReady();
    return holdTimeMs(effectSpeed.load(), scriptSpeed.load());
}

// Carries out one body line; returns its hold time (0 for directives).
int playLine(const std::string& line) {
    switch (keywordOf(line)) {
    case kwSpeed: scriptSpeed = speedOfLine(line); return 0;
    case kwColour: effectColour = colourOfLine(line); return 0;
    case kwRandomColour: effectColour = randomColourOfLine(line, effectRandom); return 0;
    case kwColourUp: effectColour = colourUp(line, effectColour.load()); return 0;
    case kwColourDown: effectColour = colourDown(line, effectColour.load()); return 0;
    case kwEndOfCircle: repeatsLeft = static_cast<int8_t>(repeatsLeft.load() - 1); return 0;
    default: return playLevelLine(line);
    }
}

bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

void sleepUnlessStopped(int ms, const std::atomic<bool>* stop) {
    using namespace std::chrono;
    if (!stop) {
        std::this_thread::sleep_for(milliseconds(ms));
        return;
    }
    constexpr auto slice = milliseconds(20);
    const auto deadline = steady_clock::now() + milliseconds(ms);
    for (auto now = steady_clock::now(); now < deadline && !stopped(stop); now = steady_clock::now()) {
        std::this_thread::sleep_for(std::min<steady_clock::duration>(deadline - now, slice));
    }
}

}  // namespace

EffectCycle effectCycle(int itemEnd) {
    if (itemEnd - 2 >= firstCycleItem) return {firstCycleItem, itemEnd - 2};
    return {firstEffectItem, itemEnd - 1};
}

int steppedItem(int current, int request, int left, EffectCycle cycle) {
    if (request == 2 && (--current < cycle.first || current > cycle.last)) current = cycle.last;
    if (request == 1 || (left <= 0 && request != 2)) {
        if (++current > cycle.last || current < cycle.first) current = cycle.first;
    }
    return current;
}

void setEffectRandom(EffectRandom source) { randomSource = source; }

int effectRandom(int n) {
    if (n <= 0) return 0;
    const EffectRandom source = randomSource.load();
    return std::clamp(source ? source(n) : defaultRandom(n), 0, n);
}

// Called by resetEffectState().
void resetPlayerState() {
    randomSource = nullptr;
    effectLevels = {};
    fruitlessLoads = 0;
    choicesSeen = effectChoices.load();
}

int effectPlayerStep() {
    if (effectsActive.load() != 1) return playerIdleMs;

    bool restart;
    bool barren = false;  // a pass through this body hands over no level set
    {
        std::lock_guard<std::mutex> g(effectLinesLock);
        const auto& lines = effectLines.lines;
        const int count = static_cast<int>(lines.size());
        restart = effectLines.cursor >= count - 1 || effectStepRequest.load() != 0;
        effectLines.cursor = restart ? (count > 0 ? 0 : -1) : effectLines.cursor + 1;
        if (restart) {
            barren = std::none_of(lines.begin(), lines.end(),
                                  [](const std::string& l) { return keywordOf(l) <= kwLevel2; });
        }
    }
    const bool resting = restart && restartEffect(barren);
    const int wait = resting ? playerRestMs : playerIdleMs;

    std::string line;
    {
        std::lock_guard<std::mutex> g(effectLinesLock);
        const int cursor = effectLines.cursor;
        if (cursor < 0 || cursor >= static_cast<int>(effectLines.lines.size())) return wait;
        line = effectLines.lines[static_cast<std::size_t>(cursor)];
    }
    const int hold = playLine(line);
    return hold == 0 && barren ? wait : hold;
}

void effectPlayer(const std::atomic<bool>* stop) {
    nameThisThread("lv-effects");
    while (!stopped(stop)) {
        if (effectsActive.load() != 1) {
            // Idle until the analysis starts the effects (it wakes us); the
            // time-out only bounds how late a stop request is seen, so
            // without one the thread sleeps through the music.
            waitForEffects(stop ? 100 : 60000);
            continue;
        }
        const int ms = effectPlayerStep();
        if (ms > 0) sleepUnlessStopped(ms, stop);
    }
}

}  // namespace lv
