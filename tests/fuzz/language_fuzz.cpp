// The language file: any bytes as a language file, its texts applied as a
// language change does, and the menu's texts looked up and made into Qt
// strings as the menu makes them. Every text must be the file's value for
// its key, or the built-in text when the file lacks the key, and no text
// may carry a line break.
#include <QString>

#include <cstdint>
#include <string>

#include "app/keyvalue.h"
#include "app/language.h"
#include "app/state.h"
#include "app/ui_texts.h"
#include "fuzz_support.h"

namespace {

using lvfuzz::check;

void checkText(const lv::LanguageFile& file, const std::string& key, const std::string& builtIn,
               const std::string& text) {
    const auto value = lv::findKey(file.pairs, key);
    check(text == (value ? *value : builtIn), "text of", key);
    check(text.find_first_of("\r\n") == std::string::npos, "line break in", key);
}

// The menu's lookups (ui/popup_menu.cpp), less the widgets.
const char* const menuKeys[] = {"mark_0", "mark_1", "skinmark", "mark_7", "mark_75",
                                "mark_57", "mark_10", "mark_11", "mark_12"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lv::resetState();
    lv::useBuiltInUiTexts();
    const lv::LanguageFile file = lv::languageFileOfBytes({reinterpret_cast<const char*>(data), size});
    check(file.read, "bytes read as no file");
    lv::applyLanguageTexts(file);

    for (int slot = 0; slot < lv::uiTextCount; ++slot) {
        const char* key = lv::uiTextKey(slot);
        if (key && *key) checkText(file, key, lv::builtInUiText(slot), lv::uiTexts[slot]);
    }
    checkText(file, "mark_16", "Файл (*.sdu) не прочитан", lv::effectFileError.get());
    checkText(file, "mark_52", "Подключено HID устройство", lv::hidConnectedText.get());
    checkText(file, "mark_40", "канал", lv::channelWord.get());

    std::size_t total = 0;
    auto menuText = [&](const std::string& key, const std::string& builtIn) {
        const std::string text = lv::languageText(file, key, builtIn);
        checkText(file, key, builtIn, text);
        total += static_cast<std::size_t>(QString::fromStdString(text).size());
    };
    for (const char* key : menuKeys) menuText(key, "-");
    for (int n = 1; n <= 3; ++n) menuText("skinmark_" + std::to_string(n), std::to_string(n));
    for (int m = 0; m < lv::modeCount; ++m)
        menuText("modemark_" + std::to_string(m), lv::builtInUiText(lv::firstModeNameSlot + m));
    check(total <= 64 * (size + 1000), "menu texts longer than the file");
    return 0;
}
