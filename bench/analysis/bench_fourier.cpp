// Times our 1024-point forward transform (with its 1/N scaling) against
// FFTW's single-precision 1024-point complex in-place transform (plan made
// with FFTW_MEASURE, no scaling). Both restore the same input block before
// every transform, so neither runs into denormals. Ends with the line
// "ours/fftw = x.xx" (real time, then the CPU-time ratio, which is the
// steadier one on a busy machine).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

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

BENCHMARK(oursForward);
BENCHMARK(oursBaselineForward);
BENCHMARK(fftwForward);

// Console output as usual, plus the time per iteration of each run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;    // real time per iteration
    std::map<std::string, double> cpu;   // CPU time per iteration
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                ns[r.benchmark_name()] = r.GetAdjustedRealTime();
                cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
            }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ours = reporter.ns.find("oursForward");
    const auto fftw = reporter.ns.find("fftwForward");
    if (ours != reporter.ns.end() && fftw != reporter.ns.end() && fftw->second > 0 &&
        reporter.cpu["fftwForward"] > 0) {
        std::printf("ours/fftw = %.2f (real time; CPU time %.2f; FFTW_MEASURE plan)\n",
                    ours->second / fftw->second, reporter.cpu["oursForward"] / reporter.cpu["fftwForward"]);
    }
    return 0;
}
