// Where the program looks for its shipped data (Files/Language, Files/Help):
// beside the executable, in an installed tree relative to bin/, at the
// configured prefix, or (nothing found) beside the executable as before.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_folder.h"

namespace fs = std::filesystem;
using namespace lv;

namespace {

class AppFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lv-app-folder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    // Makes each folder (relative to the scratch root); "x/Files" gives x data.
    void make(const std::vector<std::string>& folders) {
        for (const std::string& f : folders) fs::create_directories(root / f);
    }
    std::string at(const std::string& relative) const { return (root / relative).string() + "/"; }

    fs::path root;
};

struct Case {
    const char* name;
    std::vector<std::string> folders;   // made under the scratch root
    const char* exe;                    // the executable's folder
    const char* installed;              // the configured data folder
    const char* expected;               // the answer
    const char* plainFile = nullptr;    // a regular file made there
};

TEST_F(AppFolderTest, ChoosesTheFirstFolderHoldingFiles) {
    const std::vector<Case> cases = {
        {"build tree: Files beside the program", {"build/app/Files", "usr/share/lumivexor/Files"},
         "build/app", "usr/share/lumivexor", "build/app"},
        {"installed tree moved anywhere", {"opt/lv/bin", "opt/lv/share/lumivexor/Files", "usr/share/lumivexor/Files"},
         "opt/lv/bin", "usr/share/lumivexor", "opt/lv/share/lumivexor"},
        {"program alone, data at the configured prefix", {"home/bin", "usr/share/lumivexor/Files"},
         "home/bin", "usr/share/lumivexor", "usr/share/lumivexor"},
        {"nothing anywhere: beside the program as before", {"home/bin"}, "home/bin", "usr/share/lumivexor",
         "home/bin"},
        {"a file named Files is no data folder", {"usr/bin", "usr/share/lumivexor/Files"}, "usr/bin",
         "usr/share/lumivexor", "usr/share/lumivexor", "usr/bin/Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        make(c.folders);
        if (c.plainFile) {
            std::FILE* f = std::fopen((root / c.plainFile).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        EXPECT_EQ(appFolderFor(at(c.exe), at(c.installed)), at(c.expected));
        // Without the trailing slash the answer is the same.
        EXPECT_EQ(appFolderFor((root / c.exe).string(), (root / c.installed).string()), at(c.expected));
    }
}

TEST_F(AppFolderTest, UnknownExecutableFolderFallsBackToTheWorkingDirectory) {
    EXPECT_EQ(appFolderFor("", at("nowhere")), "./");
    make({"usr/share/lumivexor/Files"});
    EXPECT_EQ(appFolderFor("", at("usr/share/lumivexor")), at("usr/share/lumivexor"));
}

TEST_F(AppFolderTest, DataFoldersFollowTheChosenFolder) {
    setAppFolder(root.string());
    EXPECT_EQ(filesFolder(), root.string() + "/Files/");
    EXPECT_EQ(languageFolder(), root.string() + "/Files/Language/");
    EXPECT_EQ(helpFolder(), root.string() + "/Files/Help/");
    setAppFolder("");
}

TEST(AppFolder, ConfiguredDataFolderEndsInShareLumivexor) {
    const std::string folder = installedDataFolder();
    EXPECT_EQ(folder.front(), '/');
    EXPECT_TRUE(folder.ends_with("/share/lumivexor/")) << folder;
}

TEST(AppFolder, TheTestProgramFindsNoDataBesideItself) {
    // The test programs' folder has no Files/; the build's program folder has.
    const std::string exe = applicationPath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(appFolderFor(std::string(LV_BINARY_DIR) + "/app", "/nonexistent"),
              std::string(LV_BINARY_DIR) + "/app/");
}

}  // namespace
