// The network outputs' state sentences come from the language file in use:
// the words, the "again" after trouble and the details with their reasons.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/extra_texts.h"
#include "app/hooks.h"
#include "app/language.h"
#include "network/status.h"

namespace lv::net {
namespace {

// The hook takes a plain function, so the sentences are kept in this global, and record ignores
// the number that comes with each one.
std::vector<std::string> said;
void record(const std::string& text, int) { said.push_back(text); }

struct Case {
    const char* file;
    std::vector<std::string> sentences;   // trouble, back, off, a name not found
};

// GoogleTest uses this to show a case by its file name in failure messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.file; }

class StateWords : public testing::TestWithParam<Case> {};

TEST_P(StateWords, FollowTheLanguageFile) {
    applyLanguageTexts(readLanguageFile(std::string(LV_SOURCE_DIR) + "/Files/Language/" + GetParam().file));
    said.clear();
    hooks.outputStateChanged = record;
    // Only two of the eight lines are set; the rest stay empty.
    const std::string lines[8] = {"artnet 127.0.0.1 universe 0", "ddp lights.invalid"};
    configureStatus(lines);
    const std::string name = "artnet 127.0.0.1:6454 universe 0";
    // Trouble comes first, with its detail filled in from the loaded language, so that the
    // following call back to sending is worded with 'again' in the expected sentences.
    setOutputState(1, lines[0], name, OutputState::unreachable, true, {},
                   fillIn(extraTextNow(ExtraText::netStillTrying), "Connection refused"));
    setOutputState(1, lines[0], name, OutputState::sending, false);
    setOutputState(1, lines[0], name, OutputState::off, false);
    // Output 2's name lookup fails; the name passed on its own is the one quoted in the sentence,
    // 'lights.invalid' here.
    setOutputState(2, lines[1], "ddp lights.invalid", OutputState::cannotResolve, true, "lights.invalid",
                   fillIn(extraTextNow(ExtraText::netCheckName), "Name or service not known"));
    // The hook and the texts are reset before comparing, so the next case and other tests start
    // with no recorder and the empty texts.
    hooks.outputStateChanged = nullptr;
    applyLanguageTexts(LanguageFile{});
    EXPECT_EQ(said, GetParam().sentences);
}

// The names are chosen by index because GoogleTest accepts only letters, digits and underscores in
// parameter names, and the file names do not keep to that.
INSTANTIATE_TEST_SUITE_P(
    Shipped, StateWords,
    testing::Values(
        Case{"English.lng",
             {"Output1 (artnet 127.0.0.1:6454 universe 0): unreachable: Connection refused; still trying",
              "Output1 (artnet 127.0.0.1:6454 universe 0): sending again",
              "Output1 (artnet 127.0.0.1:6454 universe 0): off",
              "Output2 (ddp lights.invalid): cannot resolve 'lights.invalid': Name or service not known; check the "
              "name, or give the address; trying again every 2 s"}},
        Case{"Русский.lng",
             {"Output1 (artnet 127.0.0.1:6454 universe 0): недоступен: Connection refused; попытки продолжаются",
              "Output1 (artnet 127.0.0.1:6454 universe 0): снова отправка",
              "Output1 (artnet 127.0.0.1:6454 universe 0): выключен",
              "Output2 (ddp lights.invalid): не найдено имя «lights.invalid»: Name or service not known; проверьте "
              "имя или укажите адрес; новая попытка каждые 2 с"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.index == 0 ? "English" : "Russian"; });

}  // namespace
}  // namespace lv::net
