// The transform against a direct DFT in double precision, plus the cases the
// analysis relies on: layout of the entries, scaling, entry 0 left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "analysis/fourier.h"

namespace {

using lv::BinArray;
using lv::Complex;

constexpr double pi = 3.14159265358979323846;

// Direct DFT of entries 1..n; forward scaled by 1/n, inverse unscaled.
std::vector<std::complex<double>> directDft(const BinArray& x, int n, bool inverse) {
    // Each output k sums n products over entries 1..n, so this costs O(n²). Output k is compared
    // against x[k + 1] after the transform, because entry 0 is not part of the data.
    std::vector<std::complex<double>> out(n);
    const double sign = inverse ? 1.0 : -1.0;
    for (int k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (int t = 0; t < n; ++t) {
            // Reducing k*t modulo n keeps the angle inside one turn, so polar() gets a small,
            // exact argument instead of one that grows with k*t. For n = 8, k = 5, t = 7: 35 % 8 =
            // 3, which is 3/8 of a turn.
            const double a = sign * 2.0 * pi * static_cast<double>((static_cast<long>(k) * t) % n) / n;
            sum += std::complex<double>(x[t + 1].re, x[t + 1].im) * std::polar(1.0, a);
        }
        out[k] = inverse ? sum : sum / static_cast<double>(n);
    }
    return out;
}

double magnitude(const Complex& c) { return std::hypot(c.re, c.im); }

class FourierSize : public ::testing::TestWithParam<int> {
protected:
    // Reselects 2^10 after each size, so the size a case picked does not carry into the tests that
    // follow.
    void TearDown() override { lv::prepareFourier(10); }
};

TEST_P(FourierSize, MatchesDirectDftBothDirections) {
    const int exponent = GetParam();
    const int n = 1 << exponent;
    ASSERT_EQ(lv::prepareFourier(exponent), 0);
    ASSERT_EQ(lv::fourierSize(), n);
    // Seeding with the exponent gives each size different but reproducible samples.
    std::mt19937 rng(1234 + exponent);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (int inverse = 0; inverse <= 1; ++inverse) {
        BinArray x{};
        x[0] = {7.5f, -3.25f};
        // Forward input is real with a zero imaginary part. Inverse input is complex. Both use
        // whole numbers in the 16-bit sample range.
        for (int t = 1; t <= n; ++t) x[t] = {float(sample(rng)), inverse ? float(sample(rng)) : 0.0f};
        const BinArray before = x;
        const auto want = directDft(x, n, inverse != 0);
        ASSERT_EQ(lv::fourierTransform(x.data(), inverse), 0);
        // Float rounding grows with log2(n); the largest input is 32768.
        const double tolerance = (inverse ? n : 1) * 32768.0 * 2e-7 * exponent;
        // With n = 1024 the forward tolerance is 32768 × 2e-7 × 10 ≈ 0.066. The inverse is
        // unscaled, so its sums grow with n, and it allows 1024 times that, about 67.
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(x[k + 1].re, want[k].real(), tolerance) << "k=" << k << " inverse=" << inverse;
            ASSERT_NEAR(x[k + 1].im, want[k].imag(), tolerance) << "k=" << k << " inverse=" << inverse;
        }
        EXPECT_EQ(x[0].re, 7.5f);
        EXPECT_EQ(x[0].im, -3.25f);
        // Entries past n up to the array's end must keep their old values. The transform only
        // works on entries 1..n of the selected size.
        for (int t = n + 1; t < lv::binEntries; ++t) EXPECT_EQ(x[t].re, before[t].re) << "beyond n";
    }
}

// Range's end is exclusive, so the +1 covers every exponent from 1 through maxFourierExponent.
INSTANTIATE_TEST_SUITE_P(AllSizes, FourierSize, ::testing::Range(1, lv::maxFourierExponent + 1));

TEST(Fourier, RejectsSizesOutsideTheArrays) {
    // Selecting 1024 first makes the expected kept size known after each rejected call.
    ASSERT_EQ(lv::prepareFourier(10), 0);
    // 0 and -1 lie below the smallest exponent and 11 and 16 above the largest. Each is refused
    // with code 2, and the earlier selection stays.
    for (int e : {0, -1, 11, 16}) {
        EXPECT_EQ(lv::prepareFourier(e), 2) << e;
        EXPECT_EQ(lv::fourierSize(), 1024) << "selection kept after " << e;
    }
}

TEST(Fourier, BlocksTheAnalysisSees) {
    ASSERT_EQ(lv::prepareFourier(10), 0);

    BinArray zero{};
    lv::fourierTransform(zero.data(), 0);
    // All-zero input must come out exactly zero, with no rounding residue.
    for (int k = 1; k <= 1024; ++k) ASSERT_EQ(magnitude(zero[k]), 0.0) << k;

    BinArray constant{};
    for (int k = 1; k <= 1024; ++k) constant[k] = {-1234.0f, 0.0f};
    lv::fourierTransform(constant.data(), 0);
    // The forward 1/n scaling leaves the mean, -1234, in entry 1, the zero-frequency entry. Every
    // other entry holds only rounding noise.
    EXPECT_FLOAT_EQ(constant[1].re, -1234.0f);
    EXPECT_NEAR(constant[1].im, 0.0, 1e-3);
    for (int k = 2; k <= 1024; ++k) ASSERT_NEAR(magnitude(constant[k]), 0.0, 1e-3) << k;

    // Cosine of amplitude 1000 at frequency index 100: entries 101 and 925.
    BinArray cosine{};
    for (int t = 0; t < 1024; ++t) cosine[t + 1].re = float(1000.0 * std::cos(2 * pi * 100 * t / 1024));
    lv::fourierTransform(cosine.data(), 0);
    for (int k = 1; k <= 1024; ++k) {
        // A real cosine splits into two conjugate entries of half its amplitude, 500 each.
        // Frequency 100 lands in entry 101 and its mirror, 1024 - 100 = 924, in entry 925.
        const double want = (k == 101 || k == 925) ? 500.0 : 0.0;
        ASSERT_NEAR(magnitude(cosine[k]), want, 0.01) << k;
    }

    // Full-scale 16-bit sine at an exact bin: half its amplitude.
    BinArray sine{};
    // Samples are rounded to integers as a 16-bit source would deliver them. 37 whole cycles put
    // the peak at entry 38.
    for (int t = 0; t < 1024; ++t) sine[t + 1].re = float(std::lround(32767.0 * std::sin(2 * pi * 37 * t / 1024)));
    lv::fourierTransform(sine.data(), 0);
    // Half of 32767 is 16383.5. The integer rounding of the samples moves it by far less than
    // 0.05.
    EXPECT_NEAR(magnitude(sine[38]), 16383.5, 0.05);
}

// Every size, since each size has its own mix of stage kernels.
TEST_P(FourierSize, EveryInstructionSetGivesTheSameBits) {
    const int n = 1 << GetParam();
    ASSERT_EQ(lv::prepareFourier(GetParam()), 0);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (int inverse = 0; inverse <= 1; ++inverse) {
        BinArray a{};
        for (int t = 1; t <= n; ++t) a[t] = {float(sample(rng)), float(sample(rng))};
        BinArray b = a;
        lv::fourierTransform(a.data(), inverse);
        // The chosen kernels and the baseline must agree bit for bit. That is why the entries are
        // compared with ASSERT_EQ and not a tolerance.
        lv::fourierTransformBaseline(b.data(), inverse);
        for (int t = 1; t <= n; ++t) {
            ASSERT_EQ(a[t].re, b[t].re) << t;
            ASSERT_EQ(a[t].im, b[t].im) << t;
        }
    }
}

TEST(Fourier, InverseUndoesForward) {
    ASSERT_EQ(lv::prepareFourier(10), 0);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> v(-30000.0f, 30000.0f);
    BinArray x{};
    for (int t = 1; t <= 1024; ++t) x[t] = {v(rng), v(rng)};
    const BinArray original = x;
    lv::fourierTransform(x.data(), 0);
    // The forward pass divides by n and the inverse does not, so the round trip returns the input.
    // Only float rounding remains, held to 0.05 on values up to 30000.
    lv::fourierTransform(x.data(), 1);
    for (int t = 1; t <= 1024; ++t) {
        ASSERT_NEAR(x[t].re, original[t].re, 0.05) << t;
        ASSERT_NEAR(x[t].im, original[t].im, 0.05) << t;
    }
}

}  // namespace
