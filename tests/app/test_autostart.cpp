// The XDG autostart entry: the Exec quoting, where the entry goes, writing
// and removing it, and failures that must stay silent.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_folder.h"
#include "app/autostart.h"
#include "app/autostart_xdg.h"
#include "tests/app/system_fixture.h"

// The current environment is handed to posix_spawn, so the child sees the variable set just before
// the spawn.
extern char** environ;

namespace {

// Started again as a child by the odd-folder test: write the entry for this
// copy of the program and end before any test runs.
const bool childRun = [] {
    // This runs during static initialisation, before any test. The variable's value is used as the
    // entry name. _Exit ends the child without running the tests, atexit handlers or static
    // destructors.
    if (const char* name = std::getenv("LV_AUTOSTART_CHILD")) {
        lv::setAutostart(1, name);
        std::_Exit(0);
    }
    return false;
}();

}  // namespace

namespace lv {
namespace {

namespace fs = std::filesystem;

// A Desktop Entry string value as a desktop reads it.
bool unescapeString(const std::string& value, std::string* out) {
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            *out += value[i];
            continue;
        }
        // A backslash at the very end has nothing to escape and makes the value malformed. Any
        // escape letter other than the five below is malformed as well.
        if (++i == value.size()) return false;
        switch (value[i]) {
        case 's': *out += ' '; break;
        case 'n': *out += '\n'; break;
        case 't': *out += '\t'; break;
        case 'r': *out += '\r'; break;
        case '\\': *out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

// An Exec value split into its arguments by the Desktop Entry rules: string
// escapes, "%%" for a percent sign, double-quoted arguments in which only
// '"', '`', '$' and '\' may follow a backslash. Empty on anything malformed.
std::vector<std::string> decodeExec(const std::string& value) {
    std::string s;
    // Decoding goes in three layers: string escapes first, then percent signs, then splitting into
    // arguments.
    if (!unescapeString(value, &s)) return {};
    std::string line;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            line += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == '%') {
            line += '%';
            ++i;
        } else {
            return {};  // a field code: not ours
        }
    }
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (line[i] == '"') {
            // Worked example: the file text "/a\\\"b/lv" becomes "/a\"b/lv" after the string
            // escapes. Here the backslash-quote pair yields a literal quote, giving the argument
            // /a"b/lv. A missing closing quote returns an empty result.
            for (++i;; ++i) {
                if (i >= line.size()) return {};
                if (line[i] == '"') break;
                if (line[i] == '\\') {
                    if (++i >= line.size() || std::string("\"`$\\").find(line[i]) == std::string::npos) return {};
                } else if (line[i] == '`' || line[i] == '$') {
                    return {};
                }
                arg += line[i];
            }
            // Steps past the closing quote.
            ++i;
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) {
                // Outside quotes, any reserved character makes the value malformed. Such paths
                // must therefore be quoted.
                if (std::string("\t\n\"'\\><~|&;$*?#()`").find(line[i]) != std::string::npos) return {};
                arg += line[i];
            }
        }
        args.push_back(arg);
    }
    return args;
}

std::string keyOf(const std::string& entry, const std::string& key) {
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    // Returned when no line holds the key, so a present but empty value can still be told apart.
    return "\x01missing";
}

struct QuoteCase {
    const char* name;
    std::string path;
    std::string exec;  // the Exec value exactly as written in the file
};

// Each exec string carries two layers. For "dollar", quoting turns $ into \$, and string escaping
// doubles that backslash. A percent sign is doubled to %% instead. Newline and tab become the
// string escapes \n and \t inside the quotes.
const QuoteCase quoteCases[] = {
    {"plain", "/usr/bin/lumivexor", "\"/usr/bin/lumivexor\""},
    {"spaces", "/opt/my lights/lumivexor", "\"/opt/my lights/lumivexor\""},
    {"double quote", "/a\"b/lv", "\"/a\\\\\"b/lv\""},
    {"single quote", "/a'b/lv", "\"/a'b/lv\""},
    {"dollar", "/$HOME/lv", "\"/\\\\$HOME/lv\""},
    {"backtick", "/a`id`/lv", "\"/a\\\\`id\\\\`/lv\""},
    {"backslash", "/a\\b/lv", "\"/a\\\\\\\\b/lv\""},
    {"percent", "/100%f/lv", "\"/100%%f/lv\""},
    {"shell characters", "/a;b|c&d<e>f*?#()~/lv", "\"/a;b|c&d<e>f*?#()~/lv\""},
    {"Cyrillic", "/home/света/Цветомузыка/lumivexor", "\"/home/света/Цветомузыка/lumivexor\""},
    {"newline and tab", "/a\nb\tc/lv", "\"/a\\nb\\tc/lv\""},
};

// Failure messages show the case name instead of the raw path bytes.
void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.name; }

class ExecQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ExecQuoting, WritesTheArgumentAndReadsBackAsThePath) {
    const QuoteCase& c = GetParam();
    const std::string exec = xdg::execArgument(c.path);
    EXPECT_EQ(exec, c.exec);
    // Decoding must give back exactly one argument, equal to the original path.
    EXPECT_EQ(decodeExec(exec), std::vector<std::string>{c.path});
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecQuoting, ::testing::ValuesIn(quoteCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(ExecQuotingRefuses, PathsNoDesktopEntryCanHold) {
    // An empty path and paths with control or malformed bytes are refused. Both the Exec argument
    // and the whole entry come back empty.
    for (const std::string& path : {std::string(), std::string("/a\x01/lv"), std::string("/a\x7f/lv"),
                                   std::string("/bad\xff/lv"), std::string("/overlong\xc0\xaf/lv"),
                                   std::string("/cut\xd0")}) {
        EXPECT_EQ(xdg::execArgument(path), "") << path;
        EXPECT_EQ(xdg::entryText(path, "Lumivexor"), "") << path;
    }
}

TEST(AutostartEntryText, HasTheKeysOfAnAutostartEntry) {
    const std::string text = xdg::entryText("/opt/a b/lumivexor", "Lumivexor");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(keyOf(text, "Type"), "Application");
    EXPECT_EQ(keyOf(text, "Name"), "Lumivexor");
    // Exec holds the quoted path plus --user-dir. TryExec holds the bare path, with no Exec
    // quoting.
    EXPECT_EQ(keyOf(text, "Exec"), "\"/opt/a b/lumivexor\" --user-dir");
    EXPECT_EQ(keyOf(text, "TryExec"), "/opt/a b/lumivexor");
    EXPECT_EQ(keyOf(text, "X-GNOME-Autostart-enabled"), "true");
    EXPECT_EQ(keyOf(text, "Terminal"), "false");
    EXPECT_NE(keyOf(text, "Comment"), "\x01missing");
    // Names containing a slash, "..", or nothing at all are refused the same way as bad paths.
    EXPECT_EQ(xdg::entryText("/bin/lv", "a/b"), "");
    EXPECT_EQ(xdg::entryText("/bin/lv", ".."), "");
    EXPECT_EQ(xdg::entryText("/bin/lv", ""), "");
}

using AutostartFolder = testing::ScratchEnv;

TEST_F(AutostartFolder, FollowsXdgConfigHomeOnlyWhenAbsolute) {
    struct Case {
        const char* config;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/cfg/x", "/home/u", "/cfg/x/autostart/"},
        {"/cfg/x/", "/home/u", "/cfg/x/autostart/"},
        {"relative/cfg", "/home/u", "/home/u/.config/autostart/"},
        {"", "/home/u/", "/home/u/.config/autostart/"},
        {nullptr, "/home/u", "/home/u/.config/autostart/"},
    };
    for (const Case& c : cases) {
        setEnv("XDG_CONFIG_HOME", c.config);
        setEnv("HOME", c.home);
        EXPECT_EQ(xdg::autostartFolder(), c.folder) << (c.config ? c.config : "(unset)");
    }
}

class AutostartEntry : public testing::ScratchEnv {
protected:
    void SetUp() override {
        ScratchEnv::SetUp();
        // The config folders do not exist yet, so turning autostart on must create them.
        config = scratch + "/new/config";
        setEnv("XDG_CONFIG_HOME", config.c_str());
        entry = config + "/autostart/Lumivexor.desktop";
    }
    std::vector<std::string> folderListing() const {
        std::vector<std::string> names;
        std::error_code ignored;
        // With an error_code, a missing folder yields an empty listing instead of an exception.
        for (const auto& e : fs::directory_iterator(config + "/autostart", ignored))
            names.push_back(e.path().filename());
        return names;
    }
    std::string config;
    std::string entry;
};

TEST_F(AutostartEntry, OnWritesAnEntryThatRunsTheLauncherAndOffRemovesIt) {
    setAutostart(1, "Lumivexor");
    ASSERT_TRUE(fs::is_regular_file(entry));
    EXPECT_EQ(folderListing(), std::vector<std::string>{"Lumivexor.desktop"});  // no temporary left
    const std::string text = readAll(entry);
    // The launcher beside this program, in the per-user folder, as the
    // desktop entry starts it.
    const std::string self = applicationPath();
    // The entry names the launcher in the same folder as the running test binary, not the binary
    // itself.
    const std::string launcher = self.substr(0, self.rfind('/') + 1) + "lumivexor";
    EXPECT_EQ(decodeExec(keyOf(text, "Exec")), (std::vector<std::string>{launcher, "--user-dir"}));
    EXPECT_EQ(keyOf(text, "Name"), "Lumivexor");

    // Writing again must replace the entry in place. The listing proves no temporary or second
    // file remains.
    setAutostart(1, "Lumivexor");  // again: replaced, still one file
    EXPECT_EQ(folderListing(), std::vector<std::string>{"Lumivexor.desktop"});

    setAutostart(0, "Lumivexor");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(folderListing().empty());
}

TEST_F(AutostartEntry, OffWithoutAnEntryDoesNothing) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(xdg::setEntry(0, "Lumivexor"));
    setAutostart(0, "Lumivexor");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(config));  // no folders made either
}

TEST_F(AutostartEntry, RunsTheLauncherBesideTheProgramFromAFolderWithOddCharacters) {
    // The folder name holds quotes, $, %, a backtick, a backslash and non-ASCII letters, so every
    // escaping layer is used on a real path.
    const std::string odd = scratch + "/odd \"lights\" $HOME 100% `id` \\ 'q' Цвет";
    ASSERT_TRUE(fs::create_directories(odd));
    std::string copy = odd + "/test program";
    fs::copy_file(applicationPath(), copy);
    // The copy must be executable. In the child, applicationPath then reports the odd folder.
    fs::permissions(copy, fs::perms::owner_all);
    setEnv("LV_AUTOSTART_CHILD", "Lumivexor");
    std::vector<char*> argv{copy.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, copy.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // Cleared right after the spawn, so this process and later tests never see it. The child
    // already has its own copy of the environment.
    setEnv("LV_AUTOSTART_CHILD", nullptr);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit status 0 shows the child left through the static initialiser instead of running the
    // test suite.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string text = readAll(entry);
    const std::vector<std::string> args = decodeExec(keyOf(text, "Exec"));
    ASSERT_EQ(args, (std::vector<std::string>{odd + "/lumivexor", "--user-dir"}));
    std::string tryExec;
    // TryExec uses only string escapes, so unescaping alone must give the launcher path.
    ASSERT_TRUE(unescapeString(keyOf(text, "TryExec"), &tryExec));
    EXPECT_EQ(tryExec, odd + "/lumivexor");
}

// Places where the entry cannot be written or removed; root may write
// anywhere, so these are made of things that are no folders.
TEST_F(AutostartEntry, FailuresAreSilent) {
    const std::string file = scratch + "/plain-file";
    writeFile(file, "x", 0644);
    struct Case {
        const char* name;
        std::string config;
    };
    // A parent that is a regular file, a folder under /proc, and an entry path that is already a
    // directory. Each blocks writing or removal even for root.
    const Case cases[] = {
        {"config folder under a file", file + "/config"},
        {"config folder inside /proc", "/proc/self/lv-nowhere"},
        {"entry name taken by a folder", scratch + "/taken"},
    };
    ASSERT_TRUE(fs::create_directories(scratch + "/taken/autostart/Lumivexor.desktop"));
    for (const Case& c : cases) {
        setEnv("XDG_CONFIG_HOME", c.config.c_str());
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        // setEntry reports the failure. setAutostart, both on and off, must stay silent on stdout
        // and stderr.
        EXPECT_FALSE(xdg::setEntry(1, "Lumivexor")) << c.name;
        setAutostart(1, "Lumivexor");
        setAutostart(0, "Lumivexor");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
    }
    // Turning autostart off must not delete the directory that sits at the entry's path.
    EXPECT_TRUE(fs::is_directory(scratch + "/taken/autostart/Lumivexor.desktop"));
}

}  // namespace
}  // namespace lv
