// The outputs' keys in settings.ini, and --output on the command line.
#include <gtest/gtest.h>

#include "app/headless_options.h"
#include "tests/app/settings_fixture.h"

namespace lv {
namespace {

// Saving first with nothing set, then with two of the eight lines and the source id set, shows
// that only set keys are written. The keys count from one, so index 0 is saved as Output1 and
// index 7 as Output8.
TEST_F(SettingsFile, OutputLinesAndSourceIdAreKeptOnlyWhenSet) {
    ASSERT_TRUE(saveSettings(path));
    EXPECT_EQ(read().find("Output"), std::string::npos);
    EXPECT_EQ(read().find("SacnCid"), std::string::npos);

    networkOutputLines[0].set("ddp 192.168.1.50 pixels=144 mirror delay=120");
    networkOutputLines[7].set("ola universe=1 enabled=0");
    sacnSourceId.set("00112233445566778899aabbccddeeff");
    ASSERT_TRUE(saveSettings(path));
    const std::string text = read();
    // The CR LF pairs on both sides make the match cover a whole line, so the value must be
    // written exactly, with those line ends and with spaces around the equals sign.
    EXPECT_NE(text.find("\r\nOutput1 = ddp 192.168.1.50 pixels=144 mirror delay=120\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nOutput8 = ola universe=1 enabled=0\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Output2"), std::string::npos);

    resetState();
    // The version is read before loading, so a change can only come from readSettings taking the
    // output lines in.
    const int before = networkOutputsVersion.load();
    ASSERT_TRUE(readSettings(path));
    EXPECT_NE(networkOutputsVersion.load(), before) << "the sender is told to look again";
    EXPECT_EQ(networkOutputLines[0].get(), "ddp 192.168.1.50 pixels=144 mirror delay=120");
    // Output2 had no key in the file and comes back as the empty string.
    EXPECT_EQ(networkOutputLines[1].get(), "");
    EXPECT_EQ(networkOutputLines[7].get(), "ola universe=1 enabled=0");
    EXPECT_EQ(sacnSourceId.get(), "00112233445566778899aabbccddeeff");
}

TEST(OutputOption, RepeatedNoneAndBad) {
    struct Case {
        Args args;
        bool ok;
        bool given;
        std::vector<std::string> outputs;
        const char* says;
    };
    // Each case gives the arguments, whether parsing succeeds, outputsGiven, the expected lines
    // and a fragment the error must contain. 'none' drops the lines given before it but still
    // counts as given, and a later --output adds again. Both --output=value and --output value are
    // accepted, and nine occurrences exceed the limit of eight.
    const std::vector<Case> cases{
        {{"--headless"}, true, false, {}, ""},
        {{"--output", "ddp 127.0.0.1 pixels=30"}, true, true, {"ddp 127.0.0.1 pixels=30"}, ""},
        {{"--output=sacn universe=2", "--output", "ola universe=1"}, true, true, {"sacn universe=2", "ola universe=1"},
         ""},
        {{"--output", "ola universe=1", "--output", "none"}, true, true, {}, ""},
        {{"--output", "none", "--output", "ola universe=3"}, true, true, {"ola universe=3"}, ""},
        {{"--output", "ddp"}, false, false, {}, "needs the address"},
        {{"--output", "sacn universe=0"}, false, false, {}, "a line that works: 'sacn "},
        {{"--output"}, false, false, {}, "needs a value"},
        {{"--output", "ola", "--output", "ola", "--output", "ola", "--output", "ola", "--output", "ola", "--output",
          "ola", "--output", "ola", "--output", "ola", "--output", "ola"},
         false, false, {}, "at most 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        HeadlessOptions o;
        std::string error;
        ASSERT_EQ(parseHeadlessOptions(c.args, &o, &error), c.ok) << error;
        if (!c.ok) {
            // A failing case only checks the error text; the options are not compared.
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(o.outputsGiven, c.given);
        EXPECT_EQ(o.outputs, c.outputs);
    }
}

}  // namespace
}  // namespace lv
