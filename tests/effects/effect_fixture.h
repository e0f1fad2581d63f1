// Test helpers: a scratch effect file and recorders for the interface hooks.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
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

// Runs work on a thread of its own and waits for it within a generous bound,
// so that a read which blocks or never ends fails the test instead of
// hanging the run. True when the work ended within the bound. Otherwise
// release() gets a chance to unblock it (for a FIFO: open and close its
// write end) so the thread can be joined; work that still does not end is
// left behind. The work must not capture the fixture by reference.
inline bool finishes(std::function<void()> work, const std::function<void()>& release = {}) {
    using namespace std::chrono;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([work = std::move(work), done] {
        work();
        *done = true;
    });
    auto waitFor = [&](seconds bound) {
        const auto deadline = steady_clock::now() + bound;
        while (!*done && steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(2));
        return done->load();
    };
    if (waitFor(seconds(30))) {
        t.join();
        return true;
    }
    if (release) release();
    if (waitFor(seconds(10))) t.join();
    else t.detach();
    return false;
}

// Lets a reader blocked in opening the FIFO at path go on: a writer comes
// and goes, so the reader sees the end of the file.
inline void releaseFifo(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

// The kinds of file an effect file name can point to that are no effect
// file: each must count as unreadable without blocking or spinning.
enum class Unreadable { missing, directory, fifo, deviceZero, deviceNull, oversized };
inline const char* nameOf(Unreadable kind) {
    switch (kind) {
    case Unreadable::missing: return "missing";
    case Unreadable::directory: return "directory";
    case Unreadable::fifo: return "FIFO";
    case Unreadable::deviceZero: return "link to /dev/zero";
    case Unreadable::deviceNull: return "link to /dev/null";
    case Unreadable::oversized: return "20 MB file";
    }
    return "?";
}
// Puts such a thing at path (nothing there before). The oversized file
// starts like a good effect file and is padded (sparse) to 20 MB.
inline void makeUnreadable(Unreadable kind, const std::string& path) {
    namespace fs = std::filesystem;
    switch (kind) {
    case Unreadable::missing: break;
    case Unreadable::directory: fs::create_directory(path); break;
    case Unreadable::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Unreadable::deviceZero: fs::create_symlink("/dev/zero", path); break;
    case Unreadable::deviceNull: fs::create_symlink("/dev/null", path); break;
    case Unreadable::oversized: {
        {
            std::ofstream f(path, std::ios::binary);
            f << "English\nRunning 1LED\nspeed=3\n254 254 254\nEnglish\nStrobe\n127\n";
        }
        fs::resize_file(path, 20u << 20);
        break;
    }
    }
}
constexpr Unreadable allUnreadable[] = {
    Unreadable::missing, Unreadable::directory, Unreadable::fifo,
    Unreadable::deviceZero, Unreadable::deviceNull, Unreadable::oversized,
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
