// Process-wide state of Lumivexor.
//
// Every value here is created once, lives until the process ends and is
// reached by name from every thread. Values that one thread writes and
// another reads are std::atomic; the two hand-offs (sampleLock/sampleReady
// and levelsLock/pendingLevels/levelsReady) guard the arrays between them.
// State that only one subsystem uses lives in that subsystem's own headers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace lv {

// One complex value of the transform arrays: (real, imaginary), 32-bit reals.
struct Complex {
    float re = 0.0f;
    float im = 0.0f;
};

constexpr int channelCount = 18;
constexpr int levelEntries = 19;   // 0..17 = channels 1..18, entry 18 stays 0
constexpr int binEntries = 1025;   // entry 0 unused, 1..1024 one block
constexpr int modeCount = 30;
constexpr int usbSlots = 6;

// 18 channel brightness values in channel order plus the spare entry 18.
using ChannelLevels = std::array<int32_t, levelEntries>;
using AtomicLevels = std::array<std::atomic<int32_t>, levelEntries>;
using BinArray = std::array<Complex, binEntries>;

// A string shared between threads: copied in and out under its own small
// lock, held only for the copy.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string v) : value_(std::move(v)) {}
    std::string get() const {
        std::lock_guard<std::mutex> g(m_);
        return value_;
    }
    void set(std::string v) {
        std::lock_guard<std::mutex> g(m_);
        value_ = std::move(v);
    }

private:
    mutable std::mutex m_;
    std::string value_;
};

// ---- run control -----------------------------------------------------------
extern std::atomic<int> appRunning;         // 1 running, 0 shutting down, 100 devices off
extern std::atomic<int> keepRunning;        // main loop goes on while 1
extern std::atomic<int> effectsActive;      // written only by the analysis
extern std::atomic<int> backgroundActive;   // written only by the analysis
// The analysis stores effectsActive through this, which wakes the effect
// player when effects begin; the idle player waits in waitForEffects (it
// returns when effectsActive is 1 or after timeoutMs).
void setEffectsActive(int value);
void waitForEffects(int timeoutMs);
extern std::atomic<int> effectStepRequest;  // 1 next effect, 2 previous effect
extern std::atomic<int> deviceRefresh;      // 1 = re-open devices at the next detection tick
extern std::atomic<int> remoteKey;          // last remote key code, 255 = none
extern std::atomic<int> serialOpen;         // 1 while the data port is open
extern std::atomic<uint8_t> frameTail;      // last byte of each serial frame: 0 or 170
extern std::atomic<int> allChannelsOff;     // 1 = the analysis publishes zeros

// ---- the sample hand-off (capture -> analysis) ----------------------------
extern std::mutex sampleLock;               // guards leftBins, rightBins, sampleReady
extern std::atomic<int> sampleReady;        // 1 = a block waits for the analysis
extern BinArray leftBins;
extern BinArray rightBins;
// Capture calls this after raising sampleReady: wakes the analysis at once.
// It never waits. The analysis sleeps between passes in waitForSample, which
// returns when sampleReady is 1 or after timeoutMs.
void signalSampleReady();
void waitForSample(int timeoutMs);

// ---- the level hand-off (analysis / effect player -> output) --------------
extern std::mutex levelsLock;               // guards pendingLevels
extern ChannelLevels pendingLevels;
extern std::atomic<int> levelsReady;        // 1 = a new set waits; output clears it
extern AtomicLevels serialLevels;           // levels the serial frame timer sends

// A producer calls this after copying its set into pendingLevels: sets
// levelsReady and wakes the output thread at once.
void signalLevelsReady();
// The output thread sleeps here between sets: returns when levelsReady is 1
// or after timeoutMs.
void waitForLevels(int timeoutMs);

// ---- values backed by the settings file -----------------------------------
extern std::atomic<uint8_t> currentMode;    // display mode 0..29
extern SharedText languageName;
extern SharedText portName;
extern std::atomic<int> serialEnabled;      // 1 = send serial frames
extern std::atomic<uint8_t> coverNumber;    // skin number, 0 = built in
extern std::atomic<int> autostartOn;
extern std::atomic<int> tipsOn;
extern SharedText effectName;               // chosen light effect
extern SharedText loadedEffectName;         // effect last handed to the loader (saved)
extern SharedText effectFileName;           // "effect.sdu"
// The sound-server source the headless engine captures from ("Source";
// empty: the default source). Saved only when set.
extern SharedText captureSource;
// Network light outputs, one line each ("Output1".."Output8"; empty: none),
// and the sACN source id ("SacnCid", 32 hex digits, made once). Saved only
// when set. Whoever changes them bumps networkOutputsVersion, which the
// network sender watches.
constexpr int networkOutputSlots = 8;
extern std::array<SharedText, networkOutputSlots> networkOutputLines;
extern SharedText sacnSourceId;
extern std::atomic<int> networkOutputsVersion;
// Bumps networkOutputsVersion and wakes the network sender.
void networkOutputsChanged();
// How many network outputs send right now (the network status writes it,
// device detection tells the user).
extern std::atomic<int> networkOutputsSending;
extern double skinCount;                    // number of extra skins (main thread)
constexpr int maxSkins = 100;
extern std::array<std::string, maxSkins + 1> skinColours;        // 1..skinCount used
extern std::array<std::string, modeCount + 1> modeSliderPositions; // 0..29 used
extern std::array<std::atomic<int>, usbSlots + 1> usbEnabled;
extern std::array<std::atomic<int>, usbSlots + 1> usbDipLeds;

// Positions of the controls (main thread). In the window they are the
// gadgets' own data; headless they live here.
extern int windowX;
extern int windowY;
extern int windowHeight;
extern float knobAngleLeft;                  // gadget 10, "KnobL"
extern float knobAngleRight;                 // gadget 11, "KnobR"
constexpr int firstParamSlider = 20;         // gadgets 20..33
constexpr int paramSliderCount = 14;
extern std::array<int, paramSliderCount> paramSliderPos;     // 0..63
constexpr int firstChannelSlider = 34;       // gadgets 34..51
extern std::array<int, channelCount> channelSliderPos;       // 1..64

// ---- control-panel parameters (written by the main thread only) ----------
extern std::atomic<float> agcSpeed;
extern std::atomic<float> fallSpeed;
extern std::atomic<float> compressionLevel;
extern std::atomic<float> effectDelay;
extern std::atomic<int> effectRepeats;
extern std::atomic<float> pauseLevel;
extern std::atomic<float> backgroundDelay;
extern std::atomic<float> backgroundRise;
extern std::atomic<int> backgroundBrightness;
extern std::atomic<int> backgroundColour;
extern std::atomic<int> keyRepeatInterval;
extern std::atomic<int> onOffThreshold;
extern std::atomic<int> tailBrightness;
extern std::atomic<float> expansion;
extern std::atomic<float> effectSpeed;
extern std::atomic<float> masterBrightness;
extern std::array<std::atomic<float>, levelEntries> channelGain;

// ---- values shared between the effect player and the output --------------
extern std::atomic<uint8_t> effectColour;   // colour number from effect scripts
extern std::atomic<int> onOffDevicePresent; // an on/off USB device is attached
// Number of USB light devices open in the slot table (detection writes it).
// While it is 0 nobody reads a level set that repeats the last one, so the
// analysis need not republish between blocks.
extern std::atomic<int> lightDevicesOpen;

// ---- fixed tables ---------------------------------------------------------
// Channel colours: red, orange, yellow, green, blue, magenta, three times.
extern const std::array<int, channelCount> channelRed;
extern const std::array<int, channelCount> channelGreen;
extern const std::array<int, channelCount> channelBlue;

// ---- translated single texts (Russian built-in defaults) -----------------
extern SharedText openFileTitle;
extern SharedText effectFileFilter;
extern SharedText errorTitle;
extern SharedText effectFileError;
extern SharedText channelWord;
extern SharedText connectionTitle;
extern SharedText noDeviceText;
extern SharedText hidConnectedText;

// Names the calling thread as top and debuggers show it (at most 15 bytes).
void nameThisThread(const char* name);

// Puts every value above back to its start-up value (the tests use it to
// start each case from a fresh process state).
void resetState();

}  // namespace lv
