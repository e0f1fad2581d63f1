// A scratch folder with a settings.ini path, and a fresh process state.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/keyvalue.h"
#include "app/settings.h"
#include "app/state.h"

namespace lv {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        char tmpl[] = "/tmp/lv-settings-XXXXXX";
        dir = mkdtemp(tmpl);
        path = (dir / "settings.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> keysWritten() const {
        std::vector<std::string> keys;
        for (const auto& kv : parseKeyValues(decodeKeyValueText(read()))) keys.push_back(kv.key);
        return keys;
    }
    // Saves while files may not grow past 64 bytes, as on a disk that fills
    // up mid-write (SIGXFSZ ignored, as the programs do): write() fails.
    bool saveUnderFileSizeLimit() const {
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = old;
        tiny.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &tiny);
        const bool saved = saveSettings(path);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        return saved;
    }
    size_t filesInDir() const { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }

    fs::path dir;
    std::string path;
};

}  // namespace lv
