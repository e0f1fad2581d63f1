// The page's messages to the user at start-up, in the user's language
// (the language files' web_error_* texts; English where a file lacks one).
#pragma once

#include <string>
#include <vector>

namespace lv::web {

// The text of `key` in the current language, "%1", "%2" .. replaced by `values`.
std::string webMessage(const std::string& key, const std::string& english, const std::vector<std::string>& values = {});

}  // namespace lv::web
