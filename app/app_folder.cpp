#include "app/app_folder.h"

#include <unistd.h>

#include <climits>

namespace lv {

namespace {

std::string& overrideFolder() {
    static std::string folder;
    return folder;
}

std::string withSlash(std::string folder) {
    if (folder.empty()) return "./";
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string applicationPath() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::string(path, static_cast<size_t>(n));
}

const std::string& appFolder() {
    if (!overrideFolder().empty()) return overrideFolder();
    static const std::string folder = [] {
        const std::string exe = applicationPath();
        const size_t slash = exe.rfind('/');
        return slash == std::string::npos ? std::string("./") : withSlash(exe.substr(0, slash + 1));
    }();
    return folder;
}

void setAppFolder(const std::string& folder) { overrideFolder() = folder.empty() ? std::string() : withSlash(folder); }

std::string languageFolder() { return appFolder() + "Files/Language/"; }
std::string helpFolder() { return appFolder() + "Files/Help/"; }

}  // namespace lv
