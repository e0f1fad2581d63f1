// What the network outputs told the user, through the hook a test sets to
// recordTold, kept for the checks. Never destroyed: the detached network
// sender may still report while the test program exits.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace lv::net::test {

inline std::mutex& toldLock() {
    static std::mutex& m = *new std::mutex;
    return m;
}

inline std::vector<std::string>& toldTexts() {
    static std::vector<std::string>& t = *new std::vector<std::string>;
    return t;
}

inline void recordTold(const std::string& text, int) {
    std::lock_guard<std::mutex> g(toldLock());
    toldTexts().push_back(text);
}

// A copy of everything told so far.
inline std::vector<std::string> toldSoFar() {
    std::lock_guard<std::mutex> g(toldLock());
    return toldTexts();
}

}  // namespace lv::net::test
