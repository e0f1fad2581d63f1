// OLA through the module lumivexor-ola (ola_client.cpp and libola), loaded
// on the first call, so a program without an OLA output never maps libola,
// libolacommon and libprotobuf. The module is looked for beside the running
// program (the build tree), then in the installed tree relative to bin/
// (../lib/<arch>/lumivexor/), then at the configured install path. Without
// it, or without libola, the OLA output stays dark and says why.
#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "app/app_folder.h"
#include "network/ola_link.h"

// Set by the build (network/CMakeLists.txt); the defaults are those of a
// plain `cmake --install`.
#ifndef LV_OLA_DIR
#define LV_OLA_DIR "/usr/local/lib/lumivexor"
#endif
#ifndef LV_OLA_FROM_BIN
#define LV_OLA_FROM_BIN "../lib/lumivexor"
#endif

namespace lv::net {

namespace {

using Entry = const OlaBackend* (*)();

std::mutex loadLock;
std::string& pathOverride() {
    static std::string path;
    return path;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> candidates() {
    if (!pathOverride().empty()) return {pathOverride()};
    std::vector<std::string> out;
    const std::string exe = applicationPath();
    const size_t slash = exe.rfind('/');
    if (slash != std::string::npos) {
        const std::string folder = exe.substr(0, slash + 1);
        out.push_back(folder + olaModuleFile);
        out.push_back(
            std::filesystem::path(folder + LV_OLA_FROM_BIN + "/" + olaModuleFile).lexically_normal().string());
    }
    out.push_back(std::string(LV_OLA_DIR "/") + olaModuleFile);
    return out;
}

// The module's table, loaded once; nullptr with the reason when there is none.
const OlaBackend* module(std::string* why) {
    std::lock_guard<std::mutex> g(loadLock);
    static bool tried = false;
    static const OlaBackend* table = nullptr;
    static std::string reason;
    if (!tried) {
        tried = true;
        reason = std::string("this installation has no OLA support (") + olaModuleFile +
                 " is missing): install libola1 and reinstall lumivexor";
        for (const std::string& path : candidates()) {
            if (!isFile(path)) continue;
            // Never closed: the OLA worker may be sending while the process exits.
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* e = dlerror();
                reason = std::string("this installation has no OLA support (") + (e ? e : path.c_str()) +
                         "): install libola1";
                break;
            }
            auto entry = reinterpret_cast<Entry>(dlsym(handle, olaModuleEntry));
            if (!entry) {
                reason = "the OLA module " + path + " does not fit this version of Lumivexor: reinstall lumivexor";
                break;
            }
            table = entry();
            break;
        }
    }
    if (!table && why) *why = reason;
    return table;
}

bool connectLoaded(std::string* why) {
    const OlaBackend* t = module(why);
    return t && t->connect(why);
}
bool sendLoaded(unsigned universe, const uint8_t* slots, int count) {
    const OlaBackend* t = module(nullptr);
    return t && t->send(universe, slots, count);
}
void disconnectLoaded() {
    if (const OlaBackend* t = module(nullptr)) t->disconnect();
}
bool listLoaded(std::vector<OlaUniverse>* out, std::string* why) {
    const OlaBackend* t = module(why);
    return t && t->listUniverses(out, why);
}

}  // namespace

void setOlaModulePath(const std::string& path) {
    std::lock_guard<std::mutex> g(loadLock);
    pathOverride() = path;
}

const OlaBackend& olaBackend() {
    static const OlaBackend table{true, connectLoaded, sendLoaded, disconnectLoaded, listLoaded};
    return table;
}

}  // namespace lv::net
