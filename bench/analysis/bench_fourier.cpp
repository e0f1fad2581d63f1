// Times our 1024-point forward transform (with its 1/N scaling) against
// FFTW's single-precision 1024-point complex in-place transform (plan made
// with FFTW_MEASURE, no scaling). Both restore the same input block before
// every transform, so neither runs into denormals.
//
// On a shared machine other programs slow some repetitions down, so unless
// told otherwise it runs 20 short repetitions of each, interleaved at
// random, and compares the fastest CPU time of each (the repetitions least
// disturbed). It starts with the CPU model and the build of our transform
// that runs on it, and ends with the line "ours/fftw = x.xx".
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "analysis/fourier.h"

namespace {

constexpr int n = 1024;

lv::BinArray testBlock() {
    lv::BinArray x{};
    for (int t = 0; t < n; ++t)
        x[t + 1].re = float(std::lround(12000.0 * std::sin(0.37 * t) + 5000.0 * std::cos(0.011 * t * t)));
    return x;
}

void oursForward(benchmark::State& state) {
    lv::prepareFourier(10);
    const lv::BinArray input = testBlock();
    lv::BinArray x;
    for (auto _ : state) {
        x = input;
        lv::fourierTransform(x.data(), 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
}

// The build for the baseline instruction set (SSE2 on x86-64), for
// reference: fourierTransform picks AVX2 where the CPU has it.
void oursBaselineForward(benchmark::State& state) {
    lv::prepareFourier(10);
    const lv::BinArray input = testBlock();
    lv::BinArray x;
    for (auto _ : state) {
        x = input;
        lv::fourierTransformBaseline(x.data(), 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
}

void fftwForward(benchmark::State& state) {
    auto* buf = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
    fftwf_plan plan = fftwf_plan_dft_1d(n, buf, buf, FFTW_FORWARD, FFTW_MEASURE);
    const lv::BinArray block = testBlock();
    auto* input = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
    for (int t = 0; t < n; ++t) {
        input[t][0] = block[t + 1].re;
        input[t][1] = block[t + 1].im;
    }
    for (auto _ : state) {
        std::memcpy(buf, input, sizeof(fftwf_complex) * n);
        fftwf_execute(plan);
        benchmark::DoNotOptimize(buf);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(input);
    fftwf_free(buf);
}

double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(oursForward)->ComputeStatistics("min", fastest);
BENCHMARK(oursBaselineForward)->ComputeStatistics("min", fastest);
BENCHMARK(fftwForward)->ComputeStatistics("min", fastest);

// Console output as usual, plus the time per iteration of each benchmark:
// of its fastest repetition, or of its only run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours on a terminal only, not into a file or a pipe.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, double> ns;    // real time per iteration
    std::map<std::string, double> cpu;   // CPU time per iteration
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            const bool fastest = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
            if (single || fastest) {
                ns[r.run_name.function_name] = r.GetAdjustedRealTime();
                cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        }
    }
};

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults for a shared machine; any --benchmark_* option given wins.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=20", interleave = "--benchmark_enable_random_interleaving=true",
                minTime = "--benchmark_min_time=0.05", aggregates = "--benchmark_report_aggregates_only=true";
    auto given = [&](const char* name) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], name, std::strlen(name)) == 0) return true;
        return false;
    };
    if (!given("--benchmark_repetitions")) {
        args.insert(args.begin() + 1, repetitions.data());
        if (!given("--benchmark_enable_random_interleaving")) args.insert(args.begin() + 1, interleave.data());
        if (!given("--benchmark_min_time")) args.insert(args.begin() + 1, minTime.data());
        if (!given("--benchmark_report_aggregates_only")) args.insert(args.begin() + 1, aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    lv::prepareFourier(10);
    std::printf("CPU: %s\ntransform build: %s\n", cpuModel().c_str(), lv::fourierBuild());
    std::fflush(stdout);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double fftw = reporter.cpu["fftwForward"];
    if (reporter.cpu.count("oursForward") && fftw > 0) {
        std::printf("ours/fftw = %.2f (CPU time of the fastest repetitions: ours %.0f ns, FFTW %.0f ns; "
                    "real time %.2f; FFTW_MEASURE plan)\n",
                    reporter.cpu["oursForward"] / fftw, reporter.cpu["oursForward"], fftw,
                    reporter.ns["oursForward"] / reporter.ns["fftwForward"]);
        if (reporter.cpu.count("oursBaselineForward"))
            std::printf("baseline build/fftw = %.2f\n", reporter.cpu["oursBaselineForward"] / fftw);
    }
    return 0;
}
