/*
 * Reads and replaces small files without blocking on special files or leaving a half-written file
 * behind. readRegularFile opens without blocking and reads up to a bound. replaceFileContent
 * checks the link chain with ownLinksOnly and resolves it with followLinks. It then writes a
 * mkstemp temporary beside the target, carries over owner, group and mode, and renames it over the
 * target only if fileVersion still matches the expected stamp. lookAtFile and waitUntilSettled
 * poll a file's stamp and a lease probe (openForWriting) until another program's write has
 * finished. Each function keeps its state within the call.
 */
#include "app/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace lv {

namespace {

// The same bound as followLinks' default; ownLinksOnly follows one link per hop, so a longer chain
// is refused.
constexpr int maxLinkHops = 40;

std::string reasonOf(int error) { return std::strerror(error); }

// Folder and name of a path ("." for a bare name).
void splitPath(const std::string& path, std::string& dir, std::string& name) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir.assign(1, '.');
        name = path;
    } else {
        // A slash at index 0 keeps "/" as the folder: "/a" gives dir "/" and name "a", while
        // "x/y/a" gives dir "x/y" and name "a".
        dir.assign(path, 0, slash == 0 ? 1 : slash);
        name.assign(path, slash + 1);
    }
}

// Temporary files of earlier saves of name in dir that never got renamed
// (the process was killed mid-save): ours by their name and owner.
void removeStaleTemps(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = name + saveTempSuffix;
    while (const dirent* e = readdir(d)) {
        const std::string entry = e->d_name;
        // Only names of exactly the prefix plus six characters, the length mkstemp fills in for
        // XXXXXX: for "s.ini" that is "s.ini.lvsave-" and six more.
        if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string full = dir + "/" + entry;
        struct stat st {};
        // lstat, so an entry that is a link with a matching name is never followed or removed;
        // only regular files of the effective user are unlinked.
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) unlink(full.c_str());
    }
    closedir(d);
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // Interrupted before anything was written: the same chunk is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO is set to give the caller's strerror a
            // reason.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileRead readRegularFile(const std::string& path, std::size_t maxBytes) {
    FileRead result;
    // Non-blocking: opening a FIFO without a writer must not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error = errno;
        // Only ENOENT counts as missing; a link to nothing also fails here with ENOENT, so it is
        // missing too.
        result.status = errno == ENOENT ? FileReadStatus::missing : FileReadStatus::unreadable;
        return result;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // When fstat itself fails, st stays zeroed, so the reason falls to "not a regular file".
        result.reason = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        result.status = FileReadStatus::unreadable;
        ::close(fd);
        return result;
    }
    // Reads the stat size when it is below maxBytes, else maxBytes. Example: a 3000-byte file with
    // a 1 MiB bound gives want 3000. A reported size of 0 still reads up to maxBytes.
    const size_t want = st.st_size > 0 && static_cast<size_t>(st.st_size) < maxBytes
                            ? static_cast<size_t>(st.st_size) : maxBytes;
    result.bytes.resize(want);
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, result.bytes.data() + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = errno;
            result.status = FileReadStatus::unreadable;
            result.bytes.clear();
            ::close(fd);
            return result;
        }
        // The file ended before want (it shrank since fstat); the resize below keeps only the
        // bytes that arrived.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    result.bytes.resize(got);
    result.status = FileReadStatus::ok;
    ::close(fd);
    return result;
}

std::string followLinks(const std::string& path, int hops) {
    std::string current = path;
    for (int hop = 0; hop < hops; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // One byte more than the link's size, so a target that fills the buffer shows it may be
        // cut short; a reported size of 0 falls back to 256 bytes.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        // An error, an empty target, or a target that filled the buffer ends the walk at the link
        // itself.
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
        target.resize(static_cast<size_t>(n));
        // Relative targets are taken from the link's folder: link "d/cfg" pointing to "../x"
        // becomes "d/../x".
        if (target[0] == '/') {
            current = target;
        } else {
            std::string dir, name;
            splitPath(current, dir, name);
            current = dir + "/" + target;
        }
    }
    // Hops used up: the last path reached, which may still be a link.
    return current;
}

FileVersion fileVersion(const std::string& path) {
    struct stat st {};
    FileVersion s;
    // stat follows links, so the stamp is the final file's; otherwise present stays false with
    // every field zero, so two missing files compare equal.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.present = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.seconds = st.st_mtim.tv_sec;
    s.nanoseconds = st.st_mtim.tv_nsec;
    return s;
}

bool openForWriting(const std::string& path) {
    // A read-only, non-blocking open, so the probe neither hangs on a FIFO nor counts as a writer
    // itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool writing = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A read lease is refused (EAGAIN) while anyone has the file open
        // for writing. Should a writer come in the moment we hold it, the
        // kernel tells us with SIGURG (ignored) instead of SIGIO (which
        // would end the program).
        fcntl(fd, F_SETSIG, SIGURG);
        // The lease is released at once; it is taken only to learn whether it would be refused.
        // Errors other than EAGAIN (not the owner, no lease support) give false.
        if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
            fcntl(fd, F_SETLEASE, F_UNLCK);
        else
            writing = errno == EAGAIN;
    }
    ::close(fd);
    return writing;
}

FileLook lookAtFile(const std::string& path) {
    FileLook look;
    look.stamp = fileVersion(path);
    look.writing = look.stamp.present && openForWriting(path);
    if (!look.stamp.present) {
        // 2^40 ms, about 1.1e12, is above any quiet threshold, so waitUntilSettled takes a missing
        // file at its first look.
        look.quietMs = 1LL << 40;   // nothing there that could still change
        return look;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Milliseconds since the last modification by the wall clock: changed at 10.900 s and now
    // 12.100 s gives 2000 + (100000000 - 900000000) / 1000000 = 1200.
    const long long ms = (now.tv_sec - look.stamp.seconds) * 1000LL + (now.tv_nsec - look.stamp.nanoseconds) / 1000000;
    // A modification time in the future (clock set back) counts as just changed.
    look.quietMs = ms > 0 ? ms : 0;
    return look;
}

std::optional<FileVersion> waitUntilSettled(const std::function<FileLook()>& look, const std::function<void()>& pause,
                                          int settleLooks, long long quietMs, int maxLooks) {
    FileVersion last;
    int same = 0;   // looks in a row at `last`, nobody writing
    for (int n = 0; n < maxLooks; ++n) {
        // No pause before the first look.
        if (n > 0) pause();
        const FileLook l = look();
        if (l.writing) {
            same = 0;
            continue;
        }
        // A file whose time shows it quiet long enough is taken at once, without waiting for
        // repeated looks.
        if (l.quietMs >= quietMs) return l.stamp;
        // With settleLooks 3, stamps A, A, A with no writer return A at the third look; a writer
        // seen in between sets same to 0, so the count restarts at 1.
        same = same > 0 && last == l.stamp ? same + 1 : 1;
        if (same >= settleLooks) return l.stamp;
        last = l.stamp;
    }
    // maxLooks used up (or maxLooks not positive).
    return std::nullopt;
}

bool ownLinksOnly(const std::string& path, std::string* reason) {
    const uid_t me = geteuid();
    std::string current = path;
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT || hop == 0) return true;   // nothing there, or the open will say why
            *reason = "it is a link to " + current + ", which does not exist (the link is kept; make the file, "
                      "or remove the link)";
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            // At hop 0 the path is no link, so it is accepted whoever owns it; at the end of a
            // chain the target must belong to the running user.
            if (hop == 0 || st.st_uid == me) return true;
            *reason = "it is a link to " + current + ", a file of another user, which is neither read nor written";
            return false;
        }
        if (st.st_uid != me) {
            *reason = "it is a link that another user made (" + current + "), which is not followed";
            return false;
        }
        // One hop at a time, so the owner of each link in the chain is checked.
        current = followLinks(current, 1);
    }
    *reason = "it is a chain of too many links";
    return false;
}

bool replaceFileContent(const std::string& path, const std::string& text, std::string* error,
                        const FileVersion* expected, FileVersion* written) {
    // Refused before anything is created or removed.
    if (!ownLinksOnly(path, error)) return false;
    const std::string target = followLinks(path);
    std::string dir, name;
    splitPath(target, dir, name);
    struct stat st {};
    const bool existed = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Permission bits, including setuid, setgid and sticky, are carried over; a new file gets 0644
    // rather than mkstemp's 0600.
    const mode_t mode = existed ? (st.st_mode & 07777) : 0644;
    // Cleared before the new temporary is made, so this save never removes its own file.
    removeStaleTemps(dir, name);

    // mkstemp replaces the XXXXXX in place, so tmp then holds the created name that rename and
    // unlink use.
    std::string tmp = target + saveTempSuffix + "XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        *error = reasonOf(errno);
        return false;
    }
    // Written completely, on disk, with the old file's owner, group and
    // permissions, then renamed over it: anything short of that leaves the
    // old file as it was.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once, since later calls overwrite errno.
    int saved = errno;
    std::string why;
    struct stat mine {};
    // Only the differing part of owner and group is changed; -1 leaves the other alone. When this
    // fails (an unprivileged process cannot give a file away), the save stops.
    if (ok && existed && fstat(fd, &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
        ::fchown(fd, mine.st_uid != st.st_uid ? st.st_uid : static_cast<uid_t>(-1),
                 mine.st_gid != st.st_gid ? st.st_gid : static_cast<gid_t>(-1)) != 0) {
        ok = false;
        why = "its owner or group cannot be kept (" + reasonOf(errno) + ")";
    }
    // Set after fchown, since a change of owner may clear setuid and setgid bits.
    if (ok && ::fchmod(fd, mode) != 0) {
        ok = false;
        saved = errno;
    }
    // Taken from the temporary: rename keeps its inode and times, so a later fileVersion of the
    // target matches this stamp.
    if (ok && written && fstat(fd, &mine) == 0) {
        *written = FileVersion{true, mine.st_dev, mine.st_ino, mine.st_size, mine.st_mtim.tv_sec, mine.st_mtim.tv_nsec};
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    // Checked last before the rename. With expected not present, a file that appeared meanwhile
    // fails the check too.
    if (ok && expected && !(fileVersion(target) == *expected)) {
        ok = false;
        why = changedMeanwhileReason;
    }
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    // Any failure removes the temporary; a reason in words takes precedence over the errno text.
    if (!ok) {
        ::unlink(tmp.c_str());
        *error = why.empty() ? reasonOf(saved) : why;
    }
    return ok;
}

}  // namespace lv
