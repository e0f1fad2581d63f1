#include "app/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lv {

namespace {

constexpr int maxLinkHops = 40;

std::string reasonOf(int error) { return std::strerror(error); }

// Folder and name of a path ("." for a bare name).
void splitPath(const std::string& path, std::string& dir, std::string& name) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir.assign(1, '.');
        name = path;
    } else {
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
        if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string full = dir + "/" + entry;
        struct stat st {};
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) unlink(full.c_str());
    }
    closedir(d);
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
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
        result.status = errno == ENOENT ? FileReadStatus::missing : FileReadStatus::unreadable;
        return result;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        result.status = FileReadStatus::unreadable;
        ::close(fd);
        return result;
    }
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
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    result.bytes.resize(got);
    result.status = FileReadStatus::ok;
    ::close(fd);
    return result;
}

std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
        target.resize(static_cast<size_t>(n));
        if (target[0] == '/') {
            current = target;
        } else {
            std::string dir, name;
            splitPath(current, dir, name);
            current = dir + "/" + target;
        }
    }
    return current;
}

bool replaceFileContent(const std::string& path, const std::string& text, std::string* error) {
    const std::string target = followLinks(path);
    std::string dir, name;
    splitPath(target, dir, name);
    struct stat st {};
    const mode_t mode = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
    removeStaleTemps(dir, name);

    std::string tmp = target + saveTempSuffix + "XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        *error = reasonOf(errno);
        return false;
    }
    // Written completely, on disk, with the old file's permissions, then
    // renamed over it: anything short of that leaves the old file as it was.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0 && ::fchmod(fd, mode) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        *error = reasonOf(saved);
    }
    return ok;
}

}  // namespace lv
