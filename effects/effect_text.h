// The text layer of the effect file: reading lines, UTF-8 character
// positions, the keywords of the script format and the number reader.
// Everything here is pure or works on one open file; no shared state.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace lv {

// The nine keywords of the script format, in their fixed order: three level
// line starts, then the directives.
constexpr int keywordCount = 9;
extern const std::array<std::string_view, keywordCount> effectKeywords;
enum EffectKeyword : int {
    kwLevel0 = 0, kwLevel1, kwLevel2, kwSpeed, kwColour, kwRandomColour,
    kwColourUp, kwColourDown, kwEndOfCircle,
};

// Index of the keyword the line starts with, -1 for none.
int keywordOf(std::string_view line);

// A line longer than this keeps its first maxLineBytes bytes; the rest up to
// the line end is skipped. Real lines are below 100 bytes.
constexpr std::size_t maxLineBytes = 64 * 1024;

// An effect file is a few tens of kB. A file larger than this is not an
// effect file and counts as unreadable (reading part of it would cut an
// effect or the name list short without a word); no pass over a file reads
// more than this, even when the file grows while it is read.
constexpr std::size_t maxEffectFileBytes = 4u << 20;

// Every attempt to open an effect file, whether it opens or not: how often
// the list builder and the loader go to the disk (diagnostics and tests).
extern std::atomic<uint64_t> effectFileOpens;

// What tells one state of a file from another without reading it: a change
// of the content shows in the size or the time of the last change, a new
// file put in its place (as editors save) in the inode.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at path (a link is followed); false when there is
// nothing there.
bool fileStampOf(const std::string& path, FileStamp& stamp);

// Reads an effect file line by line. A line ends at CR, LF, CR LF, a zero
// byte or the end of the file; the terminator is not part of the line. A
// terminator at the very end of the file does not start another line. The
// bytes are kept as they are (UTF-8, a byte-order mark stays in line one).
//
// Only a regular file (or a link to one) of at most maxEffectFileBytes
// opens: a directory, FIFO, socket or device does not, so that a name
// pointing at one can neither block the caller nor feed it endless bytes.
class EffectFileReader {
public:
    EffectFileReader() = default;
    EffectFileReader(const EffectFileReader&) = delete;
    EffectFileReader& operator=(const EffectFileReader&) = delete;
    ~EffectFileReader();

    bool open(const std::string& path);
    bool next(std::string& line);   // false at the end of the file
    // The rest of the file in one piece (up to maxEffectFileBytes in all),
    // for the reader that splits the lines itself (effect_cache.h).
    void readRest(std::string& bytes);
    void rewind();
    const FileStamp& stamp() const { return stamp_; }   // of the open file

private:
    void close();
    int get();                      // next byte or EOF
    int fd_ = -1;
    char buffer_[8192];
    std::size_t fill_ = 0;
    std::size_t pos_ = 0;
    std::size_t taken_ = 0;         // bytes read since open or rewind
    FileStamp stamp_;
};

// Character (code point) positions in UTF-8 text. Invalid bytes count as
// one character each; ranges past the end are cut short.
std::size_t utf8Length(std::string_view s);
std::string_view utf8Left(std::string_view s, std::size_t count);
std::string_view utf8Mid(std::string_view s, std::size_t firstChar, std::size_t count);
std::string_view utf8Right(std::string_view s, std::size_t count);

// Reads a number: blanks and tabs are skipped, then an optional sign, then
// digits up to the first other character. "$" before the digits reads
// hexadecimal, "%" binary, otherwise decimal. No digits give 0. Values
// beyond 64 bits saturate.
int64_t readNumber(std::string_view text);

}  // namespace lv
