/*
 * Defines the process-wide values declared in app/state.h with their start-up values, plus the
 * wait-and-wake calls of the hand-offs, each storing its value before waking sleepers. A static
 * object runs resetState during static initialisation, so tables without a constant initialiser
 * get their defaults before main; the tests call the same function to start each case afresh. The
 * channel colour tables are built once from six-entry cycles.
 */
#include "app/state.h"
#include "app/mqtt_settings.h"
#include "app/web_address.h"

#include "app/wake.h"

#include <pthread.h>

#include <cmath>

namespace lv {

std::atomic<int> appRunning{1};
std::atomic<int> keepRunning{1};
std::atomic<int> effectsActive{0};
std::atomic<int> backgroundActive{0};
std::atomic<int> effectStepRequest{0};
std::atomic<int> deviceRefresh{0};
std::atomic<int> remoteKey{255};
std::atomic<int> serialOpen{0};
std::atomic<uint8_t> frameTail{0};
std::atomic<int> allChannelsOff{0};

std::mutex sampleLock;
std::atomic<int> sampleReady{0};
BinArray leftBins{};
BinArray rightBins{};

std::mutex levelsLock;
ChannelLevels pendingLevels{};
std::atomic<int> levelsReady{0};
AtomicLevels serialLevels{};

// Only a store of 1 wakes the player; any other value is just stored, and a sleeping player sees
// it when its timeout ends.
void setEffectsActive(int value) {
    effectsActive.store(value);
    if (value == 1) wakeSleepers(effectsActive);
}

void waitForEffects(int timeoutMs) {
    // The wait is on the value just read rather than on a fixed one, so a change from whatever
    // effectsActive held ends the sleep; when it is already 1 there is no wait at all.
    const int now = effectsActive.load();
    if (now != 1) sleepWhileEquals(effectsActive, now, timeoutMs);
}

// Stores nothing: the caller raises sampleReady first, and this only wakes the analysis.
void signalSampleReady() { wakeSleepers(sampleReady); }

void waitForSample(int timeoutMs) { sleepWhileEquals(sampleReady, 0, timeoutMs); }

void signalLevelsReady() {
    // The store comes before the wake so a woken output thread finds 1 and does not go back to
    // sleep.
    levelsReady.store(1);
    wakeSleepers(levelsReady);
}

void waitForLevels(int timeoutMs) { sleepWhileEquals(levelsReady, 0, timeoutMs); }

std::atomic<uint8_t> currentMode{1};
SharedText languageName{"Русский"};
SharedText portName{"COM1"};
std::atomic<int> serialEnabled{0};
std::atomic<uint8_t> coverNumber{0};
std::atomic<int> autostartOn{0};
std::atomic<int> tipsOn{0};
SharedText effectName{"Running 1LED"};
SharedText loadedEffectName{"Running 1LED"};
SharedText effectFileName{"effect.sdu"};
SharedText captureSource;
SharedText webAddress;
SharedText webAddressOff;
SharedText mqttBroker;
SharedText mqttPrefix;
SharedText mqttDeviceId;
std::array<SharedText, networkOutputSlots> networkOutputLines;
SharedText sacnSourceId;
std::atomic<int> networkOutputsVersion{0};
std::atomic<int> networkOutputsSending{0};

void networkOutputsChanged() {
    // Bumped before the wake so the woken sender already sees the new version; resetState calls
    // this too, so each reset also moves the version on.
    networkOutputsVersion.fetch_add(1);
    wakeSleepers(networkOutputsVersion);
}
double skinCount = 1;
std::array<std::string, maxSkins + 1> skinColours;
std::array<std::string, modeCount + 1> modeSliderPositions;
std::array<std::atomic<int>, usbSlots + 1> usbEnabled{};
std::array<std::atomic<int>, usbSlots + 1> usbDipLeds{};

int windowX = 354;
int windowY = 237;
int windowHeight = 195;
float knobAngleLeft = 180.0f;
float knobAngleRight = 180.0f;
std::array<int, paramSliderCount> paramSliderPos{};
std::array<int, channelCount> channelSliderPos{};

std::atomic<float> agcSpeed{0.02f};
std::atomic<float> fallSpeed{1.0f};
std::atomic<float> compressionLevel{1.0f};
std::atomic<float> effectDelay{2.5f};
std::atomic<int> effectRepeats{1};
std::atomic<float> pauseLevel{1.0f};
std::atomic<float> backgroundDelay{0.5f};
std::atomic<float> backgroundRise{0.2f};
std::atomic<int> backgroundBrightness{1};
std::atomic<int> backgroundColour{0};
std::atomic<int> keyRepeatInterval{627};
std::atomic<int> onOffThreshold{3};
std::atomic<int> tailBrightness{0};
std::atomic<float> expansion{1.0f};
std::atomic<float> effectSpeed{23.0f};
std::atomic<float> masterBrightness{3.0f / 64.0f};
std::array<std::atomic<float>, levelEntries> channelGain{};

std::atomic<uint8_t> effectColour{0};
std::atomic<int> onOffDevicePresent{0};
std::atomic<int> lightDevicesOpen{0};

namespace {
constexpr int cycleRed[6] = {255, 255, 255, 0, 0, 255};
constexpr int cycleGreen[6] = {0, 102, 255, 255, 0, 0};
constexpr int cycleBlue[6] = {0, 51, 0, 0, 255, 255};

std::array<int, channelCount> cycle(const int (&c)[6]) {
    std::array<int, channelCount> out{};
    // Channel index i takes entry i % 6, so indices 0, 6 and 12 share entry 0 and the six colours
    // run three times over the 18 channels.
    for (int i = 0; i < channelCount; ++i) out[i] = c[i % 6];
    return out;
}
}  // namespace

const std::array<int, channelCount> channelRed = cycle(cycleRed);
const std::array<int, channelCount> channelGreen = cycle(cycleGreen);
const std::array<int, channelCount> channelBlue = cycle(cycleBlue);

SharedText openFileTitle{"Открыть файл"};
SharedText effectFileFilter{"Файлы эффектов (*.sdu)|*.sdu"};
SharedText errorTitle{"Ошибка!"};
SharedText effectFileError{"Файл (*.sdu) не прочитан"};
SharedText channelWord{"канал"};
SharedText connectionTitle{"Соединение"};
SharedText noDeviceText{"Устройство не обнаружено"};
SharedText hidConnectedText{"Подключено HID устройство"};

namespace {
// One position per channel, 18 entries of 32, the same as the channel sliders' reset value; every
// mode's slider string starts as this.
const char* const defaultModeSliders =
    "32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32,32";

// Static initialisation of the tables that have no constant initialiser.
struct TableInit {
    // Objects in one file are initialised in the order they are defined, so this must stay below
    // every value resetState touches; above them it would write to objects not yet constructed.
    TableInit() { resetState(); }
} tableInit;
}  // namespace

// On Linux pthread_setname_np refuses a name longer than 15 bytes, and the thread keeps its old
// name.
void nameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

void resetState() {
    // Assigns the same values as the definitions above; the two lists have to be changed together.
    appRunning = 1;
    keepRunning = 1;
    effectsActive = 0;
    backgroundActive = 0;
    effectStepRequest = 0;
    deviceRefresh = 0;
    remoteKey = 255;
    serialOpen = 0;
    frameTail = 0;
    allChannelsOff = 0;
    {
        // The hand-off arrays are cleared under their locks so a thread copying them at that
        // moment never sees a block or level set half cleared.
        std::lock_guard<std::mutex> g(sampleLock);
        sampleReady = 0;
        leftBins = {};
        rightBins = {};
    }
    {
        std::lock_guard<std::mutex> g(levelsLock);
        pendingLevels = {};
        levelsReady = 0;
    }
    for (auto& v : serialLevels) v = 0;

    currentMode = 1;
    languageName.set("Русский");
    portName.set("COM1");
    serialEnabled = 0;
    coverNumber = 0;
    autostartOn = 0;
    tipsOn = 0;
    effectName.set("Running 1LED");
    loadedEffectName.set("Running 1LED");
    effectFileName.set("effect.sdu");
    captureSource.set("");
    webAddress.set("");
    webAddressOff.set("");
    mqttBroker.set("");
    mqttPrefix.set("");
    mqttDeviceId.set("");
    for (auto& l : networkOutputLines) l.set("");
    sacnSourceId.set("");
    networkOutputsChanged();
    skinCount = 1;
    // All 101 entries get the same white triple, entry 0 and any above skinCount included.
    for (auto& s : skinColours) s = "255,255,255";
    for (auto& s : modeSliderPositions) s = defaultModeSliders;
    for (auto& v : usbEnabled) v = 0;
    for (auto& v : usbDipLeds) v = 0;

    windowX = 354;
    windowY = 237;
    windowHeight = 195;
    knobAngleLeft = 180.0f;
    knobAngleRight = 180.0f;
    // Parameter sliders start at 0 and channel sliders at 32, near the middle of their 1..64
    // range.
    paramSliderPos.fill(0);
    channelSliderPos.fill(32);

    agcSpeed = 0.02f;
    fallSpeed = 1.0f;
    compressionLevel = 1.0f;
    effectDelay = 2.5f;
    effectRepeats = 1;
    pauseLevel = 1.0f;
    backgroundDelay = 0.5f;
    backgroundRise = 0.2f;
    backgroundBrightness = 1;
    backgroundColour = 0;
    keyRepeatInterval = 627;
    onOffThreshold = 3;
    tailBrightness = 0;
    expansion = 1.0f;
    effectSpeed = 23.0f;                 // left knob at 180 gives value 2
    masterBrightness = 3.0f / 64.0f;     // right knob at 180 gives value 3
    // 16^(1/32), about 1.0905, whose 32nd power is 16. Entries 0..17 get it; the spare entry 18
    // gets 0 so it stays 0.
    const float unity32 = std::pow(16.0f, 1.0f / 32.0f);
    for (int i = 0; i < levelEntries; ++i) channelGain[i] = i < channelCount ? unity32 : 0.0f;

    effectColour = 0;
    onOffDevicePresent = 0;
    lightDevicesOpen = 0;
    networkOutputsSending = 0;

    openFileTitle.set("Открыть файл");
    effectFileFilter.set("Файлы эффектов (*.sdu)|*.sdu");
    errorTitle.set("Ошибка!");
    effectFileError.set("Файл (*.sdu) не прочитан");
    channelWord.set("канал");
    connectionTitle.set("Соединение");
    noDeviceText.set("Устройство не обнаружено");
    hidConnectedText.set("Подключено HID устройство");
}

}  // namespace lv
