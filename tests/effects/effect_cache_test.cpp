// The effect file in memory: its lines and rules give what a pass over the
// file gives, it is read again only when the file changed, and a file that
// went away or is no effect file is an error however long it was held.
#include <gtest/gtest.h>

#include <random>

#include "effect_fixture.h"
#include "effects/effect_cache.h"
#include "effects/effect_file.h"
#include "effects/effect_text.h"

namespace {

using Lines = std::vector<std::string>;

// The rules as one pass over the lines, the way the file was read before it
// was kept in memory.
Lines namesByPass(const Lines& lines, const std::string& language) {
    auto scan = [&](auto isLanguageLine) {
        Lines names;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!isLanguageLine(lines[i])) continue;
            if (i + 1 >= lines.size()) break;
            names.push_back(lines[++i]);
        }
        return names;
    };
    const std::string_view prefix = lv::utf8Left(language, 5);
    Lines names = scan([&](const std::string& l) { return lv::utf8Left(l, 5) == prefix; });
    if (names.empty()) names = scan([](const std::string& l) { return l == "English"; });
    return names;
}

Lines bodyByPass(const Lines& lines, const std::string& name) {
    Lines body;
    bool inEffect = false;
    bool started = false;
    for (const std::string& line : lines) {
        if (!name.empty() && line == name) inEffect = true, started = false;
        if (!inEffect) continue;
        if (lv::keywordOf(line) >= 0) body.push_back(line), started = true;
        else if (started) inEffect = false;
    }
    return body;
}

Lines linesByReader(const std::string& path) {
    Lines lines;
    lv::EffectFileReader reader;
    if (!reader.open(path)) return lines;
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    return lines;
}

class EffectCache : public lvtest::EffectTest {};

TEST_F(EffectCache, LinesAreSplitAsTheReaderSplitsThem) {
    const std::string longLine(lv::maxLineBytes + 10, 'x');
    const std::string cases[] = {
        "", "\n", "a", "a\n", "a\n\n", "a\r", "a\r\r\n", "\r\n\r\n", std::string("a\0b\0", 4), "a\r\nb\rc\nd",
        "\xEF\xBB\xBF" "English\r\nName", longLine + "\nshort", std::string(8191, 'y') + "\r\n" + "z",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 20)));
        writeFile(bytes);
        Lines split;
        for (std::string_view l : lv::effectFileLines(bytes)) split.emplace_back(l);
        EXPECT_EQ(split, linesByReader(path_));
    }
}

// Files made of the pieces the rules react to, in random order: the names
// and bodies from memory match a pass over the file for every name and
// language asked.
TEST_F(EffectCache, NamesAndBodiesMatchAPassOverTheFile) {
    const Lines pieces = {"English", "Русский", "Русская", "Eng", "A", "B", "Русск", "speed=3", "color=2",
                          "000 001", "254 254", "end of circle", "", "0", "x", "Random order"};
    const Lines asked = {"A", "B", "Eng", "English", "0", "speed=3", "", "x", "Русский", "none"};
    const Lines languages = {"English", "Русский", "Eng", "Ру", "Deutsch", "A", "0"};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        Lines lines(random() % 40);
        for (std::string& l : lines) l = pieces[random() % pieces.size()];
        std::string bytes;
        for (const std::string& l : lines) bytes += l + "\n";
        const auto content = lv::effectFileContentOf(bytes, {});
        for (const std::string& language : languages)
            ASSERT_EQ(lv::effectNamesIn(*content, language), namesByPass(lines, language)) << round << " " << language;
        for (const std::string& name : asked)
            ASSERT_EQ(lv::effectBodyIn(*content, name), bodyByPass(lines, name)) << round << " " << name;
    }
}

TEST_F(EffectCache, ReadAgainOnlyWhenTheFileChanged) {
    writeLines({"English", "One", lvtest::levelLine(1), "English", "Two", lvtest::levelLine(2)});
    const uint64_t opens = lv::effectFileOpens.load();
    const auto first = lv::effectFileContent(path_);
    ASSERT_TRUE(first);
    EXPECT_EQ(lv::effectFileOpens.load(), opens + 1);

    // Unchanged: the same content, no read, however often it is asked for.
    std::vector<std::string> names;
    std::vector<std::string> body;
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(lv::effectFileContent(path_), first);
        ASSERT_TRUE(lv::readEffectNames(path_, "English", names));
        ASSERT_TRUE(lv::loadEffect(i % 2 ? "One" : "Two", true));
    }
    EXPECT_EQ(lv::effectFileOpens.load(), opens + 1);
    EXPECT_EQ(names, (Lines{"One", "Two"}));

    // Changed in place (another size), and replaced by another file of the
    // same size (as editors save): read again.
    writeLines({"English", "One", lvtest::levelLine(3), "English", "Two", lvtest::levelLine(4), "English", "Three"});
    ASSERT_TRUE(lv::readEffectBody(path_, "Two", body));
    EXPECT_EQ(body, (Lines{lvtest::levelLine(4)}));
    EXPECT_EQ(lv::effectFileOpens.load(), opens + 2);
    const std::string other = path_ + ".new";
    {
        std::ofstream f(other, std::ios::binary);
        f << "English\nOne\n" << lvtest::levelLine(5) << "\nEnglish\nTwo\n" << lvtest::levelLine(6) << "\nEnglish\nThree\n";
    }
    std::filesystem::rename(other, path_);
    ASSERT_TRUE(lv::readEffectBody(path_, "Two", body));
    EXPECT_EQ(body, (Lines{lvtest::levelLine(6)}));
    EXPECT_EQ(lv::effectFileOpens.load(), opens + 3);
    ASSERT_TRUE(lv::readEffectBody(path_, "One", body));
    EXPECT_EQ(lv::effectFileOpens.load(), opens + 3);
}

// A file that went away or is no effect file any more: the loader reports
// it and plays nothing, the list is empty with effectItemEnd kept, exactly
// as when the file was never read; put back, it is read again.
TEST_F(EffectCache, AFileGoneOrBrokenIsAnErrorEvenWhenItWasHeld) {
    const Lines good = {"English", "One", lvtest::levelLine(1), "English", "Two", lvtest::levelLine(2),
                        "English", "Three", lvtest::levelLine(3)};
    for (const auto kind : lvtest::allUnreadable) {
        SCOPED_TRACE(lvtest::nameOf(kind));
        SetUp();
        writeLines(good);
        lv::languageName.set("English");
        lv::buildEffectList();
        ASSERT_EQ(lv::effectItemEnd.load(), lv::firstEffectItem + 3);
        ASSERT_TRUE(lv::loadEffect("Two", true));

        std::filesystem::remove(path_);
        lvtest::makeUnreadable(kind, path_);
        bool loaded = true;
        ASSERT_TRUE(lvtest::finishes([&loaded] { loaded = lv::loadEffect("One", true); },
                                     [this] { lvtest::releaseFifo(path_); }));
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(bodyLines().empty());
        EXPECT_EQ(lv::loadedEffectName.get(), "Two");
        EXPECT_EQ(errors().size(), 1u);
        std::vector<std::string> names = {"old"};
        EXPECT_FALSE(lv::readEffectNames(path_, "English", names));
        EXPECT_TRUE(names.empty());
        lv::buildEffectList();
        EXPECT_TRUE(lv::effectItemTexts().empty());
        EXPECT_EQ(lv::effectItemEnd.load(), lv::firstEffectItem + 3);

        std::filesystem::remove_all(path_);
        writeLines(good);
        EXPECT_TRUE(lv::loadEffect("Three", true));
        EXPECT_EQ(bodyLines(), (Lines{lvtest::levelLine(3)}));
        TearDown();
    }
}

}  // namespace
