// The shipped help: both pages and their compiled forms exist, the pages are
// UTF-8, self-contained, and list every key and every remote code.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lv {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::string helpFolder = std::string(LV_SOURCE_DIR) + "/Files/Help/";

struct Page {
    const char* name;
    const char* spaceKey;
    const char* brightnessKnob;   // the knob's caption and the mixer button's
    const char* mixerButton;
};

const Page pages[] = {{"Help_En", "Space", "<b>Brightness</b>", "<b>Mixer</b>"},
                      {"Help_Ру", "Пробел", "<b>Яркость</b>", "<b>Микшер</b>"}};

// Every key of the keyboard table, as the pages write it.
std::vector<std::string> keys(const Page& page) {
    std::vector<std::string> k = {"→", "←", "↑", "↓", page.spaceKey, "F10", "Home", "Page Up", "Page Down", "End"};
    for (const char* letter : {"P", "E", "M", "/", "A", "0", "W", "Q", "T", "R", "U", "Y", "O", "I", "]", "[",
                               "D", "S", "G", "F", "J", "H", "L", "K", "X", "Z", "V", "C", "N", "B", ".", ",",
                               "=", "-", "F8", "F7", "F1"})
        k.push_back(letter);
    return k;
}

TEST(ShippedHelp, PagesAreUtf8SelfContainedAndListEveryKeyAndRemoteCode) {
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string html = readAll(helpFolder + page.name + ".html");
        ASSERT_FALSE(html.empty());
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(QByteArray::fromStdString(html));
        EXPECT_FALSE(utf8.hasError());
        EXPECT_TRUE(text.contains("charset=utf-8"));
        for (const char* outside : {"http:", "https:", "<link", "src=", "@import", "url("})
            EXPECT_EQ(html.find(outside), std::string::npos) << outside;
        for (const std::string& key : keys(page))
            EXPECT_NE(html.find("<kbd>" + key + "</kbd>"), std::string::npos) << key;
        for (int code = 0; code <= 40; ++code) {
            if (code == 16) continue;
            EXPECT_NE(html.find("<td class=\"rc\">" + std::to_string(code) + "</td><td>"), std::string::npos)
                << "remote code " << code;
        }
    }
}

TEST(ShippedHelp, CompiledHelpHoldsThePage) {
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string chm = readAll(helpFolder + page.name + ".chm");
        ASSERT_GT(chm.size(), 4096u);
        EXPECT_EQ(chm.substr(0, 4), "ITSF");
        EXPECT_NE(chm.find("/index.html"), std::string::npos);
        EXPECT_NE(chm.find("/contents.hhc"), std::string::npos);
    }
}

}  // namespace
}  // namespace lv

namespace lv {
namespace {

// Getting started: a display that stays dark on a first start is the low
// default brightness before it is the wrong source, so the knob comes first.
TEST(ShippedHelp, GettingStartedNamesTheBrightnessKnobBeforeTheSource) {
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string html = readAll(helpFolder + page.name + ".html");
        const auto start = html.find("<h2 id=\"start\">");
        ASSERT_NE(start, std::string::npos);
        const std::string section = html.substr(start, html.find("<h2", start + 1) - start);
        const auto knob = section.find(page.brightnessKnob);
        const auto mixer = section.find(page.mixerButton);
        ASSERT_NE(knob, std::string::npos);
        ASSERT_NE(mixer, std::string::npos);
        EXPECT_LT(knob, mixer);
    }
}

}  // namespace
}  // namespace lv
