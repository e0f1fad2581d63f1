// The MQTT side's own words in the user's language: read from the language
// file, the English text when the file has none.
#pragma once

#include <string>

namespace lv::mqtt {

// Main thread. "%1" and "%2" in the text are filled with a1 and a2.
std::string mqttText(const std::string& key, const std::string& a1 = {}, const std::string& a2 = {});

}  // namespace lv::mqtt
