#include "app/engine_start.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "analysis/analysis_thread.h"
#include "analysis/capture.h"
#include "analysis/fourier.h"
#include "analysis/sample_handoff.h"
#include "app/settings.h"
#include "app/state.h"
#include "devices/detection.h"
#include "devices/output.h"
#include "devices/serial.h"
#include "effects/player.h"
#include "network/network.h"

namespace lv {

void prepareCapture() {
    prepareFourier(10);
    setupAudioFormat(2, 10, 44100, 16, 2);
}

void startServerCapture(const char* sourceName) {
    prepareCapture();
    useAudioBackend(platformAudioBackend(), sourceName ? sourceName : "");
    startAudioInBackground(2, 0, storeSampleBlock);
}

void startWorkerThreads() {
    levelSetTap.store(net::offerLevels);   // the network outputs take every set too
    levelSetsDone.store(net::levelSetsDone);
    net::startNetworkOutputs();
    for (auto body : {analysisThread, outputThread, effectPlayer, remotePoller}) std::thread(body, nullptr).detach();
}

int effectsChange() {
    static int seen = 0;
    const int now = effectsActive.load();
    if (now == seen) return 0;
    seen = now;
    return now == 1 ? 1 : -1;
}

void finalExit(void (*last)()) {
    stopSerialService();   // closes the port too: the next program has it at once
    stopAudio();
    if (last) last();
    std::_Exit(0);
}

void exitApplication(bool save, void (*last)()) {
    if (save) saveSettingsAtExit("settings.ini");   // takes an edit of the last moment
    appRunning.store(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // devices switch off
    finalExit(last);
}

}  // namespace lv
