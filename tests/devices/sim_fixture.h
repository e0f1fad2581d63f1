// Shared fixture of the device tests: fresh state, the simulated bus and a
// recorder behind the interface hooks.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/hooks.h"
#include "app/state.h"
#include "devices/detection.h"
#include "devices/hid_sim.h"

namespace lv::test {

// Each hook that installRecorders sets takes m before touching these fields, so calls made from
// threads other than the test's own, such as the output thread's, append to the lists without
// racing the test's reads.
struct HookLog {
    std::mutex m;
    std::vector<std::pair<std::string, uint32_t>> notices;
    std::vector<int> indicator;
    int dialogOpen = 0;
    std::string dialogTitle;
    std::vector<std::pair<int, std::string>> dialogSlots;
};

// One function-local static serves every test; since it outlives them all, installRecorders
// empties it each time.
inline HookLog& hookLog() {
    static HookLog log;
    return log;
}

inline void installRecorders() {
    // Starting from a fresh InterfaceHooks leaves every hook not set below at its default.
    hooks = InterfaceHooks{};
    hooks.showNotice = [](const std::string& t, uint32_t rgb) {
        std::lock_guard<std::mutex> g(hookLog().m);
        hookLog().notices.emplace_back(t, rgb);
    };
    hooks.setRemoteIndicator = [](int p) {
        std::lock_guard<std::mutex> g(hookLog().m);
        hookLog().indicator.push_back(p);
    };
    // Reports the stored value, so a test pretends a dialog is shown by setting dialogOpen under
    // the lock.
    hooks.dialogOpen = [] {
        std::lock_guard<std::mutex> g(hookLog().m);
        return hookLog().dialogOpen;
    };
    hooks.setDialogTitle = [](const std::string& t) {
        std::lock_guard<std::mutex> g(hookLog().m);
        hookLog().dialogTitle = t;
    };
    hooks.setDialogSlotText = [](int s, const std::string& t) {
        std::lock_guard<std::mutex> g(hookLog().m);
        hookLog().dialogSlots.emplace_back(s, t);
    };
    // The log is emptied under the same lock the hooks take.
    std::lock_guard<std::mutex> g(hookLog().m);
    hookLog().notices.clear();
    hookLog().indicator.clear();
    hookLog().dialogOpen = 0;
    hookLog().dialogTitle.clear();
    hookLog().dialogSlots.clear();
}

class SimBus : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        // resetState leaves the translated texts alone; start from the
        // built-in ones.
        noDeviceText.set("Устройство не обнаружено");
        hidConnectedText.set("Подключено HID устройство");
        connectionTitle.set("Соединение");
        useSimulatedHid();
        simResetBus();
        resetDeviceState();
        installRecorders();
    }
    void TearDown() override {
        resetDeviceState();
        simResetBus();
        // Emptying the hooks keeps later tests from recording into this log.
        hooks = InterfaceHooks{};
    }
    static std::vector<std::pair<std::string, uint32_t>> notices() {
        // Returns a copy taken under the lock, so the caller can go through it while hooks keep
        // appending.
        std::lock_guard<std::mutex> g(hookLog().m);
        return hookLog().notices;
    }
};

}  // namespace lv::test
