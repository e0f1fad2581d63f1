// Sound into levels: raw s16le stereo bytes, as standard input brings them,
// cut into the capture's 4096-byte blocks and handed over as capture does
// (storeSampleBlock), each block through the transform and the analysis
// pass as the analysis thread runs them, and the published levels through
// the output curve and the transports' reports. Or, when the first byte is
// odd, the bytes as an audio file read as `lumivexor analyse` reads one.
// Everything must stay finite, and every level a transport sends within
// 0..254. Input: 17 steering bytes (the mode, the 14 parameter sliders, the
// brightness knob, the way in), then the sound.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "analysis/analysis_pass.h"
#include "analysis/fourier.h"
#include "analysis/sample_handoff.h"
#include "analysis/sound_blocks.h"
#include "app/parameters.h"
#include "app/state.h"
#include "devices/encode.h"
#include "fuzz_support.h"

namespace {

using lvfuzz::check;

void checkState(const lv::AnalysisState& s) {
    for (float v : {s.overloadRatio, s.agcDivisor, s.pauseClock, s.pauseClockStep, s.backgroundLevel})
        check(std::isfinite(v), "analysis state not finite");
    check(s.backgroundActive == 0 || s.backgroundActive == 1, "background flag");
    check(s.effectsActive == 0 || s.effectsActive == 1, "effects flag");
}

// What the transports make of a published set.
void send(const lv::ChannelLevels& levels) {
    lv::ChannelLevels curved{};
    for (int i = 0; i < lv::channelCount; ++i) {
        curved[i] = lv::curveLevel(levels[i], lv::expansion);
        check(curved[i] >= 0 && curved[i] <= 254, "curved level outside 0..254", std::to_string(curved[i]));
    }
    const auto frame = lv::serialFrame(curved.data(), 0);
    check(frame[0] == 0xFF, "frame marker");
    for (int i = 1; i <= lv::channelCount; ++i) check(frame[i] <= 254, "frame level 255");
    for (int g = 0; g < lv::channelGroups; ++g) {
        const auto report = lv::levelReport(0, g, curved.data());
        for (int i = 3; i < lv::levelReportBytes; ++i) check(report[i] <= 254, "report level 255");
    }
}

// One pass of the analysis thread: the block waiting, if any, transformed
// and analysed; the result published.
void pass(lv::AnalysisState& state) {
    bool newBlock = false;
    if (lv::sampleReady.load() == 1) {
        lv::fourierTransform(lv::leftBins.data(), 0);
        lv::fourierTransform(lv::rightBins.data(), 0);
        newBlock = true;
    }
    const lv::PassResult r = lv::analysisPass(state, lv::readAnalysisParams(), newBlock ? &lv::leftBins : nullptr,
                                              newBlock ? &lv::rightBins : nullptr);
    lv::sampleReady = 0;
    checkState(state);
    check(r.outputOrder[lv::channelCount] == 0, "spare level entry set");
    send(r.outputOrder);
    send(state.channelOut);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int prepared = lv::prepareFourier(lv::maxFourierExponent);
    (void)prepared;
    static lvfuzz::MemoryFile file;
    lvfuzz::Bytes in{data, size};

    lv::resetState();
    lv::currentMode = static_cast<uint8_t>(in.take() % lv::modeCount);
    for (int& p : lv::paramSliderPos) p = in.take() % 64;
    lv::knobAngleRight = static_cast<float>(in.take()) * 360.0f / 256.0f;
    lv::recomputeAllParameters();
    lv::loadModeSliders();
    const bool asFile = in.take() & 1;

    lv::AnalysisState state;
    if (asFile) {
        file.fill(in.rest());
        std::string error;
        int blocks = 0;
        lv::readStereoBlocks(
            file.path(), 44100,
            [&](const int16_t* frames) {
                if (++blocks > 64) return;   // enough to show what a file does
                lv::fillBins(frames, lv::leftBins, lv::rightBins);
                lv::sampleReady = 1;
                pass(state);
            },
            error);
        return 0;
    }
    const std::string_view sound = in.rest();
    for (std::size_t at = 0; at + lv::blockBytes <= sound.size(); at += lv::blockBytes) {
        lv::storeSampleBlock(sound.data() + at, lv::blockBytes);
        check(lv::sampleReady.load() == 1, "a block was dropped with nobody holding the lock");
        pass(state);
        pass(state);   // a pass without a new block publishes the set again
    }
    return 0;
}
