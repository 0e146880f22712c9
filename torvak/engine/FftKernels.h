#pragma once

#include <vector>

// Real transforms of 2n points for the cabinet's partitioned convolution, through a complex
// transform of n = 8 R points (R = 8, 16 or 32) held as rows of eight lanes: the rows are
// transformed down the columns, twiddled, transposed eight by eight and transformed down
// the columns again, which leaves the result in natural order with every operation on
// whole vectors. No allocation, no lock (the framework's fallback transform takes a spin
// lock per call and works lane by lane).
//
// A spectrum is 2n floats: n real parts, then n imaginary parts. Bin 0 holds the two real
// bins, 0 in the real slot and n in the imaginary one.
namespace basse
{
struct FftTables
{
    int n = 0;
    std::vector<float> rowRe, rowIm;     // W_R^j for j < R/2 (W = e^(-2 pi i / R)), in eight lanes each
    std::vector<float> eightRe, eightIm; // W_8^j for j < 4, in eight lanes each
    std::vector<float> midRe, midIm;   // [R][8]: W_n^(c rev_R(i)) for row position i, lane c
    std::vector<float> postRe, postIm; // W_2n^k for k < n
    void design(int complexPoints);
};

struct FftKernels
{
    int n; // complex points: the transform takes 2n real samples
    // Twice the spectrum of x[0 .. 2n). work: 2 (n + 8) floats.
    void (*forward)(const FftTables&, const float* x, float* spectrum, float* work) noexcept;
    // 2n times the last n samples of the inverse transform of a spectrum.
    void (*inverseTail)(const FftTables&, const float* spectrum, float* out, float* work) noexcept;
    // For each of 1 or 2 channels c: out[c] = init[c] + the sum over p < count of a[p] b[c][p],
    // bin by bin (init[c] may be null, and may be out[c]).
    void (*multiplyAdd)(float* const* out, const float* const* init, const float* const* a,
                        const float* const* const* b, int channels, int count, int n) noexcept;
    const char* name;
};

// The kernels for n complex points (64, 128 or 256), for CPUs with AVX2 and FMA (wide) or
// any; null for another size.
const FftKernels* fftKernels(int n, bool wide) noexcept;
} // namespace basse
