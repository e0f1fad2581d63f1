#include "app/headless_terminal.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "analysis/capture.h"
#include "app/hooks.h"
#include "app/state.h"
#include "app/terminal_out.h"
#include "app/ui_texts.h"

namespace lv {
namespace {

std::mutex outputLock;                       // keeps lines whole and in order across threads
std::array<std::atomic<int>, 18> shownLevels{};
std::atomic<int> remoteShown{0};
std::atomic<unsigned> changes{1};            // bumped by every hook that alters the line
bool previewOn = false;
unsigned drawnChanges = 0;
PreviewState drawnState;
bool lineDrawn = false;

std::string colour(uint32_t rgb) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\033[38;2;%u;%u;%um", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return buf;
}

// Caller holds outputLock.
void clearLine() {
    if (lineDrawn) terminalWrite(STDOUT_FILENO, "\r\033[K");
    lineDrawn = false;
}

// Notices carry names from devices and files: shown, never obeyed. Each
// line says whose it is, as the engine's other messages do.
void noticeLine(const std::string& text, uint32_t rgb) {
    std::lock_guard<std::mutex> g(outputLock);
    if (previewOn) {
        clearLine();
        terminalWrite(STDOUT_FILENO, "lumivexor: " + colour(rgb) + terminalSafe(text) + "\033[0m\n");
        changes.fetch_add(1);
    } else {
        terminalWrite(STDOUT_FILENO, "lumivexor: " + terminalSafe(text) + "\n");
    }
}

void onNotice(const std::string& text, uint32_t rgb) {
    noticeLine(text, rgb);
}

void onName(const std::string& text, uint32_t rgb, int) {
    noticeLine(text, rgb);
}

void onError(const std::string& title, const std::string& text) {
    std::lock_guard<std::mutex> g(outputLock);
    if (previewOn) {
        clearLine();
        changes.fetch_add(1);
    }
    terminalWrite(STDERR_FILENO, terminalSafe(title) + ": " + terminalSafe(text) + "\n");
}

// Network outputs' states go to stderr like the other device messages.
void onOutputState(const std::string& text, int) { onError("lumivexor", text); }

void onLevels(const int32_t* levels) {
    bool changed = false;
    for (int k = 0; k < 18; ++k)
        if (shownLevels[k].exchange(levels[k], std::memory_order_relaxed) != levels[k]) changed = true;
    if (changed) changes.fetch_add(1, std::memory_order_relaxed);
}

void onRemote(int present) {
    remoteShown.store(present);
    changes.fetch_add(1);
}

}  // namespace

std::string previewLine(const PreviewState& s) {
    static const char* const glyphs[9] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
    static const char* const stages[4] = {"music", "background", "effects", "no sound input"};
    std::string line;
    line.reserve(18 * 24 + 64);
    for (int k = 0; k < 18; ++k) {
        int level = s.levels[k] < 0 ? 0 : (s.levels[k] > 254 ? 254 : s.levels[k]);
        const int step = (level * 8 + 253) / 254;   // any light shows at least the lowest bar
        line += colour(uint32_t(channelRed[k]) << 16 | uint32_t(channelGreen[k]) << 8 | uint32_t(channelBlue[k]));
        line += glyphs[step];
    }
    line += "\033[0m ";
    line += stages[s.stage < 0 || s.stage > 3 ? 0 : s.stage];
    line += " | ";
    // The name as the window shows it (from a language file: shown, never obeyed).
    line += s.modeName.empty() ? "mode " + std::to_string(s.mode) : terminalSafe(s.modeName);
    if (s.remote) line += " | remote";
    return line;
}

void installTerminalHooks(bool preview) {
    previewOn = preview;
    hooks.showNotice = onNotice;
    hooks.showName = onName;
    hooks.errorBox = onError;
    hooks.refreshIndicator = onLevels;
    hooks.setRemoteIndicator = onRemote;
    hooks.outputStateChanged = onOutputState;
}

void redrawPreview() {
    if (!previewOn) return;
    PreviewState s;
    for (int k = 0; k < 18; ++k) s.levels[k] = shownLevels[k].load(std::memory_order_relaxed);
    // Without a capture stream (none, or reconnecting) the analysis gets no
    // blocks and the lights stay as they are: say why.
    s.stage = captureStreamOpen.load() != 1 ? 3 : effectsActive.load() ? 2 : (backgroundActive.load() ? 1 : 0);
    s.mode = currentMode.load();
    const int slot = firstModeNameSlot + s.mode;
    if (s.mode >= 0 && s.mode < modeCount) s.modeName = uiTexts[slot].empty() ? builtInUiText(slot) : uiTexts[slot];
    s.remote = remoteShown.load() != 0;
    const unsigned now = changes.load();
    std::lock_guard<std::mutex> g(outputLock);
    if (lineDrawn && now == drawnChanges && s.stage == drawnState.stage && s.mode == drawnState.mode &&
        s.modeName == drawnState.modeName)
        return;
    drawnChanges = now;
    drawnState = s;
    std::string text(1, '\r');
    text += previewLine(s);
    text += "\033[K";
    terminalWrite(STDOUT_FILENO, std::move(text));
    lineDrawn = true;
}

void finishPreview() {
    {
        std::lock_guard<std::mutex> g(outputLock);
        if (lineDrawn) terminalWrite(STDOUT_FILENO, "\n");
        lineDrawn = false;
    }
    terminalDrain(200);
}

}  // namespace lv
