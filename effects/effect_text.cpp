/*
 * Implements keyword lookup by prefix, the bounded file reader with its stamp, UTF-8 character
 * offsets and the number reader. EffectFileReader either hands out bytes through get() from its 8
 * KB buffer, which next() uses, or passes the rest of the file to readRest in 64 KB reads. Both
 * ways stop once taken_ reaches maxEffectFileBytes. open, rewind and close reset the buffer
 * counters, so a line never continues from an earlier file or pass.
 */
#include "effects/effect_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

namespace lv {

// keywordOf tests these in this order and returns the position, which is the EffectKeyword value.
const std::array<std::string_view, keywordCount> effectKeywords = {
    "0", "1", "2", "speed=", "color=", "random color from ",
    "color+ from ", "color- from ", "end of circle",
};

int keywordOf(std::string_view line) {
    for (int k = 0; k < keywordCount; ++k) {
        // A plain prefix test: "speed=12" gives 3, and any line beginning with the digit 0, such
        // as "05", gives 0.
        if (line.starts_with(effectKeywords[k])) return k;
    }
    return -1;
}

// ---- file lines -------------------------------------------------------------

std::atomic<uint64_t> effectFileOpens{0};

EffectFileReader::~EffectFileReader() { close(); }

void EffectFileReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fill_ = pos_ = taken_ = 0;
    stamp_ = {};
}

namespace {
bool isEffectFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= maxEffectFileBytes;
}

FileStamp stampOf(const struct stat& st) {
    // The modification time in nanoseconds; for example 5 s and 250 ns give 5000000250.
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
            static_cast<uint64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
}  // namespace

bool fileStampOf(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    stamp = stampOf(st);
    return true;
}

bool EffectFileReader::open(const std::string& path) {
    close();
    ++effectFileOpens;
    // Look before opening: opening a device can have effects of its own.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !isEffectFile(st)) return false;
    // Non-blocking, so that a FIFO put there in the meantime cannot hold the
    // open; the second look sees what was actually opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    // fstat checks the file actually opened, so a file swapped in after the stat is still refused
    // when it is no regular file or too large.
    if (::fstat(fd, &st) != 0 || !isEffectFile(st)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    stamp_ = stampOf(st);
    return true;
}

void EffectFileReader::rewind() {
    if (fd_ < 0) return;
    ::lseek(fd_, 0, SEEK_SET);
    // taken_ back at zero gives the next pass the full byte cap again.
    fill_ = pos_ = taken_ = 0;
}

int EffectFileReader::get() {
    if (pos_ == fill_) {
        // The cap counts all bytes since open or rewind, so a file that grows while it is read
        // still yields at most maxEffectFileBytes.
        if (fd_ < 0 || taken_ >= maxEffectFileBytes) return EOF;
        // The request never passes the cap; with 100 bytes left it asks for 100.
        const std::size_t want = std::min(sizeof buffer_, maxEffectFileBytes - taken_);
        ssize_t got;
        do {
            got = ::read(fd_, buffer_, want);
        } while (got < 0 && errno == EINTR);
        pos_ = 0;
        fill_ = got > 0 ? static_cast<std::size_t>(got) : 0;   // a read error ends the file
        taken_ += fill_;
        if (fill_ == 0) return EOF;
    }
    // Going through unsigned char keeps bytes 0x80 and above non-negative, so they cannot be taken
    // for EOF.
    return static_cast<unsigned char>(buffer_[pos_++]);
}

void EffectFileReader::readRest(std::string& bytes) {
    // Bytes already buffered by earlier get() calls come first, so none are lost between next()
    // and readRest.
    bytes.assign(buffer_ + pos_, fill_ - pos_);
    pos_ = fill_;
    if (fd_ < 0) return;
    bytes.reserve(std::min<std::size_t>(stamp_.size, maxEffectFileBytes) + 1);
    const std::size_t chunk = 64 * 1024;
    while (taken_ < maxEffectFileBytes) {
        const std::size_t want = std::min(chunk, maxEffectFileBytes - taken_);
        const std::size_t at = bytes.size();
        // The string grows by a whole chunk before the read and is cut back to what arrived.
        bytes.resize(at + want);
        ssize_t got;
        do {
            got = ::read(fd_, bytes.data() + at, want);
        } while (got < 0 && errno == EINTR);
        const std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;   // a read error ends the file
        bytes.resize(at + n);
        taken_ += n;
        if (n == 0) break;
    }
}

bool EffectFileReader::next(std::string& line) {
    line.clear();
    int c = get();
    if (c == EOF) return false;
    // A zero byte ends a line like CR or LF; bytes past maxLineBytes are still consumed but
    // dropped.
    while (c != EOF && c != '\r' && c != '\n' && c != 0) {
        if (line.size() < maxLineBytes) line.push_back(static_cast<char>(c));
        c = get();
    }
    if (c == '\r') {
        int after = get();
        // The byte just read is always in the buffer, so stepping back is valid; "a\rb" gives the
        // lines "a" and "b".
        if (after != '\n' && after != EOF) --pos_;  // not part of this terminator
    }
    return true;
}

// ---- UTF-8 positions --------------------------------------------------------

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of character number n (0-based), s.size() when past the end.
std::size_t offsetOfChar(std::string_view s, std::size_t n) {
    // Each step passes one lead byte and its continuation bytes; in "aé" (61 C3 A9), n = 1 gives 1
    // and n = 2 gives 3.
    std::size_t i = 0;
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && isContinuation(s[i])) ++i;
        --n;
    }
    return i;
}
}  // namespace

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A continuation byte at offset 0 still counts, so text that starts mid-character has at
        // least one character.
        if (i == 0 || !isContinuation(s[i])) ++n;
    }
    return n;
}

std::string_view utf8Mid(std::string_view s, std::size_t firstChar, std::size_t count) {
    const std::size_t begin = offsetOfChar(s, firstChar);
    // The second offset is relative to begin, hence the sum; a count past the end stops at
    // s.size().
    const std::size_t end = begin + offsetOfChar(s.substr(begin), count);
    return s.substr(begin, end - begin);
}

std::string_view utf8Left(std::string_view s, std::size_t count) { return utf8Mid(s, 0, count); }

std::string_view utf8Right(std::string_view s, std::size_t count) {
    const std::size_t length = utf8Length(s);
    // For 5 characters and count 2, this takes characters 3 and 4.
    return length <= count ? s : utf8Mid(s, length - count, count);
}

// ---- numbers ----------------------------------------------------------------

int64_t readNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') base = 16, ++i;
    else if (i < text.size() && text[i] == '%') base = 2, ++i;

    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        // A digit too large for the base ends the number: "%102" reads 2, and "12a" reads 12.
        if (digit >= base) break;
        // value stays at most INT64_MAX: if value * base + digit would pass it, value becomes the
        // limit and stays there. A negative result is therefore at least -INT64_MAX.
        value = value > (limit - digit) / base ? limit : value * base + digit;
    }
    const auto magnitude = static_cast<int64_t>(value);
    return negative ? -magnitude : magnitude;
}

}  // namespace lv
