// What the network outputs told the user, through the hook a test sets to
// recordTold, kept for the checks. Never destroyed: the detached network
// sender may still report while the test program exits.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/language.h"
#include "network/network.h"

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

// How many of the texts told so far contain part.
inline int toldContaining(const std::string& part) {
    int n = 0;
    for (const auto& t : toldSoFar()) n += t.find(part) != std::string::npos;
    return n;
}

// The network outputs running, their states worded in English and recorded.
class OutputsRunning : public ::testing::Test {
protected:
    void SetUp() override {
        applyLanguageTexts(readLanguageFile(std::string(LV_SOURCE_DIR) + "/Files/Language/English.lng"));
        hooks.outputStateChanged = recordTold;
        startNetworkOutputs();
    }
};

}  // namespace lv::net::test
