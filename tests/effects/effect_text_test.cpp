/*
 * Checks the effect file reader and the text helpers it uses. The reader tests write raw bytes to
 * the fixture's scratch file and read them back line by line, covering terminators, overlong
 * lines, rewinding and paths that are no regular file. The other tests check number parsing, UTF-8
 * character positions and keyword recognition directly.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "effect_fixture.h"
#include "effects/effect_text.h"

namespace {

using lvtest::EffectTest;

class EffectLines : public EffectTest {
protected:
    std::vector<std::string> readAll(const std::string& bytes) {
        writeFile(bytes);
        lv::EffectFileReader reader;
        EXPECT_TRUE(reader.open(path_));
        std::vector<std::string> lines;
        std::string line;
        while (reader.next(line)) lines.push_back(line);
        return lines;
    }
};

TEST_F(EffectLines, EveryTerminatorEndsALine) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // CR LF counts as one terminator but LF CR as two, giving an empty line; a NUL ends a line
    // too, and a final terminator adds no empty line.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {std::string("a\0b", 3), {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {"a\r", {"a"}},
        {"\xEF\xBB\xBF" "English\r\n", {"\xEF\xBB\xBF" "English"}},  // the mark stays
        {"Русский\r\nБег", {"Русский", "Бег"}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(c.bytes), c.lines) << c.bytes;
}

TEST_F(EffectLines, OverlongLineIsCutAndTheNextLineStillRead) {
    // The first line is cut to maxLineBytes and the rest of it up to the LF is dropped, so the
    // next line comes out whole.
    const auto lines = readAll(std::string(lv::maxLineBytes + 5000, 'x') + "\nspeed=3\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), lv::maxLineBytes);
    EXPECT_EQ(lines[1], "speed=3");
}

TEST_F(EffectLines, RewindStartsAgainAndMissingFileDoesNotOpen) {
    writeFile("one\ntwo");
    lv::EffectFileReader reader;
    ASSERT_TRUE(reader.open(path_));
    std::string line;
    while (reader.next(line)) {}
    reader.rewind();
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "one");
    // A failed open leaves no file behind, so next reports the end instead of reading on from the
    // old file.
    EXPECT_FALSE(reader.open((dir_ / "missing.sdu").string()));
    EXPECT_FALSE(reader.next(line));
}

TEST_F(EffectLines, OnlyRegularFilesOpenAndNoneBlocks) {
    for (const auto kind : lvtest::allUnreadable) {
        SCOPED_TRACE(lvtest::nameOf(kind));
        std::filesystem::remove_all(path_);
        lvtest::makeUnreadable(kind, path_);
        const std::string path = path_;
        // The flag is shared and atomic because the work may outlive the test if it is left
        // behind; -1 means open never returned.
        auto opened = std::make_shared<std::atomic<int>>(-1);
        const bool ended = lvtest::finishes(
            [path, opened] {
                lv::EffectFileReader reader;
                *opened = reader.open(path) ? 1 : 0;
                std::string line;
                while (reader.next(line)) {}
            },
            [path] { lvtest::releaseFifo(path); });
        EXPECT_TRUE(ended);
        EXPECT_EQ(opened->load(), 0);
    }

    // A link to a regular file is read like the file itself.
    std::filesystem::remove_all(path_);
    const auto target = dir_ / "real.sdu";
    { std::ofstream(target) << "English\nWave\n"; }
    std::filesystem::create_symlink(target, path_);
    lv::EffectFileReader reader;
    ASSERT_TRUE(reader.open(path_));
    std::string line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "English");
}

TEST(EffectText, ReadNumber) {
    struct Case {
        const char* text;
        int64_t value;
    };
    // Leading blanks, then a sign, then $ for hex or % for binary; digits stop at the first one
    // outside the base ("%102" gives 2, "1A" gives 1). No digit right after a sign or prefix gives
    // 0, and overflow saturates at the int64 maximum.
    const Case cases[] = {
        {"20", 20}, {"-5", -5}, {"+7", 7}, {" \t 12x", 12}, {"007", 7},
        {"$1F", 31}, {"$ff", 255}, {"-$10", -16}, {"%101", 5}, {"%102", 2},
        {"", 0}, {"abc", 0}, {"-", 0}, {"$", 0}, {"% 1", 0}, {"- 5", 0}, {"12 34", 12},
        {"1A", 1}, {"99999999999999999999999", std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(lv::readNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(EffectText, CharacterPositionsCountUtf8Characters) {
    EXPECT_EQ(lv::utf8Left("Русский", 5), "Русск");
    EXPECT_EQ(lv::utf8Left("Eng", 5), "Eng");
    EXPECT_EQ(lv::utf8Length("Українська"), 10u);
    EXPECT_EQ(lv::utf8Right("ab€", 2), "b€");
    EXPECT_EQ(lv::utf8Right("a", 2), "a");
    // Positions count characters from 0, so position 2 of "аб12" is "1", a length past the end is
    // cut, and a start past the end gives an empty string.
    EXPECT_EQ(lv::utf8Mid("abc", 5, 2), "");
    EXPECT_EQ(lv::utf8Mid("аб12", 2, 9), "12");
}

TEST(EffectText, KeywordsInTheirOrder) {
    EXPECT_EQ(lv::effectKeywords[0], "0");
    EXPECT_EQ(lv::effectKeywords[8], "end of circle");
    // Matching is at the line start and case-sensitive, so trailing text still matches but a
    // leading space or a capital does not.
    EXPECT_EQ(lv::keywordOf("254 000"), lv::kwLevel2);
    EXPECT_EQ(lv::keywordOf("speed=3"), lv::kwSpeed);
    EXPECT_EQ(lv::keywordOf("random color from 05 to 40"), lv::kwRandomColour);
    EXPECT_EQ(lv::keywordOf("color- from 05 to 08"), lv::kwColourDown);
    EXPECT_EQ(lv::keywordOf("end of circle, really"), lv::kwEndOfCircle);
    EXPECT_EQ(lv::keywordOf("Speed=3"), -1);
    EXPECT_EQ(lv::keywordOf(" 254"), -1);
    EXPECT_EQ(lv::keywordOf("3 000"), -1);
    EXPECT_EQ(lv::keywordOf(""), -1);
}

}  // namespace
