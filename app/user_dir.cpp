#include "app/user_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/app_folder.h"
#include "app/safe_text.h"
#include "app/state.h"

namespace lv {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;   // a broken link counts too
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whose links and folders may be gone through: the running user's, and
// the system's (root's) own.
bool trusted(uid_t owner) { return owner == geteuid() || owner == 0; }

// Whether the folder at path may be used (made, entered, filled): a real
// folder, or a link that the running user (or root) made to a folder of
// theirs. False with the reason otherwise.
bool usableFolder(const std::string& path, std::string* reason) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) {
        *reason = "cannot make the folder " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(link.st_mode)) return true;
    struct stat target {};
    if (!S_ISLNK(link.st_mode) || stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
        *reason = path + " is not a folder";
        return false;
    }
    if (!trusted(link.st_uid) || !trusted(target.st_uid)) {
        *reason = path + " is a link that another user made, or a link to another user's folder: nothing is "
                         "made through it. Remove it, or set XDG_CONFIG_HOME to a folder of your own";
        return false;
    }
    return true;
}

// mkdir -p with each part looked at before it is used (lstat): new folders
// are the user's only, and no part is gone through that is a link of
// another user's.
bool makeFolders(const std::string& folder, std::string* error) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        struct stat st {};
        if (!part.empty() && lstat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot make the folder " + part + ": " + std::strerror(errno);
            return false;
        }
        if (!part.empty() && !usableFolder(part, error)) return false;
        if (slash == std::string::npos) break;
    }
    return true;
}

// Copies from into to, only when to does not exist (O_EXCL: never over
// anything, not even a file made meanwhile). A partial copy is removed.
void copyNew(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buffer[65536];
    for (ssize_t n; ok && (n = read(in, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR) ok = false;
            if (w > 0) done += w;
        }
    }
    close(in);
    if (out >= 0) {
        if (close(out) != 0) ok = false;
        if (!ok) unlink(to.c_str());
    }
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : std::string();
}

std::string withoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string userFolderPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return withoutSlash(config) + "/lumivexor";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : withoutSlash(home) + "/.config/lumivexor";
}

bool prepareUserFolder(const std::string& folder, const std::string& shippedFiles, std::string* error) {
    if (folder.empty() || folder[0] != '/') {
        *error = "no home folder is known (set HOME or XDG_CONFIG_HOME)";
        return false;
    }
    if (!makeFolders(folder, error)) return false;
    std::string shipped = shippedFiles;
    if (!shipped.empty() && shipped.back() != '/') shipped += '/';
    if (!exists(folder + "/effect.sdu") && isFolder(shipped)) copyNew(shipped + "effect.sdu", folder + "/effect.sdu");
    const std::string files = folder + "/Files";
    if (!exists(files)) mkdir(files.c_str(), 0755);
    std::string why;
    if (!isFolder(files)) return true;   // something of the user's own stands there
    if (!usableFolder(files, &why)) {
        *error = why;   // said, but the folder itself is usable
        return true;
    }
    for (const char* part : {"Cover", "Pointers", "Video", "Help"}) {
        const std::string target = shipped + part;
        const std::string link = files + "/" + part;
        if (!exists(link) && isFolder(target)) (void)!symlink(target.c_str(), link.c_str());
    }
    return true;
}

bool enterUserFolder(std::string* error) {
    const std::string folder = userFolderPath();
    std::string reason;
    if (!prepareUserFolder(folder, appFolder() + "Files/", &reason)) {
        *error = "cannot use the per-user folder: " + reason;
        return false;
    }
    if (!reason.empty()) sayOnStderr("lumivexor", reason);
    if (chdir(folder.c_str()) != 0) {
        *error = "cannot change to the per-user folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void useShippedEffectFileWhenMissing() {
    const std::string name = effectFileName.get();
    if (exists(name)) return;
    const std::string shipped = appFolder() + "Files/" + name;
    if (name.find('/') == std::string::npos && exists(shipped)) effectFileName.set(shipped);
}

}  // namespace lv
