// Language files as read: encodings, line ends, comments, groups, case,
// blanks, a second "=", empty values; the language list and the language
// of a first start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app_folder.h"
#include "app/language.h"
#include "app/state.h"
#include "app/ui_texts.h"

namespace lv {
namespace {

namespace fs = std::filesystem;

class Language : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        useBuiltInUiTexts();
        dir = fs::temp_directory_path() / ("lv-language-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Files/Language");
        setAppFolder(dir.string());
    }
    void TearDown() override {
        setAppFolder("");
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / "Files/Language" / name, std::ios::binary) << bytes;
    }
    fs::path dir;
};

const std::string bom = "\xEF\xBB\xBF";

TEST_F(Language, Utf8WithTheMarkCrLfAndCapitalKeys) {
    write("Test.lng", bom + "; a comment\r\nMARK_17 = Всё выключить\r\n  MODEMARK_3=Цвет <\r\nmark_51=Нет устройства\r\n");
    loadLanguageTexts("Test.lng");
    EXPECT_EQ(uiTexts[0], "Всё выключить");
    EXPECT_EQ(uiTexts[63], "Цвет <");
    EXPECT_EQ(noDeviceText.get(), "Нет устройства");
    // Keys the file lacks keep their built-in texts.
    EXPECT_EQ(uiTexts[1], "Выход");
    EXPECT_EQ(channelWord.get(), "канал");
}

TEST_F(Language, WithoutTheMarkEveryByteIsOneLatin1Character) {
    write("Test.lng", "mark_18=\xD0\x92\n");   // UTF-8 of "В", read as two characters
    loadLanguageTexts("Test.lng");
    EXPECT_EQ(uiTexts[1], "\xC3\x90\xC2\x92");  // U+00D0 U+0092 in UTF-8
}

TEST_F(Language, LinesAsTheFormatReadsThem) {
    write("Test.lng", bom +
                          "mark_18 \t=  \t Quit = now \t\n"   // blanks dropped, second "=" kept
                          "mark_19=\n"                         // empty value: empty text
                          "mark_20=first\r"                    // CR alone ends a line
                          "mark_20=second\n"                   // the first match wins
                          "; mark_21=commented\n"
                          "\t mark_40 = channel\n"
                          "[Group]\n"
                          "mark_22=below the group\n");
    loadLanguageTexts("Test.lng");
    EXPECT_EQ(uiTexts[1], "Quit = now");
    EXPECT_EQ(uiTexts[2], "");
    EXPECT_EQ(uiTexts[3], "first");
    EXPECT_EQ(uiTexts[4], "Индикация уровня заряда батареи");
    EXPECT_EQ(channelWord.get(), "channel");
    EXPECT_EQ(uiTexts[5], "Скорость эффектов");   // below "[" nothing is found
}

TEST_F(Language, AMissingOrUnreadableFileGivesEveryBuiltInText) {
    write("Test.lng", bom + "mark_18=Quit\nmark_51=None\n");
    loadLanguageTexts("Test.lng");
    ASSERT_EQ(uiTexts[1], "Quit");
    loadLanguageTexts("Missing.lng");
    EXPECT_EQ(uiTexts[1], "Выход");
    EXPECT_EQ(noDeviceText.get(), "Устройство не обнаружено");
    fs::create_directories(dir / "Files/Language/Folder.lng");
    loadLanguageTexts("Folder.lng");
    EXPECT_EQ(uiTexts[1], "Выход");
    // Slots without a key stay empty.
    EXPECT_EQ(uiTexts[29], "");
    EXPECT_EQ(uiTexts[90], "");
}

// Every language change and page status asks for the file: it is read
// once and again only when it changed; a file that went away or is no file
// any more gives the built-in texts, as one never read would.
TEST_F(Language, AFileIsReadAgainOnlyWhenItChanged) {
    const std::string path = (dir / "Files/Language/Test.lng").string();
    write("Test.lng", bom + "mark_18=Quit\n");
    const uint64_t reads = languageFileReads();
    const auto first = cachedLanguageFile(path);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(cachedLanguageFile(path), first);
        loadLanguageTexts("Test.lng");
    }
    EXPECT_EQ(languageFileReads(), reads + 1);
    EXPECT_EQ(uiTexts[1], "Quit");

    write("Test.lng", bom + "mark_18=Exit now\n");   // another size
    loadLanguageTexts("Test.lng");
    EXPECT_EQ(uiTexts[1], "Exit now");
    EXPECT_EQ(languageFileReads(), reads + 2);
    // Another file of the same size put in its place (as editors save).
    std::ofstream(dir / "new.lng", std::ios::binary) << bom + "mark_18=Exit n0w\n";
    fs::rename(dir / "new.lng", path);
    loadLanguageTexts("Test.lng");
    EXPECT_EQ(uiTexts[1], "Exit n0w");
    EXPECT_EQ(languageFileReads(), reads + 3);

    fs::remove(path);
    loadLanguageTexts("Test.lng");
    EXPECT_EQ(uiTexts[1], "Выход");
    EXPECT_FALSE(cachedLanguageFile(path)->read);
    fs::create_directories(path);
    loadLanguageTexts("Test.lng");
    EXPECT_EQ(uiTexts[1], "Выход");
    fs::remove(path);
    write("Test.lng", bom + "mark_18=Back\n");
    loadLanguageTexts("Test.lng");
    EXPECT_EQ(uiTexts[1], "Back");
}

TEST_F(Language, TheListIsTheLngFilesSortedLessTheirExtension) {
    write("English.lng", "");
    write("Українська.lng", "");
    write("Readme.txt", "");
    write(".lng", "");
    bool listed = false;
    EXPECT_EQ(listLanguages(languageFolder(), &listed), (std::vector<std::string>{"English", "Українська"}));
    EXPECT_TRUE(listed);
    EXPECT_TRUE(listLanguages((dir / "none").string(), &listed).empty());
    EXPECT_FALSE(listed);
}

TEST(FirstStartLanguage, FollowsTheLocaleWhenItsFileShips) {
    const std::vector<std::string> shipped = {"English", "Беларуская", "Українська"};
    const std::pair<const char*, const char*> cases[] = {
        {"uk_UA.UTF-8", "Українська"}, {"be_BY.UTF-8", "Беларуская"}, {"ru_RU.UTF-8", "Русский"},
        {"en_GB.UTF-8", "English"},    {"de_DE", "English"},           {"C", "English"},
        {"POSIX", "English"},          {"", "English"},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(firstStartLanguage(locale, shipped), language) << locale;
    EXPECT_EQ(firstStartLanguage("uk_UA", {"English"}), "Русский");
    EXPECT_EQ(firstStartLanguage("C", {}), "Русский");
}

TEST_F(Language, OnlyAFirstStartTakesTheLocale) {
    write("English.lng", "");
    write("Українська.lng", "");
    const std::string settings = (dir / "settings.ini").string();
    setenv("LC_ALL", "uk_UA.UTF-8", 1);
    languageName.set("Русский");
    chooseFirstStartLanguage(settings);
    EXPECT_EQ(languageName.get(), "Українська");

    std::ofstream(settings) << "Language = Русский\n";
    languageName.set("Русский");
    chooseFirstStartLanguage(settings);
    EXPECT_EQ(languageName.get(), "Русский");
    unsetenv("LC_ALL");
}

}  // namespace
}  // namespace lv
