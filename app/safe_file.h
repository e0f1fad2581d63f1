// Reading and replacing the small user files (settings) so that a bad file
// can neither block nor exhaust the program, and a save never loses or
// damages what was there.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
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
    int error = 0;          // errno of the failure (0: see reason)
    std::string reason;     // unreadable: what is wrong, in words
};

// Reads a regular file, following links. FIFOs, devices, sockets and
// directories count as unreadable and are never waited on. Only the first
// maxBytes bytes are read.
FileRead readRegularFile(const std::string& path, std::size_t maxBytes);

// The file a path finally names after following symbolic links (relative
// link targets are taken from the link's folder). The path itself when it is
// no link; after too many links (or `hops`), the last one reached.
std::string followLinks(const std::string& path, int hops = 40);

// One version of a file: which file (device, inode), its size and the time
// of its last change. Another program's write changes at least one of them.
struct FileVersion {
    bool present = false;   // false: no regular file there
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};

// The stamp of the regular file path names (through links).
FileVersion fileVersion(const std::string& path);

// Whether some process holds the regular file at path open for writing now
// (an editor in the middle of a save). False when it cannot be told: the
// file is not ours, or the file system keeps no leases.
bool openForWriting(const std::string& path);

// One look at a file while waiting for it to stand still.
struct FileLook {
    FileVersion stamp;
    bool writing = false;     // open for writing (openForWriting)
    long long quietMs = 0;    // time since its last change
};
FileLook lookAtFile(const std::string& path);

// Looks at a file (look) every pause until it stands still: nobody has it
// open for writing, and it looked the same in settleLooks looks in a row or
// has not changed for quietMs. Gives up after maxLooks looks. The stamp it
// stood still at, or nothing when it kept changing.
std::optional<FileVersion> waitUntilSettled(const std::function<FileLook()>& look, const std::function<void()>& pause,
                                          int settleLooks, long long quietMs, int maxLooks);

// Whether path may be followed for the running user's files: a regular
// file or nothing at all, or links (each belonging to the running user)
// that end at a regular file of the running user, as the kernel's
// protected-link rule would have it. A link to nothing is refused too (its
// target would be created). False with the reason in words.
bool ownLinksOnly(const std::string& path, std::string* reason);

// Writes text as the new content of the file at path. The content goes to a
// temporary file beside the file the path finally names and is renamed over
// it once complete, so a crash, a full disk or a file-size limit leaves the
// old file whole. Links are followed only as ownLinksOnly allows (never to
// another user's file, never creating a link's missing target). The file
// keeps its permission bits, its owner and its group (as when root saves a
// user's file; a new one gets 0644). With `expected`, the file must still
// be that version right before the rename (absent when expected says so):
// another program's change since is never replaced. Temporary files that an
// interrupted earlier save left behind are removed. On failure the reason
// is in *error; on success the new file's stamp in *written.
bool replaceFileContent(const std::string& path, const std::string& text, std::string* error,
                        const FileVersion* expected = nullptr, FileVersion* written = nullptr);

// The reason replaceFileContent gives when the file changed meanwhile.
inline constexpr const char* changedMeanwhileReason = "it was changed by another program meanwhile";

// Name of the temporary file a save of target writes first (before the six
// random characters): the target's name plus this suffix.
inline constexpr const char* saveTempSuffix = ".lvsave-";

}  // namespace lv
