/*
 * Picks the folder that holds the shipped Files/ tree by testing candidates in turn for a Files
 * subfolder: the executable's folder (read from /proc/self/exe), the installed layout relative to
 * it, then the configured data folder. The answer is worked out once and cached. A non-empty
 * override from setAppFolder is checked first on every call, and the Files, Language and Help
 * paths all append to that one answer.
 */
#include "app/app_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

// Where the data goes when installed, set by the build (cmake/install.cmake);
// the defaults are those of a plain `cmake --install`.
#ifndef LV_DATA_DIR
#define LV_DATA_DIR "/usr/local/share/lumivexor"
#endif
#ifndef LV_DATA_FROM_BIN
#define LV_DATA_FROM_BIN "../share/lumivexor"
#endif

namespace lv {

namespace {

std::string& overrideFolder() {
    static std::string folder;
    return folder;
}

std::string withSlash(std::string folder) {
    // An empty folder becomes "./", so the result can always be used as a path prefix.
    if (folder.empty()) return "./";
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool holdsFiles(const std::string& folder) {
    struct stat st {};
    return !folder.empty() && stat((withSlash(folder) + "Files").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string applicationPath() {
    char path[PATH_MAX];
    // readlink adds no terminating null, so the length it returns builds the string.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::string(path, static_cast<size_t>(n));
}

std::string installedDataFolder() { return withSlash(LV_DATA_DIR); }

std::string appFolderFor(const std::string& exeFolder, const std::string& installedData) {
    if (holdsFiles(exeFolder)) return withSlash(exeFolder);
    if (!exeFolder.empty()) {
        const std::string beside =
            std::filesystem::path(withSlash(exeFolder) + LV_DATA_FROM_BIN).lexically_normal().string();
        if (holdsFiles(beside)) return withSlash(beside);
    }
    if (holdsFiles(installedData)) return withSlash(installedData);
    return withSlash(exeFolder);
}

const std::string& appFolder() {
    if (!overrideFolder().empty()) return overrideFolder();
    static const std::string folder = [] {
        const std::string exe = applicationPath();
        const size_t slash = exe.rfind('/');
        return appFolderFor(slash == std::string::npos ? std::string() : exe.substr(0, slash + 1),
                            installedDataFolder());
    }();
    return folder;
}

void setAppFolder(const std::string& folder) { overrideFolder() = folder.empty() ? std::string() : withSlash(folder); }

std::string filesFolder() { return appFolder() + "Files/"; }
std::string languageFolder() { return appFolder() + "Files/Language/"; }
std::string helpFolder() { return appFolder() + "Files/Help/"; }

}  // namespace lv
