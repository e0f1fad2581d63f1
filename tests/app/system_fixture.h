// Scratch folders and environment changes for the autostart and system-tool
// tests, undone after each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace lv::testing {

class ScratchEnv : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::string(LV_BINARY_DIR) + "/lv-system-XXXXXX";
        // mkdtemp fills in a unique suffix under the build tree. A failed ASSERT in SetUp stops
        // the test before it uses an empty scratch path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
    }
    void TearDown() override {
        // Each changed variable goes back to its value from before the test, or is unset if it had
        // none.
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    void setEnv(const std::string& name, const char* value) {
        // Only the first change of a name records the original. Several setEnv calls in one test
        // therefore still restore the pre-test value.
        if (!saved.count(name)) {
            const char* old = getenv(name.c_str());
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name.c_str(), value, 1);
        else unsetenv(name.c_str());
    }
public:
    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

protected:
    static void writeFile(const std::string& path, const std::string& text, mode_t mode) {
        std::ofstream(path, std::ios::binary) << text;
        // chmod after writing sets the exact mode, whatever the umask applied at creation.
        chmod(path.c_str(), mode);
    }

    std::string scratch;
    std::map<std::string, std::optional<std::string>> saved;
};

}  // namespace lv::testing
