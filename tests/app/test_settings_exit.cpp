// The save at exit and the file an editor is writing at that moment: the
// edit is what gets saved once it is whole, and a file that is still being
// written is left alone; never are the settings read from a half-written
// file saved over it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "app/hooks.h"
#include "app/safe_file.h"
#include "app/settings.h"
#include "tests/app/settings_fixture.h"

namespace lv {
namespace {

// The wait for a file to stand still, over a script of looks.
TEST(SettledFile, TakenOnlyOnceNobodyWritesAndItStandsStill) {
    const FileVersion a{true, 1, 10, 5, 100, 0};
    const FileVersion b{true, 1, 10, 9, 100, 1};
    const FileVersion c{true, 1, 11, 9, 100, 2};
    struct Case {
        const char* what;
        std::vector<FileLook> looks;   // the last one repeats (all of them, when cycling)
        int looksTaken;                // 0: never settles within 20 looks
        FileVersion settled;
        bool cycle = false;
    };
    const Case cases[] = {
        {"unchanged for long", {{a, false, 5000}}, 1, a},
        {"just written, then still", {{a, false, 10}, {a, false, 60}, {a, false, 110}, {a, false, 160}}, 4, a},
        {"a writer holds it, then lets go",
         {{a, true, 900}, {b, true, 0}, {b, true, 50}, {b, false, 100}, {b, false, 150}, {b, false, 200}, {b, false, 250}},
         7, b},
        {"changes between looks", {{a, false, 0}, {b, false, 0}, {c, false, 0}}, 0, {}, true},
        {"a writer holds it throughout", {{a, true, 5000}}, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        size_t at = 0;
        int pauses = 0;
        int looks = 0;
        auto look = [&] {
            ++looks;
            const FileLook l = k.looks[k.cycle ? at % k.looks.size() : std::min(at, k.looks.size() - 1)];
            ++at;
            return l;
        };
        // Settled: four looks alike, or 300 ms without a change.
        const auto settled = waitUntilSettled(look, [&] { ++pauses; }, 4, 300, 20);
        if (k.looksTaken == 0) {
            EXPECT_FALSE(settled.has_value());
            EXPECT_EQ(looks, 20);
        } else {
            ASSERT_TRUE(settled.has_value());
            EXPECT_EQ(*settled, k.settled);
            EXPECT_EQ(looks, k.looksTaken);
        }
        EXPECT_EQ(pauses, looks - 1);
    }
}

class ExitSave : public SettingsFile {
protected:
    void SetUp() override {
        SettingsFile::SetUp();
        hooks = {};
        write("\xEF\xBB\xBF\r\nMode = 7\r\nWindowX = 40\r\n");
        ASSERT_TRUE(readSettings(path));
        currentMode = 9;   // changed in the program since
    }
    void TearDown() override {
        hooks = {};
        SettingsFile::TearDown();
    }
};

TEST_F(ExitSave, AnUnchangedFileIsSavedWithTheProgramsValues) {
    ASSERT_TRUE(saveSettingsAtExit(path));
    EXPECT_NE(read().find("Mode = 9"), std::string::npos);
}

// An edit made since the read is read again and is what gets saved; the
// interface then puts in what is its own (the window its place).
TEST_F(ExitSave, TheUsersEditIsWhatGetsSaved) {
    fs::remove(path);
    write("\xEF\xBB\xBF\r\nMode = 21\r\nWindowY = 50\r\n");
    ASSERT_TRUE(saveSettingsAtExit(path));
    EXPECT_NE(read().find("Mode = 21"), std::string::npos) << read();
    EXPECT_NE(read().find("WindowX = 354"), std::string::npos) << "the edit as a whole, not mixed with the old values";

    fs::remove(path);
    write("\xEF\xBB\xBF\r\nMode = 22\r\nWindowX = 50\r\n");
    interfaceStateAtExit = [] { windowX = 777; };
    const bool saved = saveSettingsAtExit(path);
    interfaceStateAtExit = nullptr;
    ASSERT_TRUE(saved);
    EXPECT_NE(read().find("Mode = 22"), std::string::npos) << read();
    EXPECT_NE(read().find("WindowX = 777"), std::string::npos) << read();
}

// An editor that has truncated the file and not yet written it (it holds
// the file open for writing): the save waits; while it keeps the file open,
// the file is left as it is, whatever it holds at the end.
TEST_F(ExitSave, AFileStillBeingWrittenIsLeftAlone) {
    const int editor = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(editor, 0);
    const struct stat before = [&] {
        struct stat st {};
        fstat(editor, &st);
        return st;
    }();
    if (openForWriting(path) == false) {
        close(editor);
        GTEST_SKIP() << "this file system keeps no leases: a writer cannot be seen";
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saveSettingsAtExit(path));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("is still being changed by another program: it is left as it is"), std::string::npos) << said;
    // The editor finishes: its text is in the very file it opened.
    const std::string edit = "\xEF\xBB\xBF\r\nMode = 21\r\n";
    ASSERT_EQ(::write(editor, edit.data(), edit.size()), static_cast<ssize_t>(edit.size()));
    close(editor);
    EXPECT_EQ(read(), edit);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not replaced under the editor";
}

}  // namespace
}  // namespace lv
