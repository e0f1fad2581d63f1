// Output lines as users write them, and the level -> pixel/slot mapping.
#include <gtest/gtest.h>

#include <vector>

#include "app/state.h"
#include "network/levels_map.h"
#include "network/output_line.h"

namespace lv::net {
namespace {

// Each case gives every field parseOutputLine must set. Short lines show the defaults: universe 1,
// start 1, 60 pixels, delay 0, enabled.
TEST(OutputLine, GoodLinesAndWhatTheyMean) {
    struct Case {
        const char* line;
        OutputKind kind;
        std::string host;
        int port, universe;
        OutputMode mode;
        int start, pixels;
        bool mirror;
        int delay;
        bool enabled;
    };
    // The cases show that the kind is matched regardless of case, that brackets are stripped from
    // an IPv6 host that has a port, and that pixel mode without pixels= gives 170, the most whole
    // RGB pixels in 512 slots (510).
    const std::vector<Case> cases{
        {"ddp 192.168.1.50 pixels=144 mirror delay=120", OutputKind::ddp, "192.168.1.50", 0, 1, OutputMode::pixels, 1,
         144, true, 120, true},
        {"ddp wled.local", OutputKind::ddp, "wled.local", 0, 1, OutputMode::pixels, 1, 60, false, 0, true},
        {"sacn universe=1 mode=rgb start=1", OutputKind::sacn, "", 0, 1, OutputMode::rgb, 1, 60, false, 0, true},
        {"sacn 10.0.0.7 universe=3", OutputKind::sacn, "10.0.0.7", 0, 3, OutputMode::dimmers, 1, 60, false, 0, true},
        {"artnet 10.0.0.255 universe=0 mode=dimmers start=10", OutputKind::artnet, "10.0.0.255", 0, 0,
         OutputMode::dimmers, 10, 60, false, 0, true},
        {"ola universe=1", OutputKind::ola, "", 0, 1, OutputMode::dimmers, 1, 60, false, 0, true},
        {"ola universe=2 enabled=0", OutputKind::ola, "", 0, 2, OutputMode::dimmers, 1, 60, false, 0, false},
        {"SACN 127.0.0.1:6000 universe=7 mode=pixels pixels=300", OutputKind::sacn, "127.0.0.1", 6000, 7,
         OutputMode::pixels, 1, 300, false, 0, true},
        {"sacn universe=4 mode=pixels", OutputKind::sacn, "", 0, 4, OutputMode::pixels, 1, 170, false, 0, true},
        {"ddp [::1]:4049 pixels=18 delay=2000", OutputKind::ddp, "::1", 4049, 1, OutputMode::pixels, 1, 18, false,
         2000, true},
        {"  artnet   node-2:6455  universe=32767 mode=rgb start=459 ", OutputKind::artnet, "node-2", 6455, 32767,
         OutputMode::rgb, 459, 60, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        OutputSpec s;
        std::string error;
        ASSERT_TRUE(parseOutputLine(c.line, &s, &error)) << error;
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.universe, c.universe);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.start, c.start);
        // The 60 in the non-pixel cases is never compared, since pixels only counts in pixel mode.
        if (s.mode == OutputMode::pixels) {
            EXPECT_EQ(s.pixels, c.pixels);
        }
        EXPECT_EQ(s.mirror, c.mirror);
        EXPECT_EQ(s.delayMs, c.delay);
        EXPECT_EQ(s.enabled, c.enabled);
        // What the dialog writes back parses to the same output.
        OutputSpec again;
        // Round trip: the text outputLine writes must parse back to an equal spec, so the dialog's
        // copy loses no setting.
        ASSERT_TRUE(parseOutputLine(outputLine(s), &again, &error)) << outputLine(s) << ": " << error;
        EXPECT_EQ(again, s) << outputLine(s);
    }
}

TEST(OutputLine, BadLinesSayWhyAndShowOneThatWorks) {
    struct Case {
        const char* line;
        const char* says;
    };
    // The limits follow from 512 slots. Dimmers use 18 slots, so the last start is 495
    // (495+17=512). RGB uses 54, so the last is 459. Pixel mode with 171 pixels needs a second
    // universe, 64000, past 63999.
    const std::vector<Case> cases{
        {"", "empty"},
        {"dmx 1.2.3.4", "no kind of output"},
        {"ddp", "needs the address"},
        {"artnet universe=1", "needs the address"},
        {"ola localhost universe=1", "needs no host"},
        {"ddp 1.2.3.4 pixels=0", "pixels takes a count"},
        {"ddp 1.2.3.4 pixels=5000", "pixels takes a count"},
        {"ddp 1.2.3.4 universe=2", "no universes"},
        {"ddp 1.2.3.4 mode=dimmers", "pixels only"},
        {"sacn universe=0", "from 1 to 63999"},
        {"sacn universe=64000", "from 1 to 63999"},
        {"artnet 1.2.3.4 universe=32768", "from 0 to 32767"},
        {"sacn start=496", "at most 495"},
        {"sacn mode=rgb start=460", "at most 459"},
        {"sacn mode=blink", "pixels, dimmers or rgb"},
        {"sacn delay=2001", "0 to 2000"},
        {"sacn delay=-5", "0 to 2000"},
        {"sacn enabled=2", "0 or 1"},
        {"sacn colour=red", "no setting"},
        {"sacn 1.2.3.4 5.6.7.8", "not understood"},
        {"ddp 1.2.3.4: pixels=10", "port number"},
        {"ddp 1.2.3.4:70000", "1 to 65535"},
        {"ddp [::1 pixels=10", "brackets"},
        {"ddp bad/host", "no host name"},
        {"sacn mode=dimmers pixels=10", "goes with mode=pixels"},
        {"sacn mirror", "goes with mode=pixels"},
        {"sacn universe=63999 mode=pixels pixels=171", "past the last one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        OutputSpec s;
        std::string error;
        EXPECT_FALSE(parseOutputLine(c.line, &s, &error));
        // Each error must name its specific reason and also quote a working example line.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("a line that works: '"), std::string::npos) << error;
    }
}

// The page's on/off switch: only the enabled flag changes, the rest of the
// output stays; a line that does not parse is left alone.
TEST(OutputLine, SwitchingOnAndOffKeepsTheRest) {
    struct Case {
        const char* line;
        bool on;
        const char* expect;   // nullptr: refused
    };
    // Switching off appends enabled=0, switching on drops it, and an off line switched off again
    // is unchanged. Lines that do not parse are refused.
    const Case cases[] = {
        {"ddp 127.0.0.1:4049 pixels=144 mirror delay=120", false, "ddp 127.0.0.1:4049 pixels=144 mirror delay=120 enabled=0"},
        {"ddp 127.0.0.1:4049 pixels=144 enabled=0", true, "ddp 127.0.0.1:4049 pixels=144"},
        {"sacn universe=3 mode=rgb start=7 enabled=0", false, "sacn universe=3 mode=rgb start=7 enabled=0"},
        {"artnet 127.0.0.1 universe=0", true, "artnet 127.0.0.1 universe=0"},
        {"ola universe=1", false, "ola universe=1 enabled=0"},
        {"ddp", false, nullptr},
        {"laser 127.0.0.1", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string out = "untouched";
        // The return value is true exactly for the cases with an expected line.
        ASSERT_EQ(lineWithEnabled(c.line, c.on, &out), c.expect != nullptr);
        if (!c.expect) {
            // A refused line must not write to *out at all.
            EXPECT_EQ(out, "untouched");
            continue;
        }
        EXPECT_EQ(out, c.expect);
        OutputSpec before, after;
        ASSERT_TRUE(parseOutputLine(c.line, &before, nullptr));
        ASSERT_TRUE(parseOutputLine(out, &after, nullptr));
        // Apart from enabled, the switched line must parse to the same spec.
        before.enabled = c.on;
        EXPECT_EQ(after, before);
    }
}

// runOfPixel splits the pixels over 18 runs, the first runs taking one extra each for the
// remainder. For 20 pixels, 20 = 18×1 + 2, so runs 0 and 1 get 2. For 300, 300 = 18×16 + 12, so
// runs 0–11 get 17.
TEST(LevelsMap, RunsCutEvenlyWithTheRemainderFirst) {
    struct Case {
        int pixels;
        bool mirror;
        std::vector<int> runLengths;   // pixels per run 0..17
    };
    std::vector<Case> cases{
        {18, false, std::vector<int>(18, 1)},
        {36, false, std::vector<int>(18, 2)},
        {20, false, {2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {5, false, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {144, false, std::vector<int>(18, 8)},
        // mirrored: each half cut into 18 runs
        {36, true, std::vector<int>(18, 2)},
        {41, true, {4, 4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {1, true, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {300, false, {17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 16, 16, 16, 16, 16, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels) + (c.mirror ? " mirrored" : ""));
        std::vector<int> lengths(18, 0);
        int last = -1;
        // Order is only checked unmirrored; a mirrored strip runs 17 down to 0 and back up.
        for (int p = 0; p < c.pixels; ++p) {
            const int k = runOfPixel(p, c.pixels, c.mirror);
            ASSERT_GE(k, 0);
            ASSERT_LT(k, 18);
            ++lengths[static_cast<size_t>(k)];
            if (!c.mirror) {
                EXPECT_GE(k, last) << "runs go in order along the strip";
                last = k;
            }
        }
        EXPECT_EQ(lengths, c.runLengths);
        // The strip's colours follow the same runs.
        Levels levels{};
        for (int k = 0; k < 18; ++k) levels[static_cast<size_t>(k)] = static_cast<uint8_t>(14 * k + 10);
        // The 0xEE fill makes a pixel that pixelColours leaves unwritten show up as a mismatch.
        std::vector<uint8_t> rgb(3 * static_cast<size_t>(c.pixels), 0xEE);
        pixelColours(levels, c.pixels, c.mirror, rgb.data());
        for (int p = 0; p < c.pixels; ++p) {
            const int k = runOfPixel(p, c.pixels, c.mirror);
            const uint8_t* px = rgb.data() + 3 * p;
            // Each pixel's colour must be its run's channel colour scaled by that run's level.
            EXPECT_EQ(px[0], scaled(channelRed[k], levels[static_cast<size_t>(k)])) << p;
            EXPECT_EQ(px[1], scaled(channelGreen[k], levels[static_cast<size_t>(k)])) << p;
            EXPECT_EQ(px[2], scaled(channelBlue[k], levels[static_cast<size_t>(k)])) << p;
        }
    }
    // Mirrored: the two middle pixels are run 1, the two ends run 18.
    EXPECT_EQ(runOfPixel(17, 36, true), 0);
    // With 36 mirrored pixels, 17 and 18 are the two middle ones.
    EXPECT_EQ(runOfPixel(18, 36, true), 0);
    EXPECT_EQ(runOfPixel(0, 36, true), 17);
    EXPECT_EQ(runOfPixel(35, 36, true), 17);
    // ... and symmetric about the middle.
    for (int p = 0; p < 36; ++p) EXPECT_EQ(runOfPixel(p, 36, true), runOfPixel(35 - p, 36, true)) << p;
}

TEST(LevelsMap, DimmersRgbAndPixelsOverUniverses) {
    Levels lv{};
    lv[0] = 254;   // channel 1, red
    lv[1] = 127;   // channel 2, orange (255, 102, 51)
    lv[5] = 1;     // channel 6, magenta
    lv[17] = 254;  // channel 18, magenta
    uint8_t slots[512];

    OutputSpec dim;
    ASSERT_TRUE(parseOutputLine("sacn universe=1 start=10", &dim, nullptr));
    // start=10 puts 9 zero slots before the 18 dimmers, so 27 slots. Channel 1 sits at index 9 and
    // channel 6 at index 14.
    EXPECT_EQ(universeSlots(dim, lv, 0, slots), 27);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(slots[i], 0) << i;
    EXPECT_EQ(slots[9], 255);    // 254 -> 255
    EXPECT_EQ(slots[10], 128);   // 127 x 255 / 254 = 127.5 -> 128
    EXPECT_EQ(slots[14], 1);     // 1 -> 1.004 -> 1
    EXPECT_EQ(slots[26], 255);
    EXPECT_EQ(slots[27], 0);
    // Index 1 gets nothing, since dimmers fill only one universe.
    EXPECT_EQ(universeSlots(dim, lv, 1, slots), 0) << "dimmers fill one universe";

    OutputSpec rgb;
    ASSERT_TRUE(parseOutputLine("artnet 1.2.3.4 mode=rgb start=1", &rgb, nullptr));
    // RGB mode gives 18 channels × 3 = 54 slots.
    EXPECT_EQ(universeSlots(rgb, lv, 0, slots), 54);
    const std::vector<int> head(slots, slots + 9);
    // Orange (255, 102, 51) at 127/254, rounded: 127.5→128, 51→51, 25.5→26.
    EXPECT_EQ(head, (std::vector<int>{255, 0, 0, 128, 51, 26, 0, 0, 0}));
    // Channel 18 at full level 254 gives full magenta (255, 0, 255).
    EXPECT_EQ(std::vector<int>(slots + 51, slots + 54), (std::vector<int>{255, 0, 255}));

    OutputSpec px;
    ASSERT_TRUE(parseOutputLine("sacn universe=5 mode=pixels pixels=360", &px, nullptr));
    // At 170 pixels a universe, 360 pixels need 3 universes.
    EXPECT_EQ(universeCount(px), 3);
    // 360 pixels: 20 a run. Universe 5 holds pixels 0..169, 6 holds 170..339, 7 holds 340..359.
    EXPECT_EQ(universeSlots(px, lv, 0, slots), 510);
    EXPECT_EQ(std::vector<int>(slots, slots + 3), (std::vector<int>{255, 0, 0}));       // pixel 0, run 1
    EXPECT_EQ(std::vector<int>(slots + 60, slots + 63), (std::vector<int>{128, 51, 26}));  // pixel 20, run 2
    EXPECT_EQ(universeSlots(px, lv, 1, slots), 510);
    // Pixel 170 is in run 9 (170/20 = 8.5, index 8), whose level is 0, so it is black.
    EXPECT_EQ(std::vector<int>(slots, slots + 3), (std::vector<int>{0, 0, 0}));         // pixel 170, run 9
    // The third universe holds pixels 340 to 359: 20 × 3 = 60 slots.
    EXPECT_EQ(universeSlots(px, lv, 2, slots), 60);
    EXPECT_EQ(std::vector<int>(slots, slots + 3), (std::vector<int>{255, 0, 255}));     // pixel 340, run 18
    EXPECT_EQ(std::vector<int>(slots + 57, slots + 60), (std::vector<int>{255, 0, 255}));  // pixel 359
    // Any index past the last universe yields no slots.
    EXPECT_EQ(universeSlots(px, lv, 3, slots), 0);

    // Levels as the serial frame sends them: clamped to 0..254.
    int32_t raw[19] = {300, -4, 254, 0};
    // Out-of-range values are clamped: 300 becomes 254 and -4 becomes 0, while 254 stays 254.
    const Levels c = clampLevels(raw);
    EXPECT_EQ(c[0], 254);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 254);
}

}  // namespace
}  // namespace lv::net
