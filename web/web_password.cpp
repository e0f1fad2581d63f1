/*
 * Hashes and checks the page's password with libsodium's crypto_pwhash_str, and reads or stores
 * the hash file. Each libsodium use first passes sodiumReady, which runs sodium_init once. If that
 * fails, hashing yields an empty string and matching yields false.
 */
#include "web/web_password.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "app/secret_file.h"

namespace lv::web {

namespace {

// Argon2id with 8 MiB and 4 passes: a second or less on a small board, and
// the page's memory stays small while someone logs in.
constexpr unsigned long long hashPasses = 4;
constexpr size_t hashMemory = 8u << 20;

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::string hashPassword(const std::string& password) {
    if (!sodiumReady()) return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), hashPasses, hashMemory) != 0) return {};
    return out;
}

bool passwordMatches(const std::string& hash, const std::string& password) {
    // A hash of STRBYTES bytes or more leaves no room for its terminator, so it is refused; the
    // zeroed buffer hands verify a NUL-terminated copy.
    if (!sodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    std::memcpy(stored, hash.data(), hash.size());
    return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

std::string readPasswordHash(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    // This is room for the longest hash plus a CR LF; the size check below refuses any text that
    // still fills STRBYTES once the line ends are trimmed.
    char buf[crypto_pwhash_STRBYTES + 2];
    const ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    if (n <= 0) return {};
    std::string text(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() >= crypto_pwhash_STRBYTES || text.rfind("$argon2", 0) != 0) return {};
    return text;
}

bool writePasswordHash(const std::string& path, const std::string& hash, std::string* error) {
    return writeOwnerOnlyLine(path, hash, error);
}

}  // namespace lv::web
