// The effect file kept in memory. It is read once and served again for as
// long as the file on disk keeps its stamp (device, inode, size, time of the
// last change): the effect menu, the page's list and every load (the user's
// and the player's) read from it, so that choosing an effect or a language
// costs one look at the file's stamp instead of a pass over up to 4 MB.
//
// The lines are split exactly as EffectFileReader splits them, and the two
// rules that read the file (the name list, the loader) give what a pass over
// the file would give; the indexes only let them skip the lines that cannot
// matter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "effects/effect_text.h"

namespace lv {

struct EffectFileContent {
    FileStamp stamp;                       // of the file that was read
    std::string bytes;                     // the file as read
    std::vector<std::string_view> lines;   // into bytes
    // Line numbers, in file order, by each line's first five characters
    // (the name-list rule) and, for the lines that are no data lines, by the
    // whole line (the loader's name lines).
    std::unordered_map<std::string_view, std::vector<uint32_t>> byPrefix;
    std::unordered_map<std::string_view, std::vector<uint32_t>> byText;
};

// The lines of an effect file's bytes, as EffectFileReader reads them.
std::vector<std::string_view> effectFileLines(std::string_view bytes);

// The content of an effect file read with the given stamp (pure).
std::shared_ptr<const EffectFileContent> effectFileContentOf(std::string bytes, const FileStamp& stamp);

// The effect names the name-list rule gives for language (readEffectNames).
std::vector<std::string> effectNamesIn(const EffectFileContent& content, const std::string& language);

// The body the loader collects for name (readEffectBody).
std::vector<std::string> effectBodyIn(const EffectFileContent& content, const std::string& name);

// The content of the effect file at path: the one in memory when the file's
// stamp is what it was when that was read, otherwise the file read again
// (each read counts in effectFileOpens). Null when the file cannot be read
// (missing, no regular file, larger than maxEffectFileBytes, a read error);
// the next call looks again. Any thread; the content never changes once
// handed out.
std::shared_ptr<const EffectFileContent> effectFileContent(const std::string& path);

// Forgets the content in memory (tests, after lv::resetEffectState()).
void forgetEffectFileContent();

}  // namespace lv
