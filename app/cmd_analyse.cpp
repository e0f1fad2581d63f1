// lumivexor analyse FILE [--settings PATH]
//
// Runs every complete 1024-frame block of an audio file through the same
// analysis pass as the live thread, starting from the start-up state, and
// prints one line per block: "n bg fx l1 ... l18" (block number from 1, the
// background and effects flags after that block, the 18 published levels).
#include <cstdio>
#include <string>

#include "analysis/analysis_pass.h"
#include "analysis/fourier.h"
#include "analysis/sample_handoff.h"
#include "analysis/sound_blocks.h"
#include "app/commands.h"
#include "app/parameters.h"
#include "app/safe_text.h"
#include "app/settings.h"
#include "app/state.h"

namespace lv {

namespace {

constexpr int sampleRate = 44100;

void fail(const std::string& message) { sayOnStderr("lumivexor analyse", message); }

}  // namespace

int runAnalyse(const Args& args) {
    std::string file, settings;
    bool haveSettings = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--settings") {
            if (i + 1 == args.size()) {
                fail("--settings needs a file name");
                return 2;
            }
            settings = args[++i];
            haveSettings = true;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            fail("unknown option '" + args[i] + "'");
            return 2;
        } else if (file.empty()) {
            file = args[i];
        } else {
            fail("only one audio file, please ('" + args[i] + "')");
            return 2;
        }
    }
    if (file.empty()) {
        fail("usage: lumivexor analyse FILE [--settings PATH]");
        return 2;
    }

    resetState();
    if (haveSettings) {
        if (!readSettings(settings)) {
            fail("cannot read the settings file '" + settings + "'");
            return 1;
        }
    } else {
        recomputeAllParameters();
    }
    prepareFourier(maxFourierExponent);

    AnalysisState state;
    BinArray left{}, right{};
    long block = 0;
    std::string line;
    std::string error;
    const SoundFileStatus status = readStereoBlocks(
        file, sampleRate,
        [&](const int16_t* frames) {
            fillBins(frames, left, right);
            fourierTransform(left.data(), 0);
            fourierTransform(right.data(), 0);
            const PassResult r = analysisPass(state, readAnalysisParams(), &left, &right);
            line = std::to_string(++block) + ' ' + std::to_string(state.backgroundActive) + ' ' +
                   std::to_string(state.effectsActive);
            for (int i = 0; i < channelCount; ++i) line += ' ' + std::to_string(r.outputOrder[i]);
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        },
        error);
    if (std::fflush(stdout) != 0) {
        fail("cannot write the output");
        return 1;
    }
    if (status != soundFileOk) {
        fail(error);
        return status == soundFileWrongRate ? 2 : 1;
    }
    return 0;
}

}  // namespace lv
