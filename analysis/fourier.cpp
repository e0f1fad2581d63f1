// Self-sorting (Stockham) radix-4 transform with precomputed twiddles.
//
// Each stage reads one buffer and writes another, so no bit-reversal pass
// is needed. The first stage reads the interleaved array directly, the
// middle stages run on split real/imaginary buffers on the stack (eight
// butterflies at a time), and the last stage writes the interleaved array
// back, scaled. An odd exponent ends with one radix-2 stage. Twiddles are
// computed in long double and stored as floats, which is at least as
// accurate as a rotation recurrence.
//
// On x86-64 the stages are compiled twice, for the baseline instruction set
// and for AVX2, and the first transform picks by the CPU. Both give
// bit-identical results (the same operations per element, and the file is
// compiled without contraction into fused multiply-adds).
#include "analysis/fourier.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#define LV_FOURIER_AVX2 1
#endif

namespace lv {

namespace {

constexpr int maxSize = 1 << maxFourierExponent;

struct Stage {
    int n = 0;            // length of the sub-transforms this stage splits
    int s = 0;            // stride: number of interleaved sub-transforms
    int twiddle = 0;      // offset of the stage's twiddles in Plan::twiddles
};

struct Plan {
    int size = 0;
    int stageCount = 0;
    std::array<Stage, maxFourierExponent> stages{};
    // Per radix-4 stage with n1 = n / 4: six runs of n1 floats:
    // w1 re, w1 im, w2 re, w2 im, w3 re, w3 im with wk = exp(-2*pi*i*k*p/n).
    std::vector<float> twiddles;
};

std::array<Plan, maxFourierExponent + 1> plans;
std::array<std::once_flag, maxFourierExponent + 1> planBuilt;
std::atomic<int> selectedExponent{0};

void buildPlan(Plan& plan, int exponent) {
    plan.size = 1 << exponent;
    int n = plan.size;
    int s = 1;
    int count = 0;
    std::vector<float> tw;
    while (n >= 4) {
        const int n1 = n / 4;
        plan.stages[count++] = Stage{n, s, static_cast<int>(tw.size())};
        tw.resize(tw.size() + 6 * static_cast<size_t>(n1));
        float* w = tw.data() + plan.stages[count - 1].twiddle;
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int p = 0; p < n1; ++p) {
            for (int k = 1; k <= 3; ++k) {
                const long double angle = 2.0L * pi * k * p / n;
                w[(2 * k - 2) * n1 + p] = static_cast<float>(std::cos(angle));
                w[(2 * k - 1) * n1 + p] = static_cast<float>(-std::sin(angle));
            }
        }
        n /= 4;
        s *= 4;
    }
    if (n == 2) plan.stages[count++] = Stage{2, s, 0};
    plan.stageCount = count;
    plan.twiddles = std::move(tw);
}

// Element access: the caller's interleaved array or a split buffer.
struct ArrayIn {
    const Complex* d;
    float re(int k) const { return d[k].re; }
    float im(int k) const { return d[k].im; }
};
struct SplitIn {
    const float* __restrict r;
    const float* __restrict i;
    float re(int k) const { return r[k]; }
    float im(int k) const { return i[k]; }
};
struct SplitOut {
    float* __restrict r;
    float* __restrict i;
    void put(int k, float re, float im) const {
        r[k] = re;
        i[k] = im;
    }
};
struct ArrayOut {
    Complex* d;
    float scale;
    void put(int k, float re, float im) const {
        d[k].re = re * scale;
        d[k].im = im * scale;
    }
};

// One radix-4 butterfly: inputs at q + s*(p + j*n1), outputs at
// q + s*(4p + j), output j multiplied by the twiddle w_j (w_0 = 1).
template <bool twiddled, class In, class Out>
inline void butterfly4(const In& in, const Out& out, int p, int q, int s, int n1,
                       float c1, float d1, float c2, float d2, float c3, float d3) {
    const int ia = q + s * p;
    const int ib = ia + s * n1;
    const int ic = ib + s * n1;
    const int id = ic + s * n1;
    const float ar = in.re(ia), ai = in.im(ia);
    const float br = in.re(ib), bi = in.im(ib);
    const float cr = in.re(ic), ci = in.im(ic);
    const float dr = in.re(id), di = in.im(id);
    const float apcR = ar + cr, apcI = ai + ci;
    const float amcR = ar - cr, amcI = ai - ci;
    const float bpdR = br + dr, bpdI = bi + di;
    const float bmdR = br - dr, bmdI = bi - di;
    // t1 = (a - c) - i(b - d), t2 = (a + c) - (b + d), t3 = (a - c) + i(b - d)
    const float t1r = amcR + bmdI, t1i = amcI - bmdR;
    const float t2r = apcR - bpdR, t2i = apcI - bpdI;
    const float t3r = amcR - bmdI, t3i = amcI + bmdR;
    const int o = q + s * 4 * p;
    out.put(o, apcR + bpdR, apcI + bpdI);
    if constexpr (twiddled) {
        out.put(o + s, c1 * t1r - d1 * t1i, c1 * t1i + d1 * t1r);
        out.put(o + 2 * s, c2 * t2r - d2 * t2i, c2 * t2i + d2 * t2r);
        out.put(o + 3 * s, c3 * t3r - d3 * t3i, c3 * t3i + d3 * t3r);
    } else {
        out.put(o + s, t1r, t1i);
        out.put(o + 2 * s, t2r, t2i);
        out.put(o + 3 * s, t3r, t3i);
    }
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

// Split buffers to split buffers with a stride that is a multiple of 8:
// eight butterflies at a time in explicit vectors (two SSE registers or one
// AVX register each). Same operations per element as butterfly4.
typedef float Vec8 __attribute__((vector_size(32)));

inline Vec8 load8(const float* p) {
    Vec8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store8(float* p, Vec8 v) { std::memcpy(p, &v, sizeof v); }

inline void radix4Split8(const SplitIn& in, const SplitOut& out, int n1, int s, const float* w) {
    const int quarter = s * n1;
    for (int p = 0; p < n1; ++p) {
        const float c1 = w[p], d1 = w[n1 + p], c2 = w[2 * n1 + p];
        const float d2 = w[3 * n1 + p], c3 = w[4 * n1 + p], d3 = w[5 * n1 + p];
        const float* ar = in.r + s * p;
        const float* ai = in.i + s * p;
        float* yr = out.r + 4 * s * p;
        float* yi = out.i + 4 * s * p;
        for (int q = 0; q < s; q += 8) {
            const Vec8 aR = load8(ar + q), aI = load8(ai + q);
            const Vec8 bR = load8(ar + quarter + q), bI = load8(ai + quarter + q);
            const Vec8 cR = load8(ar + 2 * quarter + q), cI = load8(ai + 2 * quarter + q);
            const Vec8 dR = load8(ar + 3 * quarter + q), dI = load8(ai + 3 * quarter + q);
            const Vec8 apcR = aR + cR, apcI = aI + cI;
            const Vec8 amcR = aR - cR, amcI = aI - cI;
            const Vec8 bpdR = bR + dR, bpdI = bI + dI;
            const Vec8 bmdR = bR - dR, bmdI = bI - dI;
            const Vec8 t1r = amcR + bmdI, t1i = amcI - bmdR;
            const Vec8 t2r = apcR - bpdR, t2i = apcI - bpdI;
            const Vec8 t3r = amcR - bmdI, t3i = amcI + bmdR;
            store8(yr + q, apcR + bpdR);
            store8(yi + q, apcI + bpdI);
            store8(yr + s + q, c1 * t1r - d1 * t1i);
            store8(yi + s + q, c1 * t1i + d1 * t1r);
            store8(yr + 2 * s + q, c2 * t2r - d2 * t2i);
            store8(yi + 2 * s + q, c2 * t2i + d2 * t2r);
            store8(yr + 3 * s + q, c3 * t3r - d3 * t3i);
            store8(yi + 3 * s + q, c3 * t3i + d3 * t3r);
        }
    }
}

template <class In, class Out>
void radix4Stage(const In& in, const Out& out, const Stage& st, const float* tw) {
    const int n1 = st.n / 4;
    const int s = st.s;
    if (n1 == 1) {   // last stage: all twiddles are 1
        for (int q = 0; q < s; ++q) butterfly4<false>(in, out, 0, q, s, 1, 0, 0, 0, 0, 0, 0);
        return;
    }
    const float* w = tw + st.twiddle;
    if (s == 1) return radix4AlongP<1>(in, out, n1, w);
    if (s == 4) return radix4AlongP<4>(in, out, n1, w);
    if constexpr (std::is_same_v<In, SplitIn> && std::is_same_v<Out, SplitOut>) {
        if (s % 8 == 0) return radix4Split8(in, out, n1, s, w);
    }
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
void runStage(const In& in, const Out& out, const Stage& st, const float* tw) {
    if (st.n == 2)
        radix2Stage(in, out, st);
    else
        radix4Stage(in, out, st, tw);
}

void swapParts(Complex* x, int n) {
    for (int k = 0; k < n; ++k) std::swap(x[k].re, x[k].im);
}

// All stages of one transform (see the top of the file for the two builds).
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
        runStage(SplitIn{bufA[0], bufA[1]}, result, plan.stages[0], tw);
        return;
    }
    // The buffers are named in every call (no swapped pointers), so the
    // compiler sees that a stage's source and destination never overlap.
    const SplitIn inA{bufA[0], bufA[1]}, inB{bufB[0], bufB[1]};
    const SplitOut outA{bufA[0], bufA[1]}, outB{bufB[0], bufB[1]};
    runStage(ArrayIn{x}, outA, plan.stages[0], tw);
    const int last = plan.stageCount - 1;
    for (int t = 1; t < last; ++t) {
        if (t % 2 == 1)
            runStage(inA, outB, plan.stages[t], tw);
        else
            runStage(inB, outA, plan.stages[t], tw);
    }
    if (last % 2 == 1)
        runStage(inA, result, plan.stages[last], tw);
    else
        runStage(inB, result, plan.stages[last], tw);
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

__attribute__((flatten)) void runPlanBaseline(const Plan& plan, Complex* x, float scale) { runPlan(plan, x, scale); }

using PlanRunner = void (*)(const Plan&, Complex*, float);

#ifdef LV_FOURIER_AVX2
__attribute__((target("avx2"), flatten)) void runPlanAvx2(const Plan& plan, Complex* x, float scale) {
    runPlan(plan, x, scale);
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

int fourierTransformBaseline(Complex* array, int inverse) { return transform(array, inverse, runPlanBaseline); }

}  // namespace lv
