#include "analysis/analysis_thread.h"

#include <mutex>

#include "analysis/analysis_pass.h"
#include "analysis/fourier.h"
#include "app/hooks.h"
#include "app/state.h"

namespace lv {

void analysisThread(const std::atomic<bool>* stop) {
    nameThisThread("lv-analysis");
    // The program prepares the transform before it starts the thread; do it
    // here as well should that have been missed.
    if (fourierSize() != 1 << maxFourierExponent) prepareFourier(maxFourierExponent);

    AnalysisState state;
    while (stop == nullptr || !stop->load()) {
        const AnalysisParams params = readAnalysisParams();   // the mode, once per pass
        bool newBlock = false;
        if (sampleReady.load() == 1) {
            std::lock_guard<std::mutex> hold(sampleLock);
            fourierTransform(leftBins.data(), 0);
            fourierTransform(rightBins.data(), 0);
            newBlock = true;
        }
        // Capture leaves the arrays alone until sampleReady is cleared, so
        // the pass reads them without the lock.
        const PassResult result = analysisPass(state, params, newBlock ? &leftBins : nullptr,
                                               newBlock ? &rightBins : nullptr);
        if (newBlock) sampleReady.store(0);
        backgroundActive.store(state.backgroundActive);
        setEffectsActive(state.effectsActive);

        if (result.publish) indicate(state.channelOut.data());
        {
            std::lock_guard<std::mutex> hold(levelsLock);
            if (result.publish) pendingLevels = result.outputOrder;
        }
        signalLevelsReady();
        // 5 ms between passes, cut short when capture hands over a block so
        // that it reaches the lights without waiting out the rest.
        waitForSample(5);
    }
}

}  // namespace lv
