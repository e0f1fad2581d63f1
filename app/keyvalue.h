// The key-value text format of "settings.ini" (the language files share it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

// File bytes to UTF-8 text: a file that starts with the UTF-8 byte-order
// mark is UTF-8 (the mark is dropped), any other is ISO 8859-1, each byte one
// character.
std::string decodeKeyValueText(std::string_view bytes);

// The key-value pairs of a text, in file order, as read: lines end at CR, LF
// or both; leading blanks (spaces, tabs) are skipped; ";" starts a comment;
// the first "[" line (a group header) ends what can be found; the key is the
// text before the first "=" without trailing blanks, the value the text after
// it without leading and trailing blanks. Lines without "=" are skipped.
struct KeyValue {
    std::string key;
    std::string value;
};
std::vector<KeyValue> parseKeyValues(std::string_view text);

// The value of the first pair whose key matches, letter case ignored.
std::optional<std::string> findKey(const std::vector<KeyValue>& pairs, std::string_view key);

// Leading decimal integer of a text (blanks, optional sign, digits); 0 when
// it does not start with a number. Saturates at the int range.
int parseIntPrefix(std::string_view text);

// Leading decimal real of a text (blanks, optional sign, digits, optional
// fraction and exponent); fallback when it does not start with a number
// ("nan", "inf" included) or the number is too large for a double (one too
// small reads as 0).
double parseRealPrefix(std::string_view text, double fallback = 0.0);

}  // namespace lv
