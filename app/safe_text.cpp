/*
 * Filters text for a terminal byte by byte. Printable ASCII passes. A byte of 0x80 or more passes
 * only as part of a complete, valid UTF-8 sequence whose code point lies beyond the C1 range.
 * Anything else becomes one "?" per byte or per sequence.
 */
#include "app/safe_text.h"

#include <cstdio>

namespace lv {

namespace {

// Length of the valid UTF-8 sequence at s[i] (2..4 bytes), 0 if none; its
// code point in *codePoint.
size_t utf8Sequence(std::string_view s, size_t i, unsigned* codePoint) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    unsigned min;
    unsigned cp;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and bytes above 0xF4 only code
    // points beyond U+10FFFF, so they start nothing.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (t & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 yields 0, below min 0x800), values beyond U+10FFFF and
    // UTF-16 surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *codePoint = cp;
    return len;
}

}  // namespace

std::string terminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        unsigned cp = 0;
        const size_t len = c >= 0x80 ? utf8Sequence(text, i, &cp) : 0;
        // U+0080..U+009F are the two-byte C1 controls; the whole sequence becomes one "?".
        if (len > 0 && cp > 0x9F) {
            out.append(text.substr(i, len));
            i += len;
        } else if (len > 0) {   // C1 controls (CSI among them)
            out.push_back('?');
            i += len;
        } else {
            out.push_back('?');
            ++i;
        }
    }
    return out;
}

void sayOnStderr(const std::string& program, const std::string& text) {
    const std::string line = program + ": " + terminalSafe(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace lv
