// The radix-4 stages of the transform (included by fourier.cpp only).
//
// A stage splits sub-transforms of length n into four of length n1 = n / 4;
// s sub-transforms run side by side (the stride). Input j of butterfly
// (p, q) sits at q + s*(p + j*n1), output j at q + s*(4p + j); output j is
// multiplied by the twiddle w_j = exp(-2*pi*i*j*p/n) (w_0 = 1).
//
// butterfly4 is the reference for one butterfly; every vector kernel below
// does exactly its operations, in its order, on eight butterflies at a time,
// so that all kernels, and the baseline and AVX2 builds, give the same bits.
// The vector kernels differ only in where their eight lanes come from and
// go to:
//   firstStage8   s = 1: eight consecutive p, from the caller's interleaved
//                 array to split real/imaginary buffers
//   stride4Stage8 s = 4: two consecutive p with their four q each
//   radix4Split8  s a multiple of 8: eight consecutive q
//   lastStage8    n = 4 (no twiddles), s a multiple of 8: eight consecutive
//                 q, back into the caller's interleaved array, scaled
// Each needs its stage's twiddles laid out for it (see fourier.cpp).
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "app/state.h"

namespace lv::fourier_detail {

// The caller's array is read and written as floats, re and im in turn.
static_assert(sizeof(Complex) == 2 * sizeof(float) && offsetof(Complex, im) == sizeof(float));

// Eight lanes. The AVX2 build holds them in Vec8, one AVX register. The
// baseline build runs each kernel twice, on Half<0> (lanes 0..3) and then
// on Half<1> (lanes 4..7), one SSE register each: the kernels never move a
// value between the two halves, and eight lanes at once in SSE registers
// would not fit the sixteen registers there are.
typedef float Vec8 __attribute__((vector_size(32)));
typedef float Vec4 __attribute__((vector_size(16)));
template <int m>
struct Half {
    Vec4 v;
};
template <int m>
inline Half<m> operator+(Half<m> a, Half<m> b) { return {a.v + b.v}; }
template <int m>
inline Half<m> operator-(Half<m> a, Half<m> b) { return {a.v - b.v}; }
template <int m>
inline Half<m> operator*(Half<m> a, Half<m> b) { return {a.v * b.v}; }

template <class V>
struct Lanes;
template <>
struct Lanes<Vec8> {
    static constexpr int first = 0;   // the first of the lanes held
};
template <int m>
struct Lanes<Half<m>> {
    static constexpr int first = 4 * m;
};

// Lanes of eight floats at p.
template <class V>
inline V load8(const float* p) {
    V v;
    std::memcpy(&v, p + Lanes<V>::first, sizeof v);
    return v;
}
template <class V>
inline V splat8(float f) {
    if constexpr (std::is_same_v<V, Vec8>) {
        return Vec8{f, f, f, f, f, f, f, f};
    } else {
        return V{Vec4{f, f, f, f}};
    }
}

// The shuffles the kernels need, on halves of four lanes:
// inLane<a, b, c, d>(x, y): in each half, lanes a, b, c, d of x's half
// (0..3) and y's half (4..7), as SSE's shufps and unpck do.
// storeHalves<h, k>(o, x, y): o[0..3] = half h and o[4..7] = half k of
// x.lo, x.hi, y.lo, y.hi (h, k = 0..3).
constexpr int lowLane(int i) { return i < 4 ? i : i + 4; }
constexpr int highLane(int i) { return i < 4 ? i + 4 : i + 8; }

template <int a, int b, int c, int d>
inline Vec8 inLane(Vec8 x, Vec8 y) {
    return __builtin_shufflevector(x, y, lowLane(a), lowLane(b), lowLane(c), lowLane(d), highLane(a), highLane(b),
                                   highLane(c), highLane(d));
}
template <int a, int b, int c, int d, int m>
inline Half<m> inLane(Half<m> x, Half<m> y) {
    return {__builtin_shufflevector(x.v, y.v, a, b, c, d)};
}
template <int h, int k>
inline void storeHalves(float* o, Vec8 x, Vec8 y) {
    const Vec8 v = __builtin_shufflevector(x, y, 4 * h, 4 * h + 1, 4 * h + 2, 4 * h + 3, 4 * k, 4 * k + 1,
                                           4 * k + 2, 4 * k + 3);
    std::memcpy(o, &v, sizeof v);
}
template <int h, int k, int m>
inline void storeHalves(float* o, Half<m> x, Half<m> y) {
    if constexpr (h % 2 == m) std::memcpy(o, h < 2 ? &x.v : &y.v, sizeof(Vec4));
    if constexpr (k % 2 == m) std::memcpy(o + 4, k < 2 ? &x.v : &y.v, sizeof(Vec4));
}
// o[0..7] = x (the lanes this V holds).
template <class V>
inline void store8(float* o, V x) {
    storeHalves<0, 1>(o, x, x);
}

// Runs kernel.operator()<V>() once per part of the build's eight lanes.
template <class V, class Kernel>
inline void forLanes(const Kernel& kernel) {
    if constexpr (std::is_same_v<V, Vec8>) {
        kernel.template operator()<Vec8>();
    } else {
        kernel.template operator()<Half<0>>();
        kernel.template operator()<Half<1>>();
    }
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

// One radix-4 butterfly (the reference; see the top of the file).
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

// Eight butterflies in vectors: inputs a..d, the four outputs in y.
template <class V>
struct Quad8 {
    V r[4], i[4];
};

template <class V>
inline Quad8<V> butterfly8(V aR, V aI, V bR, V bI, V cR, V cI, V dR, V dI) {
    const V apcR = aR + cR, apcI = aI + cI;
    const V amcR = aR - cR, amcI = aI - cI;
    const V bpdR = bR + dR, bpdI = bI + dI;
    const V bmdR = bR - dR, bmdI = bI - dI;
    return Quad8<V>{{apcR + bpdR, amcR + bmdI, apcR - bpdR, amcR - bmdI},
                    {apcI + bpdI, amcI - bmdR, apcI - bpdI, amcI + bmdR}};
}

// Output j times twiddle (c, d): the same products as butterfly4.
template <class V>
inline void twiddle8(Quad8<V>& y, int j, V c, V d) {
    const V tr = y.r[j], ti = y.i[j];
    y.r[j] = c * tr - d * ti;
    y.i[j] = c * ti + d * tr;
}

// The six twiddle vectors of a stage whose twiddles are laid out one per
// lane, in runs of `run` floats: w1 re, w1 im, w2 re, w2 im, w3 re, w3 im.
template <class V>
inline void twiddleAll8(Quad8<V>& y, const float* w, int run, int at) {
    twiddle8(y, 1, load8<V>(w + at), load8<V>(w + run + at));
    twiddle8(y, 2, load8<V>(w + 2 * run + at), load8<V>(w + 3 * run + at));
    twiddle8(y, 3, load8<V>(w + 4 * run + at), load8<V>(w + 5 * run + at));
}

// Output j of butterflies p0..p0+7 (lanes in the order p0 + 0, 1, 4, 5,
// 2, 3, 6, 7) to o[4p + j]: a 4 x 8 transpose.
template <class V>
inline void transposeStore(float* o, V v0, V v1, V v2, V v3) {
    // a: j 0, 1 of p 0, 1 | p 2, 3; b: the same for j 2, 3; c, d: the same
    // for p 4, 5 | 6, 7.
    const V a = inLane<0, 4, 1, 5>(v0, v1);
    const V b = inLane<0, 4, 1, 5>(v2, v3);
    const V c = inLane<2, 6, 3, 7>(v0, v1);
    const V d = inLane<2, 6, 3, 7>(v2, v3);
    const V p02 = inLane<0, 1, 4, 5>(a, b);
    const V p13 = inLane<2, 3, 6, 7>(a, b);
    const V p46 = inLane<0, 1, 4, 5>(c, d);
    const V p57 = inLane<2, 3, 6, 7>(c, d);
    storeHalves<0, 2>(o, p02, p13);
    storeHalves<1, 3>(o + 8, p02, p13);
    storeHalves<0, 2>(o + 16, p46, p57);
    storeHalves<1, 3>(o + 24, p46, p57);
}

// s = 1, first stage: from the interleaved array x to split buffers.
// Lanes hold p = p0 + {0, 1, 4, 5, 2, 3, 6, 7} (the order in which the
// de-interleaving shuffle leaves them); the twiddles are stored in that
// order too, in runs of n1.
template <class V>
inline void firstStage8(const Complex* x, const SplitOut& out, int n1, const float* w) {
    const float* in = reinterpret_cast<const float*>(x);   // read by memcpy only
    for (int p0 = 0; p0 < n1; p0 += 8) {
        const float* a = in + 2 * p0;
        const float* b = a + 2 * n1;
        const float* c = b + 2 * n1;
        const float* d = c + 2 * n1;
        const V a0 = load8<V>(a), a1 = load8<V>(a + 8), b0 = load8<V>(b), b1 = load8<V>(b + 8);
        const V c0 = load8<V>(c), c1 = load8<V>(c + 8), d0 = load8<V>(d), d1 = load8<V>(d + 8);
        Quad8<V> y = butterfly8(inLane<0, 2, 4, 6>(a0, a1), inLane<1, 3, 5, 7>(a0, a1), inLane<0, 2, 4, 6>(b0, b1),
                                inLane<1, 3, 5, 7>(b0, b1), inLane<0, 2, 4, 6>(c0, c1), inLane<1, 3, 5, 7>(c0, c1),
                                inLane<0, 2, 4, 6>(d0, d1), inLane<1, 3, 5, 7>(d0, d1));
        twiddleAll8(y, w, n1, p0);
        transposeStore(out.r + 4 * p0, y.r[0], y.r[1], y.r[2], y.r[3]);
        transposeStore(out.i + 4 * p0, y.i[0], y.i[1], y.i[2], y.i[3]);
    }
}

// Output j of (p, q) and (p + 1, q), q = 0..3, to o[16p + 4j + q].
template <class V>
inline void pairStore(float* o, V v0, V v1, V v2, V v3) {
    storeHalves<0, 2>(o, v0, v1);
    storeHalves<0, 2>(o + 8, v2, v3);
    storeHalves<1, 3>(o + 16, v0, v1);
    storeHalves<1, 3>(o + 24, v2, v3);
}

// s = 4: lanes hold (p, q = 0..3) and (p + 1, q = 0..3); the twiddles are
// stored four times each (runs of 4 * n1).
template <class V>
inline void stride4Stage8(const SplitIn& in, const SplitOut& out, int n1, const float* w) {
    const int quarter = 4 * n1;
    for (int p = 0; p < n1; p += 2) {
        const int at = 4 * p;
        Quad8<V> y = butterfly8(load8<V>(in.r + at), load8<V>(in.i + at), load8<V>(in.r + quarter + at),
                                load8<V>(in.i + quarter + at), load8<V>(in.r + 2 * quarter + at),
                                load8<V>(in.i + 2 * quarter + at), load8<V>(in.r + 3 * quarter + at),
                                load8<V>(in.i + 3 * quarter + at));
        twiddleAll8(y, w, quarter, at);
        pairStore(out.r + 16 * p, y.r[0], y.r[1], y.r[2], y.r[3]);
        pairStore(out.i + 16 * p, y.i[0], y.i[1], y.i[2], y.i[3]);
    }
}

// s a multiple of 8, split buffers to split buffers: lanes hold eight
// consecutive q; one twiddle per p (runs of n1), the same in every lane.
template <class V>
inline void radix4Split8(const SplitIn& in, const SplitOut& out, int n1, int s, const float* w) {
    const int quarter = s * n1;
    for (int p = 0; p < n1; ++p) {
        const V c1 = splat8<V>(w[p]), d1 = splat8<V>(w[n1 + p]), c2 = splat8<V>(w[2 * n1 + p]);
        const V d2 = splat8<V>(w[3 * n1 + p]), c3 = splat8<V>(w[4 * n1 + p]), d3 = splat8<V>(w[5 * n1 + p]);
        const float* ar = in.r + s * p;
        const float* ai = in.i + s * p;
        float* yr = out.r + 4 * s * p;
        float* yi = out.i + 4 * s * p;
        for (int q = 0; q < s; q += 8) {
            Quad8<V> y = butterfly8(load8<V>(ar + q), load8<V>(ai + q), load8<V>(ar + quarter + q),
                                    load8<V>(ai + quarter + q), load8<V>(ar + 2 * quarter + q),
                                    load8<V>(ai + 2 * quarter + q), load8<V>(ar + 3 * quarter + q),
                                    load8<V>(ai + 3 * quarter + q));
            twiddle8(y, 1, c1, d1);
            twiddle8(y, 2, c2, d2);
            twiddle8(y, 3, c3, d3);
            for (int j = 0; j < 4; ++j) {
                store8(yr + j * s + q, y.r[j]);
                store8(yi + j * s + q, y.i[j]);
            }
        }
    }
}

// n = 4 (the last radix-4 stage, no twiddles), s a multiple of 8: from
// split buffers into the interleaved array x, each part times scale.
template <class V>
inline void lastStage8(const SplitIn& in, Complex* x, int s, float scale) {
    float* o = reinterpret_cast<float*>(x);   // written by memcpy only
    const V k = splat8<V>(scale);
    for (int q = 0; q < s; q += 8) {
        const Quad8<V> y = butterfly8(load8<V>(in.r + q), load8<V>(in.i + q), load8<V>(in.r + s + q),
                                      load8<V>(in.i + s + q), load8<V>(in.r + 2 * s + q),
                                      load8<V>(in.i + 2 * s + q), load8<V>(in.r + 3 * s + q),
                                      load8<V>(in.i + 3 * s + q));
        for (int j = 0; j < 4; ++j) {
            const V re = y.r[j] * k, im = y.i[j] * k;
            const V lo = inLane<0, 4, 1, 5>(re, im);   // entries 0, 1 | 4, 5
            const V hi = inLane<2, 6, 3, 7>(re, im);   // entries 2, 3 | 6, 7
            float* at = o + 2 * (j * s + q);
            storeHalves<0, 2>(at, lo, hi);
            storeHalves<1, 3>(at + 8, lo, hi);
        }
    }
}

}  // namespace lv::fourier_detail
