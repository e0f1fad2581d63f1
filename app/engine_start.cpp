#include "app/engine_start.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "analysis/analysis_thread.h"
#include "analysis/audio_notices.h"
#include "analysis/capture.h"
#include "analysis/fourier.h"
#include "analysis/sample_handoff.h"
#include "app/hooks.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/wake.h"
#include "devices/detection.h"
#include "devices/output.h"
#include "devices/serial.h"
#include "effects/player.h"
#include "network/network.h"

namespace lv {

namespace {

// The capture thread's notices go to the interface.
void passSoundNotice(AudioNotice what, const std::string& a1, const std::string& a2) {
    if (auto f = hooks.soundNotice) f(static_cast<int>(what), a1, a2);
}

}  // namespace

void prepareCapture() {
    setAudioNoticeHook(passSoundNotice);
    prepareFourier(10);
    setupAudioFormat(2, 10, 44100, 16, 2);
}

void startServerCapture(const char* sourceName) {
    prepareCapture();
    useAudioBackend(platformAudioBackend(), sourceName ? sourceName : "");
    startAudioInBackground(2, 0, storeSampleBlock);
}

void startChosenCapture() {
    startServerCapture(serverSourceFor(captureSource.get()).c_str());
}

namespace {
std::mutex sourceChangeLock;
std::atomic<int> sourceChanges{0};
}  // namespace

void changeCaptureSource(const std::string& setting) {
    captureSource.set(setting);
    const int mine = sourceChanges.fetch_add(1) + 1;
    std::thread([mine] {
        std::lock_guard<std::mutex> g(sourceChangeLock);
        if (sourceChanges.load() != mine) return;   // a later choice follows
        stopAudio();   // may wait up to 500 ms for a hung stream: never on the main thread
        useAudioBackend(platformAudioBackend(), serverSourceFor(captureSource.get()));
        startAudioInBackground(2, 0, storeSampleBlock);
    }).detach();
}

void startWorkerThreads() {
    levelSetTap.store(net::offerLevels);   // the network outputs take every set too
    levelSetsDone.store(net::levelSetsDone);
    if (net::makeSourceIdIfNeeded()) saveSettings("settings.ini");   // kept from the first packet on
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

namespace {

// Stops capture, waiting for it at most limitMs: a sound server that hangs
// (stopped, frozen) must not hold up the exit; the process's end closes
// the stream anyway.
void stopAudioWithin(int limitMs) {
    static std::atomic<int> stopped{0};
    std::thread([] {
        stopAudio();
        stopped.store(1);
        wakeSleepers(stopped);
    }).detach();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (stopped.load() == 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        sleepWhileEquals(stopped, 0, static_cast<int>(left.count()));
    }
}

}  // namespace

void finalExit(void (*last)()) {
    stopSerialService();   // closes the port too: the next program has it at once
    stopAudioWithin(100);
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
