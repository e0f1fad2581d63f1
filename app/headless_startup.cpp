#include "app/headless_startup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "analysis/analysis_thread.h"
#include "analysis/capture.h"
#include "analysis/sample_handoff.h"
#include "app/engine_start.h"
#include "app/headless_cpu.h"
#include "app/headless_instance.h"
#include "app/headless_keys.h"
#include "app/headless_notices.h"
#include "app/headless_settings_watch.h"
#include "app/headless_signals.h"
#include "app/headless_terminal.h"
#include "app/hooks.h"
#include "app/language.h"
#include "app/mqtt_settings.h"
#include "app/parameters.h"
#include "app/safe_text.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/user_dir.h"
#include "app/web_address.h"
#include "devices/detection.h"
#include "devices/hid.h"
#include "devices/output.h"
#include "devices/serial.h"
#include "effects/effect_file.h"
#include "effects/player.h"
#include "mqtt/mqtt.h"
#include "web/web.h"

namespace lv {
namespace {

constexpr const char* settingsFile = "settings.ini";
constexpr uint32_t nameColour = 0x00B4FF;   // RGB(0, 180, 255)

// Sound from the sound server (opened by the capture thread, which keeps
// trying every 2 s: a slow, hung or late server never holds up the main
// thread), or from a file or standard input.
void startCapture(const HeadlessOptions& options) {
    if (!options.hasInput) {
        startChosenCapture();   // --source is in the setting already
        return;
    }
    prepareCapture();
    if (options.input == "-")
        useAudioBackend(stdinAudioBackend());
    else
        useAudioBackend(fileAudioBackend(), options.input);
    if (startAudio(2, 0, storeSampleBlock) != audioOk) {
        reportError("lumivexor", "cannot read sound from '" + options.input + "'");
        finishPreview();
        std::_Exit(1);
    }
}

// The settings the command line sets, as if set in the window, saved at
// once so that the file says what is in use.
void applyOptions(const HeadlessOptions& options) {
    if (!options.serial.empty()) {
        portName.set(options.serial);
        serialEnabled.store(1);
    }
    if (options.mode >= 0) {
        currentMode.store(static_cast<uint8_t>(options.mode));
        loadModeSliders();
    }
    if (options.brightness >= 0) {
        knobAngleRight = knobAngleForBrightness(options.brightness);
        recomputeKnobParameters();
    }
    if (!options.source.empty()) captureSource.set(options.source);
    if (options.web == "off") webAddress.set("");   // another --web is kept once the page listens there
    if (options.mqtt == "off") {
        // Home Assistant forgets the device too (on the broker it had).
        mqtt::forgetDevice(mqttBroker.get(), mqttPrefix.get(), mqttDeviceId.get());
        mqttBroker.set("");
    } else if (!options.mqtt.empty()) {
        mqttBroker.set(options.mqtt);
    }
    if (!options.mqttPrefix.empty()) mqttPrefix.set(options.mqttPrefix == "homeassistant" ? "" : options.mqttPrefix);
    if (options.outputsGiven) {
        for (int n = 0; n < networkOutputSlots; ++n)
            networkOutputLines[n].set(n < static_cast<int>(options.outputs.size()) ? options.outputs[n] : "");
        networkOutputsChanged();
    }
    if (!options.serial.empty() || options.mode >= 0 || options.brightness >= 0 || !options.source.empty() ||
        options.web == "off" || !options.mqtt.empty() || !options.mqttPrefix.empty() || options.outputsGiven)
        saveSettings(settingsFile);
}

// What the window's main loop does when the effects start or end: the
// effect's name is shown, and afterwards the device status comes back.
void watchEffects() {
    const int change = effectsChange();
    if (change > 0)
        notify(effectName.get(), nameColour);
    else if (change < 0)
        deviceRefresh.store(1);
}

// The control page, when --web or "Web" asks for it: its commands run as
// the keys' do here; a page that cannot start says why, the engine runs on
// and --web is not saved. One that listens is saved as "Web" at once.
void startPage(const HeadlessOptions& options) {
    const bool given = !options.web.empty() && options.web != "off";
    const std::string listen = given ? options.web : webAddress.get();
    if (listen.empty()) return;
    web::links().keyIntervalChanged = restartHeadlessKeyTimer;
    if (!options.hasInput)
        web::links().chooseSource = [](const std::string& name) { changeCaptureSource(name); };
    std::string error;
    if (web::startWebServer(listen, &error)) {
        if (given && webAddress.get() != listen) {
            webAddress.set(listen);
            if (saveSettings(settingsFile)) settingsFileKnown(settingsFile);
        }
        std::string where = "web page: " + web::webPageAddress();
        std::string others = web::webNetworkAddresses();
        for (size_t at; (at = others.find('\n')) != std::string::npos;) others.replace(at, 1, at + 1 < others.size() ? ", " : "");
        if (!others.empty()) where += " (from other machines: " + others + ")";
        reportError("lumivexor", where);
    } else {
        reportError("lumivexor", error);
    }
}

// MQTT, when "Mqtt" names a broker: its commands run as the page's do.
void startMqttClient() {
    if (mqttBroker.get().empty()) return;
    web::links().keyIntervalChanged = restartHeadlessKeyTimer;
    mqtt::startMqtt();
}

[[noreturn]] void endHere() { finalExit(finishPreview); }

}  // namespace

void runEngine(const HeadlessOptions& options) {
    installExitSignals();   // first: a stop during start-up still exits 0
    keepThreadsOnOneCpu();  // before any thread starts: they all inherit it
    hidBind();
    const std::string lock = instanceLockPath();
    if (!acquireInstanceLock(lock)) {
        sayOnStderr("lumivexor", "already running (another copy holds " + lock +
                                     "); this copy exits. Stop the other copy first (the user service: "
                                     "systemctl --user stop lumivexor)");
        std::_Exit(0);
    }

    const char* term = std::getenv("TERM");
    const bool preview = !options.quiet && isatty(STDOUT_FILENO) && term && std::string(term) != "dumb";
    installTerminalHooks(preview);
    installEngineNotices();
    readSettings(settingsFile);
    chooseFirstStartLanguage(settingsFile);
    applyOptions(options);
    settingsFileKnown(settingsFile);
    loadLanguageTexts(languageName.get() + ".lng");
    exitSignalsSaveFromNow();

    startCapture(options);

    useShippedEffectFileWhenMissing();
    buildEffectList();
    selectEffectItem(effectName.get());
    notify(noDeviceText.get(), noticeOrange);
    sampleReady.store(1);   // capture delivers once the analysis took this first block

    int argc = 1;
    char name[] = "lumivexor";
    char* argv[] = {name, nullptr};
    // The plain Unix event loop: lighter per wake-up than the GLib one, and
    // the engine needs nothing of GLib's.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);

    // Every 500 ms: the devices, and what the window's main loop would
    // notice between events (every wake-up costs; none is spent on polling
    // more often).
    QTimer detectionTimer;
    QObject::connect(&detectionTimer, &QTimer::timeout, [] {
        detectionTick();
        watchEffects();
        settingsWatchTick();
        if (keepRunning.load() == 0) endHere();   // an exit command has saved already
    });
    detectionTimer.start(500);
    startHeadlessKeyTimer(&app);   // keys and remote codes, every keyRepeatInterval ms
    QTimer previewTimer;
    QObject::connect(&previewTimer, &QTimer::timeout, [] { redrawPreview(); });
    if (preview) previewTimer.start(40);
    loadEffect(effectName.get(), true);
    startWorkerThreads();
    startSerialService(&app);   // 24 ms frames while sending, re-opens a lost port
    useDataPort(portName.get());
    startPage(options);
    startMqttClient();

    watchExitSignals(&app, [] { exitApplication(true, finishPreview); });
    app.exec();
    endHere();
}

}  // namespace lv
