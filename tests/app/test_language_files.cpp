// The language files shipped in Files/Language: read as the program reads
// them, each has every interface text once, nothing else, and mode names
// with the digits and arrows of the built-in names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/keyvalue.h"
#include "app/extra_texts.h"
#include "app/ui_texts.h"

namespace lv {
namespace {

struct ShippedFile {
    const char* fileName;
    const char* testName;
};

const ShippedFile shippedFiles[] = {
    {"Русский.lng", "Russian"},
    {"English.lng", "English"},
    {"Українська.lng", "Ukrainian"},
    {"Беларуская.lng", "Belarusian"},
};

void PrintTo(const ShippedFile& file, std::ostream* out) { *out << file.testName; }

constexpr int modeCount = 30;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string modeKey(int m) { return "modemark_" + std::to_string(m); }

// Every key a language file is asked for, lower case: the menu, the single
// texts and the interface text slots (mode names are both menu items and
// slots, "mark_57" both a submenu and a panel label).
std::set<std::string> wantedKeys() {
    std::set<std::string> keys = {
        // menu items, submenus, the built-in panel and the two shipped skins
        "mark_0", "mark_1", "skinmark", "skinmark_0", "skinmark_1", "skinmark_2", "mark_7", "mark_75", "mark_57",
        "mark_10", "mark_11", "mark_12",
        // requester, message and dialog titles, the channel word, notices
        "mark_13", "mark_14", "mark_15", "mark_16", "mark_40", "mark_41", "mark_51", "mark_52",
        // the "Network lights…" menu entry, its dialog and editor (ui/network_dialog.cpp)
        "net_menu", "net_title", "net_edit_title", "net_kind", "net_host", "net_size", "net_mode", "net_universe",
        "net_start", "net_count", "net_delay", "net_on", "net_on_short", "net_state", "net_pixels", "net_dimmers",
        "net_mirror", "net_add", "net_change", "net_remove", "net_identify", "net_identify_tip", "net_multicast",
        "net_px", "net_universe_n", "net_from_slot", "net_ms", "net_need_address"};

    // the control page in the browser and the window's entry for it
    const char* const pageKeys[] = {
        "web_title", "web_live", "web_music", "web_background", "web_effects", "web_no_input",
        "web_brightness", "web_speed", "web_all_off", "web_battery", "web_mode", "web_previous", "web_next",
        "web_effect", "web_parameters", "web_channels", "web_reset", "web_connection", "web_source",
        "web_default_source", "web_serial", "web_send_frames", "web_apply", "web_open", "web_closed",
        "web_usb", "web_slot", "web_none", "web_language", "web_status", "web_capture", "web_capturing",
        "web_messages", "web_password", "web_log_in", "web_wrong", "web_wait", "web_lost", "web_remote", "web_outputs",
        "web_menu", "web_menu_on", "web_menu_phone", "web_menu_local",
        // the page's start-up and password messages (web/web_messages.cpp)
        "web_error_syntax", "web_error_password", "web_error_in_use", "web_error_access",
        "web_error_not_here", "web_error_not_address", "web_error_listen", "web_error_password_changed",
    };
    keys.insert(std::begin(pageKeys), std::end(pageKeys));
    // MQTT (Home Assistant): the client's news and the entities' names (mqtt/mqtt_texts.cpp)
    const char* const mqttKeys[] = {
        "mqtt_connected", "mqtt_unreachable", "mqtt_refused", "mqtt_bad_setting", "mqtt_ignored",
        "mqtt_unknown_name", "mqtt_too_many", "mqtt_light", "mqtt_effect", "mqtt_state", "mqtt_serial",
        "mqtt_battery", "mqtt_next", "mqtt_output",
        // why a message was ignored (mqtt/mqtt_protocol.cpp)
        "mqtt_why_json", "mqtt_why_state", "mqtt_why_brightness", "mqtt_why_effect", "mqtt_why_nothing",
        "mqtt_why_number", "mqtt_why_range", "mqtt_why_long", "mqtt_why_no_effect", "mqtt_why_press", "mqtt_why_topic",
    };
    keys.insert(std::begin(mqttKeys), std::end(mqttKeys));
    // the window's Sound source submenu (ui/source_menu.cpp)
    for (const char* key : {"src_menu", "src_computer", "src_output", "src_default", "src_no_server", "src_no_mixer"})
        keys.insert(key);
    for (int m = 0; m < modeCount; ++m) keys.insert(modeKey(m));
    for (int i = 0; i < static_cast<int>(ExtraText::count); ++i)
        keys.insert(lowered(extraTextKey(static_cast<ExtraText>(i))));
    for (int slot = 0; slot < firstModeNameSlot + modeCount; ++slot) {
        const std::string key = uiTextKey(slot);
        if (!key.empty()) keys.insert(lowered(key));
    }
    return keys;
}

// What is left of a name without its letters, blanks and hyphens: the digits
// and the arrows. The built-in names use ASCII signs only, so every byte of a
// non-ASCII character counts as a letter.
std::string symbolsOf(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        if (c < 0x80 && !std::isalpha(c) && c != ' ' && c != '\t' && c != '-') out += static_cast<char>(c);
    return out;
}

std::string expectedModeSymbols(int m) {
    // The built-in names of modes 10 and 11 are the same by mistake; mode 10
    // is the "<>" one, as mode 8 is.
    if (m == 10) return "2<>";
    return symbolsOf(builtInUiText(firstModeNameSlot + m));
}

class LanguageFile : public testing::TestWithParam<ShippedFile> {
protected:
    void SetUp() override {
        const std::filesystem::path path =
            std::filesystem::path(LV_SOURCE_DIR) / "Files" / "Language" / GetParam().fileName;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        text = decodeKeyValueText(bytes);
        pairs = parseKeyValues(text);
    }

    std::string value(const std::string& key) const { return findKey(pairs, key).value_or(""); }

    std::string bytes;
    std::string text;
    std::vector<KeyValue> pairs;
};

TEST_P(LanguageFile, IsUtf8WithTheMarkAndCrLfLines) {
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
}

TEST_P(LanguageFile, HoldsOnlyCommentsAndKeyLines) {
    std::size_t start = 0;
    bool sawComment = false;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find("\r\n", start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        if (line.empty()) continue;
        sawComment = sawComment || line[0] == ';';
        EXPECT_TRUE(line[0] == ';' || (line.find('=') != std::string::npos && line[0] != '['))
            << "line \"" << line << "\" is neither a comment nor a key";
    }
    EXPECT_TRUE(sawComment) << "no header";
    EXPECT_EQ(text.rfind("; Lumivexor", 0), 0u);
}

TEST_P(LanguageFile, HasEveryKeyOnceWithAText) {
    for (const std::string& key : wantedKeys()) {
        const auto count = std::count_if(pairs.begin(), pairs.end(),
                                         [&](const KeyValue& kv) { return lowered(kv.key) == key; });
        EXPECT_EQ(count, 1) << key;
        EXPECT_FALSE(value(key).empty()) << key;
    }
}

TEST_P(LanguageFile, HasNoKeyTheProgramDoesNotAskFor) {
    const std::set<std::string> wanted = wantedKeys();
    for (const KeyValue& kv : pairs) EXPECT_TRUE(wanted.count(lowered(kv.key))) << kv.key;
}

TEST_P(LanguageFile, ModeNamesKeepTheirDigitsAndArrows) {
    std::set<std::string> names;
    for (int m = 0; m < modeCount; ++m) {
        const std::string name = value(modeKey(m));
        EXPECT_EQ(symbolsOf(name), expectedModeSymbols(m)) << modeKey(m) << " = " << name;
        EXPECT_TRUE(names.insert(name).second) << modeKey(m) << " repeats \"" << name << "\"";
    }
}

// "%1", "%2", "%3" stand for a port, a reason, a number, a file: each
// translation keeps the ones of the built-in text.
TEST_P(LanguageFile, WindowTextsKeepTheirPlaceholders) {
    const auto marks = [](const std::string& text) {
        std::string out;
        for (const char* m : {"%1", "%2", "%3"}) out += text.find(m) != std::string::npos ? m : "";
        return out;
    };
    for (int i = 0; i < static_cast<int>(ExtraText::count); ++i) {
        const auto which = static_cast<ExtraText>(i);
        EXPECT_EQ(marks(value(extraTextKey(which))), marks(builtInExtraText(which))) << extraTextKey(which);
    }
}

TEST_P(LanguageFile, EffectFilterShowsATextAndThePattern) {
    const std::string filter = value("mark_14");
    const std::size_t bar = filter.find('|');
    ASSERT_NE(bar, std::string::npos) << filter;
    EXPECT_GT(bar, 0u) << filter;
    EXPECT_EQ(filter.substr(bar), "|*.sdu");
}

// Letter case of one UTF-8 character at i (Latin and Cyrillic): 'U' upper,
// 'l' lower, ' ' anything else; i moves past it.
char letterCase(const std::string& text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return std::isupper(c) ? 'U' : std::islower(c) ? 'l' : ' ';
    }
    unsigned code = 0;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    code = c & (0x3F >> extra);
    for (++i; extra > 0 && i < text.size(); --extra, ++i) code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    if ((code >= 0x400 && code <= 0x42F) || code == 0x490) return 'U';   // Ё..Я, Є, І, Ї, Ў, Ґ
    if ((code >= 0x430 && code <= 0x45F) || code == 0x491) return 'l';
    return ' ';
}

// One case for every caption drawn on the panel: a capital first letter,
// the rest as words are written (not all capitals, shortenings like "AGC"
// aside).
TEST_P(LanguageFile, PanelCaptionsShareOneCase) {
    for (int slot = 0; slot < firstModeNameSlot; ++slot) {
        const std::string key = uiTextKey(slot);
        const int number = key.rfind("mark_", 0) == 0 ? std::atoi(key.c_str() + 5) : -1;
        const bool caption = (number >= 53 && number <= 74) || (number >= 42 && number <= 45);
        if (!caption) continue;
        const std::string text = value(lowered(key));
        std::size_t i = 0;
        std::string cases;
        while (i < text.size()) cases += letterCase(text, i);
        const std::size_t first = cases.find_first_not_of(' ');
        ASSERT_NE(first, std::string::npos) << key;
        EXPECT_EQ(cases[first], 'U') << key << " = " << text;
        EXPECT_NE(cases.find('l'), std::string::npos) << key << " = " << text << ": all capitals";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFile, testing::ValuesIn(shippedFiles),
                         [](const testing::TestParamInfo<ShippedFile>& info) { return info.param.testName; });

}  // namespace
}  // namespace lv
