// The effect file: the effect name list (the effect menu items) and the
// loader that copies one effect's body into effectLines.
//
// Start-up, after the settings are read:
//   buildEffectList();                       // items 210 .. effectItemEnd - 1
//   selectEffectItem(lv::effectName.get());  // effectItemSelected/Current
//   loadEffect(lv::effectName.get(), true);
//   then the effect player thread (effects/player.h).
#pragma once

#include <string>
#include <vector>

#include "effects/effect_text.h"

namespace lv {

// Reads the effect names from the file at path into names: the line after
// every line whose first five characters equal the first five characters of
// language, in file order; when there is none, the line after every line
// "English". A language line on the last line of the file names nothing.
// Returns false when the file cannot be opened (names is then left empty).
// Both readers serve the file from memory while it is unchanged
// (effect_cache.h).
bool readEffectNames(const std::string& path, const std::string& language,
                     std::vector<std::string>& names);

// Collects the body of the effect called name from the file at path: every
// data line after a line equal to name, up to the first other line once a
// data line was taken; a later line equal to name collects again. An empty
// name names no effect. Returns false when the file cannot be opened. When
// stamp is given it receives the stamp of the file read.
bool readEffectBody(const std::string& path, const std::string& name,
                    std::vector<std::string>& body, FileStamp* stamp = nullptr);

// Rebuilds the effect item list from effectFileName for languageName:
// items 210, 211, ... in file order, effectItemEnd = 210 + their number. When
// the file cannot be opened the list is empty and effectItemEnd keeps its
// value. Call it again whenever the language or the effect file changes.
void buildEffectList();

// Text of effect item id; empty for an id outside the list.
std::string effectItemText(int id);

// All item texts, entry i being item 210 + i (for the effect menu).
std::vector<std::string> effectItemTexts();

// The first item whose text equals name becomes effectItemSelected and
// effectItemCurrent; nothing changes when no item has that name.
void selectEffectItem(const std::string& name);

// Loads the effect called name from effectFileName into effectLines (cursor
// on its last line), sets loadedEffectName, scriptSpeed = 10 and
// effectColour = 0. While effects play, a successful load announces the
// name. Returns whether the file was read (a name not in the file reads as
// an empty body and counts as loaded).
//
// What does not load leaves loadedEffectName, the name saved as "Effect",
// as it was:
// - An empty name names no effect: nothing is read, changed or announced.
// - A file that cannot be read leaves effectLines empty and reports
//   errorTitle/effectFileError through the error hook: always for a load
//   the user started (start-up, menu), otherwise once per file name until
//   that file loads again.
//
// No load reads an unchanged file again (effect_cache.h): a load costs a
// look at the file's stamp and a copy of the body. A load the player asks
// for (userStarted false) of the effect it already holds, from the same file
// and the file unchanged since, puts the body back as a load leaves it, and
// the name is announced only if it has not been while effects played.
bool loadEffect(const std::string& name, bool userStarted);

}  // namespace lv
