// Reading and replacing the small user files (settings) so that a bad file
// can neither block nor exhaust the program, and a save never loses or
// damages what was there.
#pragma once

#include <cstddef>
#include <string>

namespace lv {

enum class FileReadStatus {
    ok,          // read (up to the size bound)
    missing,     // no such file (a link to nothing counts as missing)
    unreadable,  // exists but is no regular file, or cannot be opened or read
};

struct FileRead {
    FileReadStatus status = FileReadStatus::missing;
    std::string bytes;
    int error = 0;   // errno of the failure
};

// Reads a regular file, following links. FIFOs, devices, sockets and
// directories count as unreadable and are never waited on. Only the first
// maxBytes bytes are read.
FileRead readRegularFile(const std::string& path, std::size_t maxBytes);

// The file a path finally names after following symbolic links (relative
// link targets are taken from the link's folder). The path itself when it is
// no link; after too many links, the last one reached.
std::string followLinks(const std::string& path);

// Writes text as the new content of the file at path. The content goes to a
// temporary file beside the file the path finally names (through links) and
// is renamed over it once complete, so a crash, a full disk or a file-size
// limit leaves the old file whole. The file keeps its permission bits (a new
// one gets 0644). Temporary files that an interrupted earlier save left
// behind are removed. On failure the reason is in *error.
bool replaceFileContent(const std::string& path, const std::string& text, std::string* error);

// Name of the temporary file a save of target writes first (before the six
// random characters): the target's name plus this suffix.
inline constexpr const char* saveTempSuffix = ".lvsave-";

}  // namespace lv
