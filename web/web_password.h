// The page's password: only its salted hash is stored (Argon2id through
// libsodium's crypto_pwhash_str), in the file web-password beside
// settings.ini, readable by its owner only.
#pragma once

#include <string>

namespace lv::web {

// The hash to store for a password; empty when hashing failed.
std::string hashPassword(const std::string& password);

// Whether password matches a stored hash (constant time in the password).
bool passwordMatches(const std::string& hash, const std::string& password);

// The hash stored in the file, empty when there is none (or it cannot be read).
std::string readPasswordHash(const std::string& path);

// Stores the hash (owner read/write only), replacing the file whole. False
// with the reason in error.
bool writePasswordHash(const std::string& path, const std::string& hash, std::string* error);

}  // namespace lv::web
