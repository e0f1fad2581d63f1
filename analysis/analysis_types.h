// Values the analysis pass works on: its persistent state, the parameters it
// reads, and the per-block band peaks.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "app/state.h"

namespace lv {

// Slots 0..17: one band peak each; slot 18: the block maximum.
using BandPeaks = std::array<float, levelEntries>;

// Gain 1 for channels 1..18, 0 in the spare entry.
constexpr std::array<float, levelEntries> unityGains() {
    std::array<float, levelEntries> g{};
    for (int i = 0; i < channelCount; ++i) g[i] = 1.0f;
    return g;
}

// Everything the analysis reads from the control panel for one pass. The
// member defaults are neutral values for tests (unity gains, full master
// brightness, the other parameters at their sliders' left end);
// readAnalysisParams() takes the live values.
struct AnalysisParams {
    int mode = 0;                    // read once per pass
    int allChannelsOff = 0;
    float agcSpeed = 0.02f;
    float fallSpeed = 1.0f;
    float compressionLevel = 1.0f;
    float masterBrightness = 1.0f;
    int tailBrightness = 0;
    float pauseLevel = 1.0f;
    float backgroundDelay = 0.5f;
    float effectDelay = 2.5f;
    float backgroundRise = 0.2f;
    int backgroundBrightness = 1;
    int backgroundColour = 0;        // 0..5 one colour position, 6 all channels
    std::array<float, levelEntries> channelGain = unityGains();
};

// What persists from one pass to the next. A fresh value is the state the
// analysis starts with.
struct AnalysisState {
    ChannelLevels fallLevels{};      // held level per channel, 0..254
    ChannelLevels channelOut{};      // levels after dynamics and layout
    float overloadRatio = 0.0f;      // block maximum / 254 of the last loud block
    float agcDivisor = 0.0f;         // divisor of the automatic level control
    float pauseClock = 0.0f;         // time below the pause level, clock units
    float pauseClockStep = 0.049f;   // clock units per quiet block
    float backgroundLevel = 0.0f;    // background light of the current block
    int backgroundActive = 0;
    int effectsActive = 0;
};

// The two levels the running displays light cells with.
struct DisplayLevels {
    int32_t full = 0;
    int32_t tail = 0;
};

}  // namespace lv
