// Language files: the translated interface texts.
//
// A language file is "Files/Language/" + name + ".lng" beside the program.
// It is read as UTF-8 when it starts with the byte-order mark, otherwise as
// ISO 8859-1; lines of key = value, ";" comments, nothing found after the
// first "[" group line, keys matched without regard to letter case, the
// first match wins, and a key with an empty value gives an empty text.
// A key the file lacks, or a file that cannot be read, gives the built-in
// Russian text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/keyvalue.h"

namespace lv {

// The pairs of one language file, ready for lookups.
struct LanguageFile {
    bool read = false;            // false: every lookup gives the built-in text
    std::vector<KeyValue> pairs;
};

// Reads the language file at path (a regular file, at most 1 MiB).
LanguageFile readLanguageFile(const std::string& path);
// The same, kept: a file read before and unchanged since (same device,
// inode, size and time of the last change) is not read again. The menu, the
// page and the dialogs ask for the language file on every language change
// and every status; this costs them one look at the file. A file that cannot
// be read gives read = false and is looked for again next time. Any thread.
std::shared_ptr<const LanguageFile> cachedLanguageFile(const std::string& path);
// How many times cachedLanguageFile went to the disk (tests).
uint64_t languageFileReads();
// The same for the bytes of a file that could be read.
LanguageFile languageFileOfBytes(std::string_view bytes);

// The text of key, or builtIn when the file has no such key.
std::string languageText(const LanguageFile& file, const std::string& key, const std::string& builtIn);

// Fills uiTexts (slots 0..28, 32..57, 60..89) and the eight single texts
// from the file; everything the file lacks gets its built-in text.
void applyLanguageTexts(const LanguageFile& file);

// Reads languageFolder() + fileName (cachedLanguageFile) and applies its texts: the text part of
// loading a language, all that the engine without a window needs.
void loadLanguageTexts(const std::string& fileName);

// The language names (file names less ".lng") in the folder, sorted, so
// that the menu ids stay the same for the same files. Nothing when the
// folder cannot be listed (then *listed is false).
std::vector<std::string> listLanguages(const std::string& folder, bool* listed = nullptr);

// The language a first start (no settings file yet) takes from the system
// locale ("uk_UA.UTF-8", "be", "ru_RU", "C", ...): "Українська" for uk*,
// "Беларуская" for be*, "Русский" (built in) for ru*, "English" for any
// other, as long as that language's file is among `available`; otherwise
// "Русский", the built-in texts.
std::string firstStartLanguage(const std::string& locale, const std::vector<std::string>& available);

// The locale the user's messages come in: LC_ALL, LC_MESSAGES or LANG,
// the first that is set and not empty; "C" when none is.
std::string messagesLocale();

// On a first start (the settings file at settingsPath does not exist) sets
// languageName from the locale; an existing settings file keeps its
// "Language". Call right after readSettings.
void chooseFirstStartLanguage(const std::string& settingsPath);

}  // namespace lv
