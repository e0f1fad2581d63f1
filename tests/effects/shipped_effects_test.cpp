// The effect file that ships beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "effect_fixture.h"
#include "effects/effect_file.h"
#include "effects/effect_text.h"
#include "effects/player.h"

namespace {

// Each test reads the real file from the source tree, so these tests check the shipped data
// itself.
class ShippedEffects : public lvtest::EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        lv::effectFileName.set(std::string(LV_SOURCE_DIR) + "/Files/effect.sdu");
    }
    // The list is rebuilt after the language is set, so effectItemTexts returns that language's
    // names.
    std::vector<std::string> namesIn(const std::string& language) {
        lv::languageName.set(language);
        lv::buildEffectList();
        return lv::effectItemTexts();
    }
};

// A level line: 18 three-digit fields 000..254, one blank between them.
bool wellFormedLevelLine(const std::string& line) {
    // 18 fields of 3 digits plus 17 blanks make 71 characters; field k starts at 4 × k.
    if (line.size() != 71) return false;
    for (int k = 0; k < 18; ++k) {
        const std::string field = line.substr(4 * k, 3);
        // Signs and blanks are rejected here, so stoi only ever sees three digits.
        if (field.find_first_not_of("0123456789") != std::string::npos) return false;
        if (std::stoi(field) > 254) return false;
        // There is no blank after the last field, which ends the line.
        if (k < 17 && line[4 * k + 3] != ' ') return false;
    }
    return true;
}

TEST_F(ShippedEffects, EveryLanguageListsTheSameEffects) {
    const auto english = namesIn("English");
    ASSERT_GE(english.size(), 18u);  // 210, at least 16 in the cycle, random order
    // The default effect is part of the automatic cycle (211 ..).
    EXPECT_NE(std::find(english.begin() + 1, english.end() - 1, "Running 1LED"), english.end() - 1);
    EXPECT_EQ(english.back(), "Random order");
    EXPECT_EQ(std::set<std::string>(english.begin(), english.end()).size(), english.size());
    // Names at the same position must differ from the English ones, yet load the same body, which
    // ties each index to one effect across languages.
    for (const char* language : {"Русский", "Українська", "Беларуская"}) {
        const auto names = namesIn(language);
        EXPECT_EQ(names.size(), english.size()) << language;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << language;
        for (std::size_t i = 0; i < names.size() && i < english.size(); ++i) {
            EXPECT_NE(names[i], english[i]) << language;
            lv::loadEffect(english[i], true);
            const auto body = bodyLines();
            lv::loadEffect(names[i], true);
            EXPECT_EQ(bodyLines(), body) << names[i];
        }
    }
    // A language the file lacks falls back to the English names.
    EXPECT_EQ(namesIn("Deutsch"), english);  // the English fallback
}

TEST_F(ShippedEffects, EveryEffectIsWellFormedAndPlaysAPass) {
    const auto names = namesIn("English");
    std::set<int> directives;
    lv::effectsActive = 1;
    lv::masterBrightness = 1.0f;
    // After its last line the effect restarts as itself, so loadedEffectName stays equal to name
    // through the pass.
    lv::effectRepeats = lv::endlessRepeats;   // restarts replay the same effect
    for (const auto& name : names) {
        lv::loadEffect(name, false);
        const auto body = bodyLines();
        int levelLines = 0;
        for (const auto& line : body) {
            // Keywords up to kwLevel2 count as level lines. All others are gathered over every
            // effect for the check at the end.
            const int kw = lv::keywordOf(line);
            if (kw <= lv::kwLevel2) {
                ++levelLines;
                EXPECT_TRUE(wellFormedLevelLine(line)) << name << ": " << line;
            } else {
                directives.insert(kw);
            }
        }
        // Only the last item, the random order entry, may have a single level line.
        EXPECT_GE(levelLines, name == names.back() ? 1 : 2) << name;

        // Cleared so that no leftover repeat count or request moves the player to another effect
        // mid-pass.
        lv::repeatsLeft = 0;
        lv::effectStepRequest = 0;
        // One step per body line plus one for the restart.
        for (std::size_t i = 0; i <= body.size(); ++i) {
            lv::levelsReady = 0;
            const int hold = lv::effectPlayerStep();
            EXPECT_GE(hold, 0);
            if (lv::levelsReady.load() == 1) {
                std::lock_guard<std::mutex> g(lv::levelsLock);
                for (int k = 0; k < lv::channelCount; ++k) {
                    EXPECT_GE(lv::pendingLevels[k], 0) << name;
                    EXPECT_LE(lv::pendingLevels[k], 254) << name;
                }
            }
            EXPECT_LE(lv::effectColour.load(), 63) << name;
            EXPECT_EQ(lv::loadedEffectName.get(), name);
        }
    }
    // Every directive keyword from kwSpeed to kwEndOfCircle must occur somewhere in the shipped
    // file.
    for (int kw = lv::kwSpeed; kw <= lv::kwEndOfCircle; ++kw) EXPECT_TRUE(directives.count(kw)) << kw;
    EXPECT_TRUE(errors().empty());
}

}  // namespace
