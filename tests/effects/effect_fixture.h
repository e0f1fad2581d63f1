// Test helpers: a scratch effect file and recorders for the interface hooks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/state.h"
#include "effects/effect_state.h"

namespace lvtest {

struct HookLog {
    std::mutex m;
    std::vector<std::string> errors;   // "title|text"
    std::vector<std::string> names;    // announced names
    std::vector<uint32_t> colours;
    std::vector<int> delays;
    int indicated = 0;
};
inline HookLog& hookLog() {
    static HookLog log;
    return log;
}

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        lv::resetState();
        lv::resetEffectState();
        lv::hooks = {};
        {
            HookLog& log = hookLog();
            std::lock_guard<std::mutex> g(log.m);
            log.errors.clear();
            log.names.clear();
            log.colours.clear();
            log.delays.clear();
            log.indicated = 0;
        }
        lv::hooks.errorBox = [](const std::string& title, const std::string& text) {
            std::lock_guard<std::mutex> g(hookLog().m);
            hookLog().errors.push_back(title + "|" + text);
        };
        lv::hooks.showName = [](const std::string& text, uint32_t rgb, int delayMs) {
            std::lock_guard<std::mutex> g(hookLog().m);
            hookLog().names.push_back(text);
            hookLog().colours.push_back(rgb);
            hookLog().delays.push_back(delayMs);
        };
        lv::hooks.refreshIndicator = [](const int32_t*) {
            std::lock_guard<std::mutex> g(hookLog().m);
            ++hookLog().indicated;
        };
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(LV_BINARY_DIR) / "effects_scratch" /
               (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "effect.sdu").string();
        lv::effectFileName.set(path_);
    }
    void TearDown() override {
        lv::hooks = {};
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Writes the scratch effect file as raw bytes.
    void writeFile(const std::string& bytes) {
        std::ofstream f(path_, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    // Writes the lines joined by LF.
    void writeLines(const std::vector<std::string>& lines) {
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        writeFile(all);
    }
    std::vector<std::string> errors() {
        std::lock_guard<std::mutex> g(hookLog().m);
        return hookLog().errors;
    }
    std::vector<std::string> announced() {
        std::lock_guard<std::mutex> g(hookLog().m);
        return hookLog().names;
    }
    int indicated() {
        std::lock_guard<std::mutex> g(hookLog().m);
        return hookLog().indicated;
    }
    static std::vector<std::string> bodyLines() {
        std::lock_guard<std::mutex> g(lv::effectLinesLock);
        return lv::effectLines.lines;
    }
    static int cursor() {
        std::lock_guard<std::mutex> g(lv::effectLinesLock);
        return lv::effectLines.cursor;
    }

    std::filesystem::path dir_;
    std::string path_;
};

// A level line whose 18 fields are all v (three digits each).
inline std::string levelLine(int v) {
    char field[8];
    std::snprintf(field, sizeof field, "%03d", v);
    std::string line;
    for (int k = 0; k < 18; ++k) line += (k ? " " : "") + std::string(field);
    return line;
}

}  // namespace lvtest
