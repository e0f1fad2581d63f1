// The recording control: looking pavucontrol up on PATH and starting it
// detached at its Recording page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "app/detached_start.h"
#include "app/system_tools.h"
#include "tests/app/system_fixture.h"

namespace lv {
namespace {

namespace fs = std::filesystem;

// Waits up to 30 s (generous on a loaded machine) for a file to appear.
bool waitForFile(const std::string& path) {
    for (int i = 0; i < 3000; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Parent and session of a process, from /proc/PID/stat.
std::pair<long, long> parentAndSession(long pid) {
    std::istringstream in(testing::ScratchEnv::readAll("/proc/" + std::to_string(pid) + "/stat"));
    std::string all = in.str();
    std::istringstream rest(all.substr(all.rfind(')') + 1));
    std::string state;
    long parent = 0, group = 0, session = 0;
    rest >> state >> parent >> group >> session;
    return {parent, session};
}

class ProgramLookup : public testing::ScratchEnv {
protected:
    void SetUp() override {
        ScratchEnv::SetUp();
        for (const char* d : {"/runnable", "/not-runnable", "/folder/pavucontrol", "/cwd"})
            fs::create_directories(scratch + d);
        writeFile(scratch + "/runnable/pavucontrol", "#!/bin/sh\n", 0755);
        writeFile(scratch + "/not-runnable/pavucontrol", "#!/bin/sh\n", 0644);
        writeFile(scratch + "/cwd/pavucontrol", "#!/bin/sh\n", 0755);
    }
};

TEST_F(ProgramLookup, FindsOnlyExecutableFilesInAbsoluteFolders) {
    const std::string s = scratch;
    struct Case {
        std::string path;
        std::string found;
    };
    const Case cases[] = {
        {s + "/runnable", s + "/runnable/pavucontrol"},
        {s + "/runnable/", s + "/runnable/pavucontrol"},
        {s + "/not-runnable:" + s + "/folder:" + s + "/runnable", s + "/runnable/pavucontrol"},
        {s + "/not-runnable:" + s + "/folder", ""},
        {"", ""},
        {":.:cwd", ""},
        {s + "/nothing-here::" + s + "/runnable", s + "/runnable/pavucontrol"},
    };
    const fs::path here = fs::current_path();
    fs::current_path(scratch);  // "." and "cwd" would hold a pavucontrol
    for (const Case& c : cases) EXPECT_EQ(findProgram("pavucontrol", c.path), c.found) << c.path;
    fs::current_path(here);
    EXPECT_EQ(findProgram("runnable/pavucontrol", s), "");
    EXPECT_EQ(findProgram("", s + "/runnable"), "");
}

using RecordingControl = testing::ScratchEnv;

TEST_F(RecordingControl, DoesNothingWithoutPavucontrol) {
    fs::create_directories(scratch + "/bin/pavucontrol");  // a folder, not a program
    fs::create_directories(scratch + "/bin2");
    // Would leave a mark if it were ever run.
    writeFile(scratch + "/bin2/pavucontrol", "#!/bin/sh\n: > \"$(dirname \"$0\")/ran\"\n", 0644);
    setEnv("PATH", (scratch + "/bin:" + scratch + "/bin2").c_str());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(openRecordingControl());   // the window then says so
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(scratch + "/bin2/ran"));
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);  // no child of ours either
}

// A stand-in pavucontrol: records its arguments, its pid and where its
// standard output goes, then stays until the test lets it go.
const char* fakePavucontrol = R"(#!/bin/sh
d=$(dirname "$0")
{ echo "$#"; for a in "$@"; do echo "$a"; done; } > "$d/args.tmp"
echo $$ > "$d/pid.tmp"
out=$(readlink /proc/$$/fd/1); echo "$out" > "$d/stdout.tmp"
mv "$d/pid.tmp" "$d/pid"; mv "$d/stdout.tmp" "$d/stdout"; mv "$d/args.tmp" "$d/args"
i=0
while [ ! -e "$d/release" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done
: > "$d/finished"
)";

TEST_F(RecordingControl, StartsPavucontrolAtTheRecordingPageWithoutWaiting) {
    const std::string bin = scratch + "/bin";
    fs::create_directories(bin);
    writeFile(bin + "/pavucontrol", fakePavucontrol, 0755);
    setEnv("PATH", (bin + ":/usr/bin:/bin").c_str());
    int inherited[2];  // no close-on-exec: the tool must not hold it anyway
    ASSERT_EQ(pipe(inherited), 0);

    EXPECT_TRUE(openRecordingControl());
    EXPECT_FALSE(fs::exists(bin + "/finished"));  // returned while it still runs

    ASSERT_TRUE(waitForFile(bin + "/args"));
    EXPECT_EQ(readAll(bin + "/args"), "1\n--tab=2\n");
    EXPECT_EQ(readAll(bin + "/stdout"), "/dev/null\n");
    const long pid = std::stol(readAll(bin + "/pid"));
    const auto [parent, session] = parentAndSession(pid);
    EXPECT_NE(parent, getpid());
    EXPECT_NE(session, getsid(0));
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);  // nothing left to reap

    // With our write end closed, the pipe reads as ended only if the tool
    // does not hold a copy.
    close(inherited[1]);
    fcntl(inherited[0], F_SETFL, O_NONBLOCK);
    char byte;
    EXPECT_EQ(read(inherited[0], &byte, 1), 0);
    close(inherited[0]);

    writeFile(bin + "/release", "", 0644);
    EXPECT_TRUE(waitForFile(bin + "/finished"));
}

TEST_F(RecordingControl, StartDetachedTellsWhetherTheProgramRan) {
    EXPECT_TRUE(startDetached("/bin/true", {}));
    EXPECT_FALSE(startDetached(scratch + "/no-such-program", {}));
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}

}  // namespace
}  // namespace lv
