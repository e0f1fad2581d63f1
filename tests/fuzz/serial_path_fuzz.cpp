// Serial port names (settings "Connect", --serial) into device paths. The
// rule: "COMn" (n >= 1) is /dev/ttyS(n-1); an absolute path stays as it was
// given; any other name is a device under /dev. Whatever the name, the path
// has no "." or ".." part, no empty part, no control character, and is never
// outside /dev unless the name itself was that absolute path.
#include <cstdint>
#include <string>

#include "devices/serial.h"
#include "fuzz_support.h"

namespace {

using lvfuzz::check;

bool safePath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    std::size_t pos = 1;
    while (pos <= path.size()) {
        const std::size_t end = std::min(path.find('/', pos), path.size());
        const std::string part = path.substr(pos, end - pos);
        if (part.empty() || part == "." || part == "..") return false;
        pos = end + 1;
    }
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string path = lv::serialDevicePath(name);
    if (path.empty()) return 0;
    check(safePath(path), "unsafe device path", path);
    if (name[0] == '/') {
        check(path == name, "an absolute path changed", path);
    } else {
        check(path.rfind("/dev/", 0) == 0, "a port outside /dev", path);
        check(path == "/dev/" + name || path.rfind("/dev/ttyS", 0) == 0, "a name turned into another", path);
    }
    check(lv::serialDevicePath(name) == path, "the same name gives another path");
    return 0;
}
