/*
 * Reads the current language's file on each call and takes the key's text, falling back to English
 * when the file lacks it. Each "%N" with N from 1 to values.size() becomes values[N-1]; a "%N"
 * beyond values, such as "%3" with two values, stays as written.
 */
#include "web/web_messages.h"

#include "app/app_folder.h"
#include "app/language.h"
#include "app/state.h"

namespace lv::web {

std::string webMessage(const std::string& key, const std::string& english, const std::vector<std::string>& values) {
    const LanguageFile file = readLanguageFile(languageFolder() + languageName.get() + ".lng");
    const std::string text = languageText(file, key, english);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t n = i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - '1') : values.size();
        if (text[i] == '%' && n < values.size()) {
            out += values[n];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace lv::web
