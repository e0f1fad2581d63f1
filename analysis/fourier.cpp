// Self-sorting (Stockham) radix-4 transform with precomputed twiddles.
//
// Each stage reads one buffer and writes another, so no bit-reversal pass
// is needed. The first stage reads the interleaved array directly, the
// middle stages run on split real/imaginary buffers on the stack, and the
// last stage writes the interleaved array back, scaled. An odd exponent
// ends with one radix-2 stage. Twiddles are computed in long double and
// stored as floats, which is at least as accurate as a rotation recurrence.
//
// Every stage of a transform of 32 points or more runs eight butterflies
// at a time in explicit vectors (fourier_kernels.h), with the shuffles that
// its stride needs written out; left to the compiler, the stages with
// strides 1 and 4 and the interleaved ends took four fifths of the time,
// most of it in shuffles and in half-width vectors, on AMD Zen 2
// especially. Smaller transforms and the radix-2 stage use the scalar
// reference, which the compiler vectorises as it can.
//
// On x86-64 the stages are compiled twice, for the baseline instruction set
// and for AVX2, and the first transform picks by the CPU. Both give
// bit-identical results (the same operations per element, and the file is
// compiled without contraction into fused multiply-adds).
#include "analysis/fourier.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "analysis/fourier_kernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define LV_FOURIER_AVX2 1
#endif

namespace lv {

namespace {

using namespace fourier_detail;

constexpr int maxSize = 1 << maxFourierExponent;

// The stage kernels (fourier_kernels.h), chosen for each stage when its
// plan is built.
enum class Kernel { generic, first8, stride4x8, split8, last8 };

struct Stage {
    int n = 0;            // length of the sub-transforms this stage splits
    int s = 0;            // stride: number of interleaved sub-transforms
    int twiddle = 0;      // offset of the stage's twiddles in Plan::twiddles
    Kernel kernel{};      // how it runs (kernelFor)
};

struct Plan {
    int size = 0;
    int stageCount = 0;
    std::array<Stage, maxFourierExponent> stages{};
    // Per radix-4 stage with n1 = n / 4: six runs of w1 re, w1 im, w2 re,
    // w2 im, w3 re, w3 im with wk = exp(-2*pi*i*k*p/n), p = 0..n1-1, in the
    // order and repetition its kernel reads them.
    std::vector<float> twiddles;
};

std::array<Plan, maxFourierExponent + 1> plans;
std::array<std::once_flag, maxFourierExponent + 1> planBuilt;
std::atomic<int> selectedExponent{0};

// The kernel of a stage: a vector kernel where its lanes fit.
Kernel kernelFor(const Stage& st, bool first, bool last) {
    if (st.n == 2) return Kernel::generic;
    const int n1 = st.n / 4;
    if (first && !last && st.s == 1 && n1 % 8 == 0) return Kernel::first8;
    if (!first && !last && st.s == 4 && n1 % 2 == 0) return Kernel::stride4x8;
    if (!first && !last && st.s % 8 == 0 && n1 > 1) return Kernel::split8;
    if (!first && last && n1 == 1 && st.s % 8 == 0) return Kernel::last8;
    return Kernel::generic;
}

// Where the twiddles of butterfly p sit in its stage's runs (how long a run
// is, and how many copies each twiddle has), for the lanes of its kernel.
int twiddleRun(Kernel kernel, int n1) { return kernel == Kernel::stride4x8 ? 4 * n1 : n1; }
int twiddleCopies(Kernel kernel) { return kernel == Kernel::stride4x8 ? 4 : 1; }
int twiddleSlot(Kernel kernel, int p, int copy) {
    switch (kernel) {
    case Kernel::first8: {
        // Lanes 0..7 of a group of eight hold p = 0, 1, 4, 5, 2, 3, 6, 7:
        // the exchange is its own inverse, so p sits in lane[p].
        constexpr int lane[8] = {0, 1, 4, 5, 2, 3, 6, 7};
        return (p & ~7) + lane[p & 7];
    }
    case Kernel::stride4x8:
        return 4 * p + copy;
    default:
        return p;
    }
}

void buildPlan(Plan& plan, int exponent) {
    plan.size = 1 << exponent;
    int count = 0;
    for (int n = plan.size, s = 1; n >= 2; s *= 4) {
        plan.stages[count++] = Stage{n >= 4 ? n : 2, s, 0, {}};
        n = n >= 4 ? n / 4 : 1;
    }
    plan.stageCount = count;
    std::vector<float> tw;
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int t = 0; t < count; ++t) {
        Stage& st = plan.stages[t];
        st.kernel = kernelFor(st, t == 0, t == count - 1);
        if (st.n == 2) continue;
        const int n1 = st.n / 4;
        const int run = twiddleRun(st.kernel, n1);
        st.twiddle = static_cast<int>(tw.size());
        tw.resize(tw.size() + 6 * static_cast<size_t>(run));
        float* w = tw.data() + st.twiddle;
        for (int p = 0; p < n1; ++p) {
            for (int k = 1; k <= 3; ++k) {
                const long double angle = 2.0L * pi * k * p / st.n;
                for (int copy = 0; copy < twiddleCopies(st.kernel); ++copy) {
                    const int at = twiddleSlot(st.kernel, p, copy);
                    w[(2 * k - 2) * run + at] = static_cast<float>(std::cos(angle));
                    w[(2 * k - 1) * run + at] = static_cast<float>(-std::sin(angle));
                }
            }
        }
    }
    plan.twiddles = std::move(tw);
}

// Stages with a small stride run along p (with the inner q loop unrolled),
// so that they vectorise whatever the vector width; the others run along q.
template <int stride, class In, class Out>
inline void radix4AlongP(const In& in, const Out& out, int n1, const float* w) {
    for (int p = 0; p < n1; ++p) {
        for (int q = 0; q < stride; ++q) {
            butterfly4<true>(in, out, p, q, stride, n1, w[p], w[n1 + p], w[2 * n1 + p],
                             w[3 * n1 + p], w[4 * n1 + p], w[5 * n1 + p]);
        }
    }
}

template <class In, class Out>
void radix4Generic(const In& in, const Out& out, const Stage& st, const float* w) {
    const int n1 = st.n / 4;
    const int s = st.s;
    if (n1 == 1) {   // all twiddles are 1
        for (int q = 0; q < s; ++q) butterfly4<false>(in, out, 0, q, s, 1, 0, 0, 0, 0, 0, 0);
        return;
    }
    if (s == 1) return radix4AlongP<1>(in, out, n1, w);
    if (s == 4) return radix4AlongP<4>(in, out, n1, w);
    for (int p = 0; p < n1; ++p) {
        const float c1 = w[p], d1 = w[n1 + p], c2 = w[2 * n1 + p];
        const float d2 = w[3 * n1 + p], c3 = w[4 * n1 + p], d3 = w[5 * n1 + p];
        for (int q = 0; q < s; ++q) butterfly4<true>(in, out, p, q, s, n1, c1, d1, c2, d2, c3, d3);
    }
}

// Radix-2 stage with n = 2 (always the last one): twiddle 1.
template <class In, class Out>
void radix2Stage(const In& in, const Out& out, const Stage& st) {
    const int s = st.s;
    for (int q = 0; q < s; ++q) {
        const float ar = in.re(q), ai = in.im(q);
        const float br = in.re(q + s), bi = in.im(q + s);
        out.put(q, ar + br, ai + bi);
        out.put(q + s, ar - br, ai - bi);
    }
}

template <class In, class Out>
void genericStage(const In& in, const Out& out, const Stage& st, const float* tw) {
    if (st.n == 2)
        radix2Stage(in, out, st);
    else
        radix4Generic(in, out, st, tw + st.twiddle);
}

// One stage; the kernel was chosen to fit the stage and its buffers. V is
// the build's vector of eight floats (Vec8, or the two halves).
template <class V>
inline void runStage(const ArrayIn& in, const SplitOut& out, const Stage& st, const float* tw) {
    const int n1 = st.n / 4;
    const float* w = tw + st.twiddle;
    if (st.kernel == Kernel::first8)
        return forLanes<V>([&]<class P>() { firstStage8<P>(in.d, out, n1, w); });
    genericStage(in, out, st, tw);
}
template <class V>
inline void runStage(const SplitIn& in, const SplitOut& out, const Stage& st, const float* tw) {
    const int n1 = st.n / 4;
    const float* w = tw + st.twiddle;
    if (st.kernel == Kernel::stride4x8)
        return forLanes<V>([&]<class P>() { stride4Stage8<P>(in, out, n1, w); });
    if (st.kernel == Kernel::split8)
        return forLanes<V>([&]<class P>() { radix4Split8<P>(in, out, n1, st.s, w); });
    genericStage(in, out, st, tw);
}
template <class V>
inline void runStage(const SplitIn& in, const ArrayOut& out, const Stage& st, const float* tw) {
    if (st.kernel == Kernel::last8)
        return forLanes<V>([&]<class P>() { lastStage8<P>(in, out.d, st.s, out.scale); });
    genericStage(in, out, st, tw);
}

void swapParts(Complex* x, int n) {
    for (int k = 0; k < n; ++k) std::swap(x[k].re, x[k].im);
}

// All stages of one transform (see the top of the file for the two builds).
template <class V>
inline __attribute__((always_inline)) void runPlan(const Plan& plan, Complex* x, float scale) {
    const int n = plan.size;
    alignas(64) float bufA[2][maxSize];
    alignas(64) float bufB[2][maxSize];
    const float* tw = plan.twiddles.data();
    const ArrayOut result{x, scale};
    if (plan.stageCount == 1) {
        for (int k = 0; k < n; ++k) {
            bufA[0][k] = x[k].re;
            bufA[1][k] = x[k].im;
        }
        runStage<V>(SplitIn{bufA[0], bufA[1]}, result, plan.stages[0], tw);
        return;
    }
    // The buffers are named in every call (no swapped pointers), so the
    // compiler sees that a stage's source and destination never overlap.
    const SplitIn inA{bufA[0], bufA[1]}, inB{bufB[0], bufB[1]};
    const SplitOut outA{bufA[0], bufA[1]}, outB{bufB[0], bufB[1]};
    runStage<V>(ArrayIn{x}, outA, plan.stages[0], tw);
    const int last = plan.stageCount - 1;
    for (int t = 1; t < last; ++t) {
        if (t % 2 == 1)
            runStage<V>(inA, outB, plan.stages[t], tw);
        else
            runStage<V>(inB, outA, plan.stages[t], tw);
    }
    if (last % 2 == 1)
        runStage<V>(inA, result, plan.stages[last], tw);
    else
        runStage<V>(inB, result, plan.stages[last], tw);
}

}  // namespace

int prepareFourier(int exponent) {
    if (exponent < 1 || exponent > maxFourierExponent) return 2;
    std::call_once(planBuilt[exponent], [exponent] { buildPlan(plans[exponent], exponent); });
    selectedExponent.store(exponent, std::memory_order_release);
    return 0;
}

int fourierSize() {
    const int e = selectedExponent.load(std::memory_order_acquire);
    return e == 0 ? 0 : 1 << e;
}

namespace {

__attribute__((flatten)) void runPlanBaseline(const Plan& plan, Complex* x, float scale) {
    runPlan<Half<0>>(plan, x, scale);
}

using PlanRunner = void (*)(const Plan&, Complex*, float);

#ifdef LV_FOURIER_AVX2
__attribute__((target("avx2"), flatten)) void runPlanAvx2(const Plan& plan, Complex* x, float scale) {
    runPlan<Vec8>(plan, x, scale);
}
// Chosen at the first transform, not by the loader, so that it also works
// in sanitizer builds (whose runtime must start before any of our code).
PlanRunner fastestRunner() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? runPlanAvx2 : runPlanBaseline;
}
#else
PlanRunner fastestRunner() { return runPlanBaseline; }
#endif

int transform(Complex* array, int inverse, PlanRunner run) {
    int e = selectedExponent.load(std::memory_order_acquire);
    if (e == 0) {
        std::call_once(planBuilt[maxFourierExponent],
                       [] { buildPlan(plans[maxFourierExponent], maxFourierExponent); });
        int none = 0;
        selectedExponent.compare_exchange_strong(none, maxFourierExponent);
        e = selectedExponent.load(std::memory_order_acquire);
    }
    const Plan& plan = plans[e];
    Complex* x = array + 1;
    // The inverse transform is the forward one with real and imaginary
    // parts swapped on the way in and out, without the scaling.
    if (inverse) swapParts(x, plan.size);
    run(plan, x, inverse ? 1.0f : 1.0f / static_cast<float>(plan.size));
    if (inverse) swapParts(x, plan.size);
    return 0;
}

}  // namespace

int fourierTransform(Complex* array, int inverse) {
    static const PlanRunner run = fastestRunner();
    return transform(array, inverse, run);
}

const char* fourierBuild() {
#ifdef LV_FOURIER_AVX2
    return fastestRunner() == runPlanAvx2 ? "AVX2" : "baseline x86-64 (SSE2)";
#else
    return "baseline";
#endif
}

int fourierTransformBaseline(Complex* array, int inverse) { return transform(array, inverse, runPlanBaseline); }

}  // namespace lv
