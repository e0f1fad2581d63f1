// Small helpers shared by the fuzz targets.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace lvfuzz {

// Stops the run with a message: libFuzzer records the input as a crash.
[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
    std::abort();
}
inline void check(bool ok, const char* what, const std::string& detail = {}) {
    if (!ok) fail(what, detail);
}

// Takes the input apart: a few leading bytes steer the target, the rest is
// the data. Reads past the end give 0.
struct Bytes {
    const uint8_t* data;
    std::size_t size;
    uint8_t take() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    std::string_view rest() const { return {reinterpret_cast<const char*>(data), size}; }
};

// The input's bytes split at every zero byte (a command line).
inline std::vector<std::string> splitAtZero(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= text.size() && !text.empty()) {
        const std::size_t end = std::min(text.find('\0', pos), text.size());
        parts.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// A file in memory that the readers open by name like any regular file
// (/proc/self/fd/N), for the readers that only read files. Made once and
// refilled for each input.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("lv-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) fail("memfd_create");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    void fill(std::string_view bytes) {
        if (ftruncate(fd_, 0) != 0) fail("ftruncate");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) fail("pwrite");
            done += static_cast<std::size_t>(n);
        }
    }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

}  // namespace lvfuzz
