// The window's "Sound source" submenu: what the lights listen to. The
// outputs' monitors come first ("What <output> plays"), then the inputs;
// the list is the source watch's, kept live from the sound server's events,
// so opening the menu never asks the server. The current choice is
// checked; a choice is saved and in use at once.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "analysis/audio_backend.h"
#include "app/language.h"

class QMenu;

namespace lv {

// Adds the submenu to `into`, its words from `file` (loadLanguage calls it).
void addSoundSourceMenu(QMenu* into, const LanguageFile& file);

// One entry of the submenu: its text and the "Source" value it stands for.
struct SourceEntry {
    QString text;
    std::string value;
    bool input = false;   // an input of the server (after the monitors)
};
// The entries for a list of sources, in menu order: what the computer
// plays (the default output's monitor, the first start's choice), each
// output's monitor, each input, the default source. Pure: tests call it.
std::vector<SourceEntry> soundSourceEntries(const std::vector<AudioSource>& sources);

// Makes `value` the "Source" in use and saves it (main thread; the capture
// restarts on a thread of its own).
void chooseSoundSource(const std::string& value);

// The M key and the mixer button: the system's mixer where there is one;
// otherwise the notice says so and points at the submenu.
void openMixerOrSay();

}  // namespace lv
