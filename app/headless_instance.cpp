#include "app/headless_instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lv {

namespace {

std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

bool isFolder(const char* path) {
    struct stat st {};
    return path && path[0] == '/' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder of the user's own under the temporary folder, closed to others;
// empty when what stands there cannot be trusted.
std::string privateTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = withoutTrailingSlashes(isFolder(tmp) ? tmp : "/tmp");
    dir += "/lumivexor-";
    dir += std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir;
}

}  // namespace

std::string instanceLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = isFolder(runtime) ? withoutTrailingSlashes(runtime) : privateTempFolder();
    if (dir.empty()) return {};
    std::string user;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && pw->pw_name[0]) {
        user = pw->pw_name;
        for (char& c : user)
            if (c == '/') c = '_';
    } else {
        user = std::to_string(getuid());
    }
    return dir + "/Lumivexor-" + user + ".lock";
}

bool acquireInstanceLock(const std::string& path) {
    if (path.empty()) return true;
    // Never follow a link planted in the lock's place.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
    }
    return true;   // fd stays open: the lock lasts as long as the process
}

}  // namespace lv
