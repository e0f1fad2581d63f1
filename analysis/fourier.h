// The Fourier transform of the analysis: complex, in place, on 1-based arrays.
//
// An array holds entries 1..N (N = 2^exponent, at most 1024); entry 0 is
// never touched. Entry i holds time sample i - 1 before the forward
// transform and the coefficient of frequency index i - 1 after it:
//   X[k] = (1/N) * sum_n x[n] * exp(-2*pi*i*k*n/N)
// The inverse direction uses exp(+2*pi*i*k*n/N) and no scaling.
#pragma once

#include "app/state.h"

namespace lv {

constexpr int maxFourierExponent = 10;   // 1024 points fill a BinArray

// Selects the transform size 2^exponent and builds its tables (once per
// size; later calls only select). Returns 0, or 2 when the exponent is
// outside 1..maxFourierExponent (the selection then stays as it was).
// Safe to call from any thread; fourierTransform prepares exponent 10 by
// itself if no size was selected yet.
int prepareFourier(int exponent);

// The selected size N (0 until a size is selected).
int fourierSize();

// Transforms entries 1..N of array in place: forward with scaling by 1/N
// when inverse is 0, inverse without scaling otherwise. Returns 0. Never
// allocates; several threads may transform different arrays at once.
int fourierTransform(Complex* array, int inverse);

// The same transform built for the baseline instruction set only (where
// fourierTransform may use wider vectors). Gives bit-identical results; for
// tests and benchmarks.
int fourierTransformBaseline(Complex* array, int inverse);

// Which build fourierTransform runs on this CPU: "AVX2", or the baseline
// ("baseline x86-64 (SSE2)", "baseline" elsewhere). For reports.
const char* fourierBuild();

}  // namespace lv
