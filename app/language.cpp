/*
 * Reads language files and spreads their texts over the interface. cachedLanguageFile compares the
 * file's version with the kept entries and either reuses a parse or reads through readLanguageFile
 * and languageFileOfBytes. It publishes a new kept list by storing a fresh atomic shared pointer,
 * so a reader holding a loaded list keeps it whole. applyLanguageTexts then fills uiTexts, the
 * eight single texts and the extra texts, and each falls back to its built-in text. listLanguages,
 * firstStartLanguage and messagesLocale choose the language on a first start.
 */
#include "app/language.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include "app/app_folder.h"
#include "app/extra_texts.h"
#include "app/safe_file.h"
#include "app/state.h"
#include "app/ui_texts.h"

namespace lv {

namespace {

constexpr std::size_t maxLanguageBytes = 1 << 20;

// A text held in its own SharedText rather than in uiTexts, together with its key and the built-in
// text used when the file lacks the key.
struct SingleText {
    SharedText* target;
    const char* key;
    const char* builtIn;
};

const SingleText singleTexts[] = {
    {&openFileTitle, "mark_13", "Открыть файл"},
    {&effectFileFilter, "mark_14", "Файлы эффектов (*.sdu)|*.sdu"},
    {&errorTitle, "mark_15", "Ошибка!"},
    {&effectFileError, "mark_16", "Файл (*.sdu) не прочитан"},
    {&channelWord, "mark_40", "канал"},
    {&connectionTitle, "mark_41", "Соединение"},
    {&noDeviceText, "mark_51", "Устройство не обнаружено"},
    {&hidConnectedText, "mark_52", "Подключено HID устройство"},
};

// The language files read so far, each with the version it was read at.
struct KeptFile {
    std::string path;
    FileVersion version;
    std::shared_ptr<const LanguageFile> file;
};
using KeptFiles = std::vector<KeptFile>;
// Bounds the kept list: the newest read goes first, so entries past sixteen fall off the end.
constexpr std::size_t keptFilesMax = 16;
std::atomic<std::shared_ptr<const KeptFiles>> keptFiles;
std::atomic<uint64_t> reads{0};

bool endsWithLng(const std::string& name) {
    // At least one character must come before ".lng", so a file named just ".lng" is not listed.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".lng") == 0;
}

bool startsWith(const std::string& text, const char* prefix) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

LanguageFile readLanguageFile(const std::string& path) {
    LanguageFile file;
    const FileRead bytes = readRegularFile(path, maxLanguageBytes);
    // Any status other than ok gives read = false, so every lookup falls back to the built-in
    // text.
    if (bytes.status != FileReadStatus::ok) return file;
    return languageFileOfBytes(bytes.bytes);
}

std::shared_ptr<const LanguageFile> cachedLanguageFile(const std::string& path) {
    const FileVersion now = fileVersion(path);
    const std::shared_ptr<const KeptFiles> kept = keptFiles.load();
    // A file that is not present never matches a kept entry, so it is looked for on every call.
    if (now.present && kept) {
        for (const KeptFile& k : *kept)
            if (k.path == path && k.version == now) return k.file;
    }
    ++reads;
    // The version is taken before the read: a change while reading shows
    // next time and reads the file again.
    auto file = std::make_shared<const LanguageFile>(readLanguageFile(path));
    // An unreadable file is returned but not kept, so the next call tries the disk again.
    if (!file->read) return file;
    auto updated = std::make_shared<KeptFiles>();
    updated->push_back({path, now, file});
    if (kept)
        for (const KeptFile& k : *kept)
            if (k.path != path && updated->size() < keptFilesMax) updated->push_back(k);
    keptFiles.store(std::move(updated));
    return file;
}

uint64_t languageFileReads() { return reads.load(); }

LanguageFile languageFileOfBytes(std::string_view bytes) {
    LanguageFile file;
    file.read = true;
    file.pairs = parseKeyValues(decodeKeyValueText(bytes));
    return file;
}

std::string languageText(const LanguageFile& file, const std::string& key, const std::string& builtIn) {
    if (!file.read) return builtIn;
    if (auto value = findKey(file.pairs, key)) return *value;
    return builtIn;
}

void applyLanguageTexts(const LanguageFile& file) {
    for (int slot = 0; slot < uiTextCount; ++slot) {
        const char* key = uiTextKey(slot);
        // Slots whose key is null or empty are left as they are.
        if (key && *key) uiTexts[slot] = languageText(file, key, builtInUiText(slot));
    }
    for (const SingleText& t : singleTexts) t.target->set(languageText(file, t.key, t.builtIn));
    for (int i = 0; i < static_cast<int>(ExtraText::count); ++i) {
        const auto which = static_cast<ExtraText>(i);
        setExtraText(which, languageText(file, extraTextKey(which), builtInExtraText(which)));
    }
}

void loadLanguageTexts(const std::string& fileName) {
    applyLanguageTexts(*cachedLanguageFile(languageFolder() + fileName));
}

std::vector<std::string> listLanguages(const std::string& folder, bool* listed) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // listed is optional; when given, it tells a folder that cannot be opened apart from an empty
    // one.
    if (listed) *listed = dir != nullptr;
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (endsWithLng(name)) names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
    // readdir gives no set order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string firstStartLanguage(const std::string& locale, const std::vector<std::string>& available) {
    const std::string builtIn = "Русский";
    std::string wanted = "English";
    if (startsWith(locale, "uk")) wanted = "Українська";
    else if (startsWith(locale, "be")) wanted = "Беларуская";
    else if (startsWith(locale, "ru")) return builtIn;
    // "be_BY.UTF-8" wants Беларуская but gets Русский when Беларуская is not in available; "C"
    // wants English.
    return std::find(available.begin(), available.end(), wanted) != available.end() ? wanted : builtIn;
}

std::string messagesLocale() {
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, as in POSIX locale lookup.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "C";
}

void chooseFirstStartLanguage(const std::string& settingsPath) {
    // Only the missing status counts as a first start; an existing but unreadable settings file
    // keeps the language as read.
    if (readRegularFile(settingsPath, 0).status != FileReadStatus::missing) return;
    languageName.set(firstStartLanguage(messagesLocale(), listLanguages(languageFolder())));
}

}  // namespace lv
