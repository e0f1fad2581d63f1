#include "app/headless_instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lv {

std::string instanceLockPath() {
    std::string dir = "/tmp";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        struct stat st {};
        if (runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) dir = runtime;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    }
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
    // Never follow a link another user may have planted in /tmp.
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
