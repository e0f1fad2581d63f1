/*
 * Gives the MQTT side's messages in the language now chosen, with "%1" and "%2" filled in. The
 * first call, and every call after languageName changes, reads that language's file and stores a
 * text for each key of the English table, the file's text or else the English one. Later calls
 * with the same language use the stored texts. The stored texts live in `loaded` and persist
 * between calls.
 */
#include "mqtt/mqtt_texts.h"

#include <map>

#include "app/app_folder.h"
#include "app/language.h"
#include "app/state.h"

namespace lv::mqtt {

namespace {

// key, English. The language files carry them in every language.
const std::map<std::string, std::string> words = {
    {"mqtt_connected", "MQTT: connected to the broker %1"},
    {"mqtt_unreachable", "MQTT: cannot reach the broker %1: %2; trying again"},
    {"mqtt_refused",
     "MQTT: the broker %1 refused the log-in: check the user name (--mqtt USER@HOST) and the password "
     "(lumivexor --mqtt-password)"},
    {"mqtt_bad_setting", "MQTT: \"Mqtt = %1\" in settings.ini names no broker: give [USER@]HOST[:PORT]"},
    {"mqtt_ignored", "MQTT: a message on %1 was ignored: %2"},
    {"mqtt_unknown_name", "no mode or effect is called \"%1\""},
    {"mqtt_why_json", "not a JSON object"},
    {"mqtt_why_state", "\"state\" is neither \"ON\" nor \"OFF\""},
    {"mqtt_why_brightness", "\"brightness\" is no whole number from 0 to 255"},
    {"mqtt_why_effect", "\"effect\" is no mode name"},
    {"mqtt_why_nothing", "neither \"state\", \"brightness\" nor \"effect\" given"},
    {"mqtt_why_number", "not a number"},
    {"mqtt_why_range", "out of range (%1 to %2)"},
    {"mqtt_why_long", "longer than %1 bytes"},
    {"mqtt_why_no_effect", "no effect name"},
    {"mqtt_why_press", "a button takes PRESS"},
    {"mqtt_why_topic", "not a topic of this device"},
    {"mqtt_too_many", "MQTT: too many commands at once; the rest were ignored"},
    {"mqtt_light", "Lights"},
    {"mqtt_effect", "Light effect"},
    {"mqtt_state", "State"},
    {"mqtt_serial", "Serial port sending"},
    {"mqtt_battery", "Battery request"},
    {"mqtt_next", "Next mode"},
    {"mqtt_output", "Network light %1"},
};

// The texts read for `language`, one entry for each key of `words`, so they are empty only before
// the first load.
struct Loaded {
    std::string language;
    std::map<std::string, std::string> texts;
} loaded;

// Replaces only the first occurrence of `mark`, two characters long: "out of range (%1 to %2)"
// with "0" and "1" becomes "out of range (0 to 1)".
void fill(std::string& text, const char* mark, const std::string& value) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, 2, value);
}

}  // namespace

std::string mqttText(const std::string& key, const std::string& a1, const std::string& a2) {
    const std::string language = languageName.get();
    // The empty check makes the first call load even when the language name is empty, since
    // loaded.language also starts empty.
    if (language != loaded.language || loaded.texts.empty()) {
        const LanguageFile file = readLanguageFile(languageFolder() + language + ".lng");
        loaded.language = language;
        loaded.texts.clear();
        for (const auto& [k, english] : words) loaded.texts[k] = languageText(file, k, english);
    }
    const auto it = loaded.texts.find(key);
    // A key missing from `words` comes back as the key itself, so a typo shows up as e.g.
    // "mqtt_why_xyz".
    std::string text = it == loaded.texts.end() ? key : it->second;
    fill(text, "%1", a1);
    fill(text, "%2", a2);
    return text;
}

}  // namespace lv::mqtt
