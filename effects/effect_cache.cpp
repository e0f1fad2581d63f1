#include "effects/effect_cache.h"

#include <algorithm>
#include <atomic>

namespace lv {

namespace {

constexpr std::size_t languagePrefixChars = 5;

// The file in memory and the path it was read from.
struct Cached {
    std::string path;
    std::shared_ptr<const EffectFileContent> content;
};
std::atomic<std::shared_ptr<const Cached>> cached;

bool isTerminator(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// The names announced by the lines at `at` (ascending): each such line makes
// the line after it a name, and that line is not looked at again.
std::vector<std::string> namesAfter(const EffectFileContent& content, const std::vector<uint32_t>& at) {
    std::vector<std::string> names;
    std::size_t next = 0;   // the first line a language line may stand on
    for (const uint32_t p : at) {
        if (p < next) continue;
        if (p + 1 >= content.lines.size()) break;   // a language line on the last line names nothing
        names.emplace_back(content.lines[p + 1]);
        next = p + 2;
    }
    return names;
}

const std::vector<uint32_t>* linesWith(const std::unordered_map<std::string_view, std::vector<uint32_t>>& index,
                                       std::string_view key) {
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &it->second;
}

// The loader's scan from line `from` on, as a pass over the whole file would
// make it: collecting while in the effect. Returns the line after the one
// that ended the body (lines.size() when the file ended first).
std::size_t collectFrom(const EffectFileContent& content, std::size_t from, std::string_view name, bool inEffect,
                        std::vector<std::string>& body) {
    bool bodyStarted = false;
    for (std::size_t i = from; i < content.lines.size(); ++i) {
        const std::string_view line = content.lines[i];
        if (line == name) {
            inEffect = true;
            bodyStarted = false;
        }
        if (!inEffect) continue;
        if (keywordOf(line) >= 0) {
            body.emplace_back(line);
            bodyStarted = true;
        } else if (bodyStarted) {
            return i + 1;
        }
    }
    return content.lines.size();
}

}  // namespace

std::vector<std::string_view> effectFileLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        while (i < bytes.size() && !isTerminator(bytes[i])) ++i;
        lines.push_back(bytes.substr(start, std::min(i - start, maxLineBytes)));
        if (i < bytes.size()) i += bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
    }
    return lines;
}

std::shared_ptr<const EffectFileContent> effectFileContentOf(std::string bytes, const FileStamp& stamp) {
    auto content = std::make_shared<EffectFileContent>();
    content->stamp = stamp;
    content->bytes = std::move(bytes);
    content->lines = effectFileLines(content->bytes);
    for (std::size_t i = 0; i < content->lines.size(); ++i) {
        const std::string_view line = content->lines[i];
        const auto n = static_cast<uint32_t>(i);
        content->byPrefix[utf8Left(line, languagePrefixChars)].push_back(n);
        if (keywordOf(line) < 0) content->byText[line].push_back(n);
    }
    return content;
}

std::vector<std::string> effectNamesIn(const EffectFileContent& content, const std::string& language) {
    const std::vector<uint32_t>* at = linesWith(content.byPrefix, utf8Left(language, languagePrefixChars));
    std::vector<std::string> names;
    if (at) names = namesAfter(content, *at);
    if (names.empty()) {
        if (const std::vector<uint32_t>* english = linesWith(content.byText, "English"))
            names = namesAfter(content, *english);
    }
    return names;
}

std::vector<std::string> effectBodyIn(const EffectFileContent& content, const std::string& name) {
    std::vector<std::string> body;
    if (name.empty()) return body;
    // A name that reads as a data line is not in the index: one whole pass.
    if (keywordOf(name) >= 0) {
        for (std::size_t at = 0; at < content.lines.size();) at = collectFrom(content, at, name, false, body);
        return body;
    }
    const std::vector<uint32_t>* at = linesWith(content.byText, name);
    if (!at) return body;
    std::size_t next = 0;   // lines before this were taken by the scan already
    for (const uint32_t p : *at) {
        if (p < next) continue;
        next = collectFrom(content, p, name, true, body);
    }
    return body;
}

std::shared_ptr<const EffectFileContent> effectFileContent(const std::string& path) {
    FileStamp now;
    const std::shared_ptr<const Cached> held = cached.load();
    if (held && held->path == path && fileStampOf(path, now) && held->content->stamp == now) return held->content;

    EffectFileReader reader;
    if (!reader.open(path)) return nullptr;
    std::string bytes;
    reader.readRest(bytes);
    std::shared_ptr<const EffectFileContent> content = effectFileContentOf(std::move(bytes), reader.stamp());
    cached.store(std::make_shared<const Cached>(Cached{path, content}));
    return content;
}

void forgetEffectFileContent() { cached.store(nullptr); }

}  // namespace lv
