/*
 * Engine side of the control page: the default actions of page commands, the page's own texts in
 * the current language, the application of command batches on the main thread, and the JSON
 * snapshot of every control the page shows. links() builds the WebLinks table once from the engine
 * functions here; applyCommands splits a batch into runs and hands each command to applyCommand,
 * which calls through links(), so a program that has replaced entries gets its own functions.
 * controlsJson reads the same shared state those commands write, together with the page texts
 * loaded lazily into pageTexts.
 */
#include "web/web_engine.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "analysis/capture.h"
#include "analysis/pause.h"
#include "analysis/sample_handoff.h"
#include "app/app_folder.h"
#include "app/hooks.h"
#include "app/knob_math.h"
#include "app/language.h"
#include "app/parameters.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "devices/detection.h"
#include "devices/serial.h"
#include "effects/effect_file.h"
#include "effects/effect_state.h"
#include "network/network.h"
#include "network/output_line.h"
#include "web/web.h"

namespace lv::web {

namespace {

constexpr uint32_t nameColour = 0x00B4FF;   // RGB(0, 180, 255), as the window's names
// How long a mode name chosen from the page stays shown, in milliseconds, passed to announceName.
constexpr int nameShownMs = 3000;
// The frameTail value engineBattery stores while the battery request is on; 0 ends it.
constexpr uint8_t batteryTail = 170;

// Falls back to the built-in text when the language file left the slot empty; the slot is not
// range-checked, so mode must lie within 0..modeCount-1.
std::string modeName(int mode) {
    const int slot = firstModeNameSlot + mode;
    return uiTexts[slot].empty() ? builtInUiText(slot) : uiTexts[slot];
}

// ---- the engine's own commands (the headless engine's) -------------------------
void engineMode(int mode) {
    // The mode is stored before loadModeSliders, so the slider set loaded is the new mode's.
    currentMode.store(static_cast<uint8_t>(mode));
    loadModeSliders();
    announceName(modeName(mode), nameColour, nameShownMs);
}

void engineStep(int direction) {
    // When requestEffectStep takes the step, an effect is stepped instead; only when it declines
    // does the mode wrap to its neighbour.
    if (!requestEffectStep(direction)) engineMode(steppedMode(currentMode.load(), direction));
}

void engineEffect(int index) {
    const int id = firstEffectItem + index;
    // The index is relative to firstEffectItem; ids at or past effectItemEnd are ignored.
    if (id >= effectItemEnd.load()) return;
    // Selected and current both move to the id, and the name is stored before loading, so even the
    // random entry, which loads nothing, leaves its name as the one kept.
    effectItemSelected.store(id);
    effectItemCurrent.store(id);
    const std::string name = effectItemText(id);
    effectName.set(name);
    // The last entry plays the effects in random order: it names no effect.
    if (id != effectItemEnd.load() - 1) loadEffect(name, true);
}

void engineLanguage(const std::string& name) {
    // Order matters: the name first, then its texts, then the effect list rebuilt with those texts
    // and the chosen effect looked up again by its stored name.
    languageName.set(name);
    loadLanguageTexts(name + ".lng");
    buildEffectList();   // the effects' names are per language
    selectEffectItem(effectName.get());
    deviceRefresh.store(1);   // the device notice comes again in the new language
}

// Used as setAllChannelsOff: the page's value is stored as it comes.
void engineAllOff(int on) { allChannelsOff.store(on); }
// Any non-zero value starts the battery request with batteryTail; 0 clears the tail.
void engineBattery(int down) { frameTail.store(down ? batteryTail : 0); }
// Links with no work in the engine point here, so applyCommand can call them without a null check.
void nothing() {}

// The configured network outputs with the sender's word on each.
std::string engineNetworkOutputs() {
    // The statuses are fetched once; for each slot the last status whose slot and line both match
    // is used, so a status for a line that has since changed is ignored.
    const std::vector<net::OutputStatus> states = net::networkOutputStatus();
    std::string j = "[";
    bool first = true;
    for (int slot = 1; slot <= networkOutputSlots; ++slot) {
        const std::string line = networkOutputLines[static_cast<size_t>(slot - 1)].get();
        // Empty slots are skipped, so "g" keeps the slot numbers with gaps: lines in slots 1 and 3
        // give g 1 and 3.
        if (line.empty()) continue;
        net::OutputSpec spec;
        const bool parsed = net::parseOutputLine(line, &spec, nullptr);
        // The state stays "…" until a status for the line reports one; an unparsable line starts
        // as trouble, so "ok" is false.
        std::string state = "…";
        bool trouble = !parsed;
        for (const net::OutputStatus& s : states)
            if (s.slot == slot && s.line == line && !s.state.empty()) {
                state = s.state;
                trouble = s.trouble;
            }
        // "e" is 0 only for a parsed line whose spec is disabled; an unparsed line reports 1.
        const std::string name = "Output" + std::to_string(slot) + (parsed ? ": " + net::outputName(spec) : std::string());
        j += (first ? "{\"g\":" : ",{\"g\":") + std::to_string(slot) + ",\"n\":" + jsonString(name) +
             ",\"s\":" + jsonString(state) + ",\"ok\":" + (trouble ? "false" : "true") +
             ",\"e\":" + (parsed && !spec.enabled ? "0" : "1") + "}";
        first = false;
    }
    return j + "]";
}

// An output switched on or off from the page: its line changes as the
// window's dialog changes it, in use at once, saved at exit.
void engineSetNetworkOutput(int slot, int on) {
    // Slots outside 1..networkOutputSlots are ignored.
    if (slot < 1 || slot > networkOutputSlots) return;
    SharedText& stored = networkOutputLines[static_cast<size_t>(slot - 1)];
    const std::string line = stored.get();
    std::string changed;
    // Nothing happens when the slot is empty, lineWithEnabled fails or the line already has that
    // state, so the change notice and applyOutputsNow run only on a real change.
    if (line.empty() || !net::lineWithEnabled(line, on != 0, &changed) || changed == line) return;
    stored.set(changed);
    networkOutputsChanged();
    net::applyOutputsNow();
}

WebLinks makeLinks() {
    WebLinks l{};
    l.chooseMode = engineMode;
    l.stepModeOrEffect = engineStep;
    l.chooseEffect = engineEffect;
    l.chooseLanguage = engineLanguage;
    l.setAllChannelsOff = engineAllOff;
    l.battery = engineBattery;
    l.resetChannels = resetChannelSliders;
    l.keyIntervalChanged = nothing;
    // Null here makes controlsJson report canSource false, and applyCommand skips source commands.
    l.chooseSource = nullptr;
    l.controlsChanged = nothing;
    l.networkOutputs = engineNetworkOutputs;
    l.setNetworkOutput = engineSetNetworkOutput;
    return l;
}

// ---- the page's own words ---------------------------------------------------------
// key, English. The language files carry them in every language.
const std::map<std::string, std::string> pageWords = {
    {"web_title", "Lumivexor"},
    {"web_live", "Lights"},
    {"web_music", "Music"},
    {"web_background", "Background light"},
    {"web_effects", "Effects"},
    {"web_no_input", "No sound input"},
    {"web_brightness", "Brightness"},
    {"web_speed", "Effect speed"},
    {"web_all_off", "All channels off"},
    {"web_battery", "Battery"},
    {"web_mode", "Mode"},
    {"web_previous", "Previous"},
    {"web_next", "Next"},
    {"web_effect", "Effect"},
    {"web_parameters", "Settings"},
    {"web_channels", "Channels"},
    {"web_reset", "All channel sliders to 0"},
    {"web_connection", "Connection"},
    {"web_source", "Sound source"},
    {"web_default_source", "Default source"},
    {"web_serial", "Serial port"},
    {"web_send_frames", "Send frames"},
    {"web_apply", "Apply"},
    {"web_open", "open"},
    {"web_closed", "not open"},
    {"web_usb", "USB light devices"},
    {"web_slot", "Slot"},
    {"web_none", "none"},
    {"web_language", "Language"},
    {"web_status", "Status"},
    {"web_capture", "Sound input"},
    {"web_capturing", "listening"},
    {"web_messages", "Messages"},
    {"web_password", "Password"},
    {"web_log_in", "Log in"},
    {"web_wrong", "Wrong password"},
    {"web_wait", "Too many tries: wait %s s and try again"},
    {"web_lost", "Connection lost: trying again"},
    {"web_remote", "Remote control"},
    {"web_outputs", "Network lights"},
    {"web_menu_on", "The control page is on at %s"},
    {"web_menu_phone", "From a phone on the same network: %s"},
    {"web_menu_local", "Only this computer reaches it. For a phone, set a password (lumivexor --web-password) and "
                       "Web = 0.0.0.0:8080 in settings.ini."},
};

// The cache key is the language name plus the exact LanguageFile object the texts came from, so a
// different file object for the same language rebuilds them.
struct PageTexts {
    std::string language;
    std::shared_ptr<const LanguageFile> file;   // the language file they were taken from
    std::map<std::string, std::string> texts;
};
PageTexts pageTexts;   // main thread

void loadPageTexts() {
    const std::string language = languageName.get();
    std::shared_ptr<const LanguageFile> file = cachedLanguageFile(languageFolder() + language + ".lng");
    // Rebuilt only when the language or the file object differs, or when no texts have been taken
    // yet.
    if (language == pageTexts.language && file == pageTexts.file && !pageTexts.texts.empty()) return;
    pageTexts.language = language;
    pageTexts.file = std::move(file);
    pageTexts.texts.clear();
    // Every key of pageWords gets an entry, so after a rebuild the map holds exactly pageWords'
    // keys.
    for (const auto& [key, english] : pageWords) pageTexts.texts[key] = languageText(*pageTexts.file, key, english);
}

// The tooltip slot that names each parameter slider 20..33.
constexpr int sliderNameSlot[paramSliderCount] = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 56, 57, 54, 55};

// "%.*f" takes the precision from decimals: number(1.5, 2) gives "1.50"; longer results are cut to
// fit the 32-byte buffer.
std::string number(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A delay in pause-clock units as the seconds of quiet it takes.
std::string quietSeconds(float delay) {
    // quietBlocksUntil counts blocks with the pause clock step of a default AnalysisState; the
    // seconds are blocks × blockFrames / 44100, shown to two places (if blocks were 100 of 441
    // frames each, "1.00 s").
    const int blocks = quietBlocksUntil(delay, AnalysisState{}.pauseClockStep);
    return number(blocks * static_cast<double>(blockFrames) / 44100.0, 2) + " s";
}

// A parameter slider's value as the engine uses it.
std::string sliderValue(int gadget) {
    // Parameter gadgets 20..33 each show their engine value as text; any other gadget gives an
    // empty string.
    switch (gadget) {
    case 20: return number(agcSpeed.load(), 2);
    case 21: return number(fallSpeed.load(), 2);
    case 22: return number(compressionLevel.load(), 3);
    case 23: return quietSeconds(effectDelay.load());
    // At 64 repeats or more a single symbol replaces the number.
    case 24: return effectRepeats.load() >= 64 ? "\xE2\x88\x9E" : std::to_string(effectRepeats.load());
    case 25: return number(pauseLevel.load(), 0);
    case 26: return quietSeconds(backgroundDelay.load());
    case 27: return number(backgroundRise.load(), 3);
    case 28: return std::to_string(backgroundBrightness.load());
    case 29: return std::to_string(backgroundColour.load());
    case 30: return std::to_string(keyRepeatInterval.load()) + " ms";
    case 31: return std::to_string(onOffThreshold.load());
    case 32: return std::to_string(tailBrightness.load());
    case 33: return number(expansion.load(), 3);
    default: return {};
    }
}

// A JSON array of the items quoted by jsonString; no items give "[]".
std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + jsonString(items[i]);
    return out + "]";
}

}  // namespace

WebLinks& links() {
    // Built on the first call; the reference returned lets a program overwrite entries, and those
    // stay for every later call.
    static WebLinks l = makeLinks();
    return l;
}

// Queued on the application object, so f runs later in the main thread's event loop; with no
// QCoreApplication yet, f is dropped.
void onMainThread(std::function<void()> f) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

// Inverts knobValue by search: steps the angle by 0.25° from 170, wrapping past 359 to 0 and
// skipping the arc between 100 and 170, and collects every angle giving value. The 4 × 289 steps
// cover 189° (170..359) plus 100° (0..100); step 756 gives 359, which wraps to 0. The middle hit
// is returned, so the knob lands in the middle of the value's band.
float angleForKnobValue(int value, int lo, int hi) {
    // The usable angles, in the order the knob turns: 170 .. 359, 0 .. 100.
    std::vector<float> hits;
    for (int step = 0; step <= 4 * 289; ++step) {
        float a = 170.0f + step * 0.25f;
        if (a >= 359.0f) a -= 359.0f;
        if (a > 100.0f && a < 170.0f) continue;
        if (knobValue(a, lo, hi) == value) hits.push_back(a);
    }
    // With no exact hit, values at or below lo go to the start angle 170 and the others to the end
    // angle 100.
    if (hits.empty()) return value <= lo ? 170.0f : 100.0f;
    return hits[hits.size() / 2];
}

// Reloads the texts first if the language or its file changed; an unknown key gives an empty
// string.
std::string pageText(const std::string& key) {
    loadPageTexts();
    const auto it = pageTexts.texts.find(key);
    return it == pageTexts.texts.end() ? std::string() : it->second;
}

void applyCommand(const Command& c) {
    WebLinks& l = links();
    switch (c.kind) {
    case CommandKind::brightness:
        // The wanted value becomes an angle, and the parameters are recomputed from both knob
        // angles, as for the knob gadgets.
        knobAngleRight = angleForKnobValue(c.a, rightKnobMin, rightKnobMax);
        recomputeKnobParameters();
        l.controlsChanged();
        break;
    case CommandKind::speed:
        knobAngleLeft = angleForKnobValue(c.a, leftKnobMin, leftKnobMax);
        recomputeKnobParameters();
        l.controlsChanged();
        break;
    case CommandKind::allOff: l.setAllChannelsOff(c.a); break;
    case CommandKind::battery: l.battery(c.a); break;
    case CommandKind::mode: l.chooseMode(c.a); break;
    case CommandKind::step: l.stepModeOrEffect(c.a); break;
    case CommandKind::effect: l.chooseEffect(c.a); break;
    case CommandKind::slider:
        // c.a is the gadget number and c.b the position; the array index is c.a -
        // firstParamSlider, and gadget 30 is the key-interval slider.
        paramSliderPos[c.a - firstParamSlider] = c.b;
        recomputeSliderParameter(c.a);
        if (c.a == 30) l.keyIntervalChanged();
        l.controlsChanged();
        break;
    case CommandKind::channel:
        // The gain follows the new position, and the mode's slider set is stored, so the change
        // stays with the current mode.
        channelSliderPos[c.a] = c.b;
        channelGain[c.a] = channelGainFor(c.b);
        storeModeSliders();
        l.controlsChanged();
        break;
    case CommandKind::resetChannels: l.resetChannels(); break;
    case CommandKind::language: {
        bool listed = false;
        // A language is applied only when its name matches a listed file; the listed flag is not
        // used.
        const std::vector<std::string> names = listLanguages(languageFolder(), &listed);
        for (const std::string& n : names)
            if (n == c.text) l.chooseLanguage(n);
        break;
    }
    case CommandKind::source:
        if (l.chooseSource) l.chooseSource(c.text);
        break;
    case CommandKind::serial:
        // A new non-empty port name releases the old port before the new one is used; an empty or
        // unchanged name only updates the enabled flag.
        if (!c.text.empty() && c.text != portName.get()) {
            releaseDataPort();
            portName.set(c.text);
            serialEnabled.store(c.a);
            serialSettingsChanged();
            useDataPort(c.text);
        } else {
            serialEnabled.store(c.a);
            serialSettingsChanged();
        }
        break;
    case CommandKind::usb: usbEnabled[c.a].store(c.b); break;
    case CommandKind::output:
        if (l.setNetworkOutput) l.setNetworkOutput(c.a, c.b);
        break;
    }
}

namespace {

// The newest of a run of effect choices that names an entry of the list.
// The last entry (random order) loads nothing: the newest choice before it
// that loads is applied first, so that the body and the name kept are the
// ones a choice of each in turn would leave.
void applyEffectRun(const Command* first, const Command* end) {
    // valid takes indexes below the list's size; loads excludes the last, random entry. With 5
    // items and the run [2, 4], the newest valid choice is 4, which loads nothing, so 2 is applied
    // first and then 4.
    const int items = effectItemEnd.load() - firstEffectItem;
    auto valid = [&](const Command& c) { return c.a < items; };
    auto loads = [&](const Command& c) { return valid(c) && c.a != items - 1; };
    const Command* newest = nullptr;
    for (const Command* c = first; c != end; ++c)
        if (valid(*c)) newest = c;
    if (!newest) return;
    if (!loads(*newest)) {
        for (const Command* c = newest; c != first;)
            if (loads(*--c)) {
                applyCommand(*c);
                break;
            }
    }
    applyCommand(*newest);
}

// The newest of a run of language choices that names a language file.
void applyLanguageRun(const Command* first, const Command* end) {
    const std::vector<std::string> names = listLanguages(languageFolder());
    // Walks back from the newest choice; the first that names a listed language is the only one
    // applied, and a run naming none changes nothing.
    for (const Command* c = end; c != first;) {
        --c;
        if (std::find(names.begin(), names.end(), c->text) != names.end()) {
            applyCommand(*c);
            return;
        }
    }
}

}  // namespace

// Runs of consecutive effect or language commands collapse into one application each; other
// commands are applied one by one, in order. For [effect 1, effect 3, mode 2, effect 0]: effect 3,
// then mode 2, then effect 0.
void applyCommands(const std::vector<Command>& batch) {
    const Command* const all = batch.data();
    for (std::size_t i = 0; i < batch.size();) {
        const CommandKind kind = batch[i].kind;
        std::size_t end = i + 1;
        if (kind == CommandKind::effect || kind == CommandKind::language)
            while (end < batch.size() && batch[end].kind == kind) ++end;
        if (kind == CommandKind::effect) applyEffectRun(all + i, all + end);
        else if (kind == CommandKind::language) applyLanguageRun(all + i, all + end);
        else applyCommand(batch[i]);
        i = end;
    }
}

std::string controlsJson() {
    loadPageTexts();
    std::string j = "{\"t\":\"controls\"";
    j += ",\"language\":" + jsonString(languageName.get());
    j += ",\"languages\":" + list(listLanguages(languageFolder()));
    j += ",\"tx\":{";
    bool first = true;
    for (const auto& [key, text] : pageTexts.texts) {
        // substr(4) drops the "web_" prefix of every key: "web_title" becomes "title".
        j += (first ? "" : ",") + jsonString(key.substr(4)) + ":" + jsonString(text);
        first = false;
    }
    j += "}";
    std::vector<std::string> modes;
    for (int m = 0; m < modeCount; ++m) modes.push_back(modeName(m));
    j += ",\"modes\":" + list(modes);
    j += ",\"mode\":" + std::to_string(currentMode.load());
    j += ",\"effects\":" + list(effectItemTexts());
    // Numbered from firstEffectItem, the same way chooseEffect takes its index.
    j += ",\"effect\":" + std::to_string(effectItemSelected.load() - firstEffectItem);
    j += ",\"brightness\":" + std::to_string(knobValue(knobAngleRight, rightKnobMin, rightKnobMax));
    j += ",\"speed\":" + std::to_string(knobValue(knobAngleLeft, leftKnobMin, leftKnobMax));
    j += ",\"allOff\":" + std::to_string(allChannelsOff.load());
    // The same fallback as modeName: the built-in text where the language file's slot is empty.
    auto ui = [](int slot) { return uiTexts[slot].empty() ? std::string(builtInUiText(slot)) : uiTexts[slot]; };
    j += ",\"names\":{\"brightness\":" + jsonString(ui(6)) + ",\"speed\":" + jsonString(ui(5)) +
         ",\"allOff\":" + jsonString(ui(0)) + ",\"battery\":" + jsonString(ui(4)) +
         ",\"reset\":" + jsonString(ui(27)) + ",\"channel\":" + jsonString(channelWord.get()) + "}";
    j += ",\"sliders\":[";
    for (int i = 0; i < paramSliderCount; ++i) {
        const int g = firstParamSlider + i;
        // Each slider gives its gadget number, its name through sliderNameSlot, its raw position p
        // and its engine value v as text.
        j += (i ? "," : "") + std::string("{\"g\":") + std::to_string(g) + ",\"n\":" + jsonString(ui(sliderNameSlot[i])) +
             ",\"p\":" + std::to_string(paramSliderPos[i]) + ",\"v\":" + jsonString(sliderValue(g)) + "}";
    }
    j += "],\"channels\":[";
    for (int k = 0; k < channelCount; ++k) j += (k ? "," : "") + std::to_string(channelSliderPos[k]);
    j += "],\"serial\":{\"port\":" + jsonString(portName.get()) + ",\"enabled\":" + std::to_string(serialEnabled.load()) +
         ",\"open\":" + std::to_string(serialOpen.load()) + "}";
    j += ",\"usb\":[";
    {
        // hidHandles and hidProducts are read under slotLock; a slot without a handle gives an
        // empty name.
        std::lock_guard<std::mutex> g(slotLock);
        for (int s = 0; s < usbSlots; ++s)
            j += (s ? "," : "") + std::string("{\"e\":") + std::to_string(usbEnabled[s].load()) +
                 ",\"n\":" + jsonString(hidHandles[s] ? hidProducts[s] : std::string()) + "}";
    }
    j += "],\"remote\":" + std::to_string(remotePresent.load());
    j += ",\"source\":" + jsonString(captureSource.get());
    j += ",\"canSource\":" + std::string(links().chooseSource ? "true" : "false");
    j += ",\"capture\":" + std::to_string(captureStreamOpen.load());
    j += ",\"outputs\":" + (links().networkOutputs ? links().networkOutputs() : std::string("[]"));
    j += ",\"colours\":[";
    for (int k = 0; k < channelCount; ++k) {
        char c[8];
        // Each colour part is masked to its low 8 bits and written as "#rrggbb": 7 characters and
        // the terminator fill the 8-byte buffer.
        std::snprintf(c, sizeof c, "#%02x%02x%02x", channelRed[k] & 255, channelGreen[k] & 255, channelBlue[k] & 255);
        j += (k ? ",\"" : "\"") + std::string(c) + "\"";
    }
    j += "]";
    return j + "}";
}

}  // namespace lv::web
