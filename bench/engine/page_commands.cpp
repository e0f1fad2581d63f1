// What one page command for an effect or a language costs the main thread,
// with a 4 MB effect file (274 effects) and the shipped language files:
//   bench_page_commands [ROUNDS]
// Prints the median and the longest time of each kind of command (the
// command alone, and a batch of 64 as the page's queue hands them over).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_folder.h"
#include "app/language.h"
#include "app/state.h"
#include "effects/effect_file.h"
#include "effects/effect_state.h"
#include "web/web_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
using lv::web::Command;
using lv::web::CommandKind;

// Builds 274 effects named "Effect 000" to "Effect 273", each with English and Russian names and a
// speed line, then 201 rows of 18 three-digit values. Each row is 18*3 digits, 17 spaces and a
// newline, so 72 bytes. 274 * 201 * 72 is about 3.97 MB, which with the headers is the 4 MB file.
std::string bigEffectFile() {
    std::string text;
    char line[96];
    for (int e = 0; e < 274; ++e) {
        std::snprintf(line, sizeof line, "English\nEffect %03d\nРусский\nЭффект %03d\nspeed=16\n", e, e);
        text += line;
        for (int l = 0; l < 201; ++l) {
            for (int k = 0; k < 18; ++k) {
                std::snprintf(line, sizeof line, "%s%03d", k ? " " : "", (e + l + k) % 255);
                text += line;
            }
            text += "\n";
        }
    }
    return text;
}

// Takes the timings by value and sorts them. With an even count the median is the upper middle
// one: for 200 runs it is us[100]. It needs at least one run, and every caller gives it at least
// one.
void report(const char* what, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    std::printf("%-34s median %9.1f us   longest %9.1f us   (%zu runs)\n", what, us[us.size() / 2], us.back(), us.size());
}

// Wall time of one call of f in microseconds, on the steady clock so clock adjustments do not
// count.
template <typename F>
double timed(F f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or zero argument makes atoi give 0, which is raised to 1. Without an argument
    // there are 200 rounds.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lv-bench-page-commands";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "effect.sdu").string();
    // The temporary stream is flushed and closed at the end of this statement, before anything
    // below reads the file.
    std::ofstream(path, std::ios::binary) << bigEffectFile();
    lv::setAppFolder(LV_SOURCE_DIR);   // the shipped Files/Language
    // The effect file is named before buildEffectList, and one effect is loaded, so the timed
    // commands start from a loaded effect.
    lv::effectFileName.set(path);
    lv::languageName.set("English");
    lv::loadLanguageTexts("English.lng");
    lv::buildEffectList();
    lv::loadEffect("Effect 001", true);

    std::vector<double> effect, language, effectBatch, languageBatch;
    for (int r = 0; r < rounds; ++r) {
        // 13 and 270 share no factor, so 270 rounds visit each index 0..269 once, and neighbours
        // always differ (0, 13, 26, ... 273 % 270 = 3). Indices 270..273 are never asked for.
        effect.push_back(timed([&] { lv::web::applyCommand(Command{CommandKind::effect, (r * 13) % 270}); }));
        language.push_back(timed([&] {
            // Round 0 asks for English, which is already set. From round 1 on, each command
            // switches the language.
            lv::web::applyCommand(Command{CommandKind::language, 0, 0, r % 2 ? "Русский" : "English"});
        }));
    }
    // One batch per ten rounds, at least one: 200 rounds give 20 batches.
    for (int r = 0; r < std::max(1, rounds / 10); ++r) {
        std::vector<Command> batch;
        for (int i = 0; i < 64; ++i) batch.push_back(Command{CommandKind::effect, (r + i * 13) % 270});
        // The batch is built outside the lambda, so only applyCommands is timed.
        effectBatch.push_back(timed([&] { lv::web::applyCommands(batch); }));
        batch.clear();
        for (int i = 0; i < 64; ++i) batch.push_back(Command{CommandKind::language, 0, 0, i % 2 ? "Русский" : "English"});
        languageBatch.push_back(timed([&] { lv::web::applyCommands(batch); }));
    }
    report("effect command", effect);
    report("language command", language);
    report("batch of 64 effect commands", effectBatch);
    report("batch of 64 language commands", languageBatch);
    // The lambda is called in place and hands its timings of controlsJson straight to report.
    report("status for the page (controls)", [&] {
        std::vector<double> us;
        for (int r = 0; r < rounds; ++r) us.push_back(timed([] { (void)lv::web::controlsJson(); }));
        return us;
    }());
    // Read once, after all the timing above.
    std::printf("effect file reads: %llu\n", static_cast<unsigned long long>(lv::effectFileOpens.load()));
    std::filesystem::remove_all(dir);
    return 0;
}
