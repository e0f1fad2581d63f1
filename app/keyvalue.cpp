/*
 * Reads plain key=value text: raw bytes become UTF-8, lines become trimmed pairs up to the first
 * group header, keys are found regardless of ASCII case, and the number parsers read a leading
 * number, clamping or falling back instead of failing.
 */
#include "app/keyvalue.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace lv {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string decodeKeyValueText(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // A UTF-8 byte order mark means the text is UTF-8 already, so only the mark is dropped; any
    // other text is read as Latin-1.
    if (bytes.substr(0, 3) == bom) return std::string(bytes.substr(3));
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Each high byte becomes two UTF-8 bytes, e.g. 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::vector<KeyValue> parseKeyValues(std::string_view text) {
    std::vector<KeyValue> pairs;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        // A line ends in CR, LF or CRLF; a CRLF pair is taken as one line end.
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') break;  // keys under a group header are not ours
        const size_t eq = line.find('=');
        // Lines without '=' are skipped; only the first '=' splits, so the value keeps any later
        // ones.
        if (eq == std::string_view::npos) continue;
        pairs.push_back({std::string(trimBlanks(line.substr(0, eq))),
                         std::string(trimBlanks(line.substr(eq + 1)))});
    }
    return pairs;
}

std::optional<std::string> findKey(const std::vector<KeyValue>& pairs, std::string_view key) {
    for (const auto& kv : pairs)
        if (equalNoCase(kv.key, key)) return kv.value;
    return std::nullopt;
}

int parseIntPrefix(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    bool any = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        any = true;
        // Growth stops once past INT_MAX + 1, so a long digit run cannot overflow long long; the
        // clamp below then gives INT_MAX or INT_MIN, e.g. "99999999999" gives INT_MAX and
        // "-2147483648" exactly INT_MIN.
        if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (text[i] - '0');
    }
    // An empty, blank or sign-only text reads as 0.
    if (!any) return 0;
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double parseRealPrefix(std::string_view text, double fallback) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    size_t digits = i - start;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const size_t f = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        digits += i - f;
    }
    if (digits == 0) return fallback;   // "nan", "inf", words: no number
    bool tiny = false;                  // a negative exponent: too small a number reads as 0
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        const bool minus = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            tiny = minus;
            i = j;
            while (i < text.size() && isDigit(text[i])) ++i;
        }
    }
    double v = 0.0;
    // The sign was skipped and is applied afterwards; the exponent is part of the range only when
    // digits follow the 'e'.
    const auto result = std::from_chars(text.data() + start, text.data() + i, v);
    // Out of range with a negative exponent reads as 0, e.g. "1e-999"; otherwise the fallback is
    // returned.
    if (result.ec == std::errc::result_out_of_range) return tiny ? 0.0 : fallback;
    if (!std::isfinite(v)) return fallback;
    return negative ? -v : v;
}

}  // namespace lv
