#pragma once

// Dot products for the cabinet convolution. The length must be a multiple of
// kDotBlock and the arrays zero-padded up to it; the fastest kernel the CPU supports
// is chosen once, at first use.
namespace basse
{
inline constexpr int kDotBlock = 16;
inline constexpr int kFirRun = 32;

struct DotKernels
{
    // Returns the sum of a[i] * b[i].
    float (*dot)(const float* a, const float* b, int n) noexcept;
    // Both channels against the same taps in one pass, so each tap is loaded once.
    void (*dot2)(const float* taps, const float* b0, const float* b1, int n, float& out0, float& out1) noexcept;
    // A run of `count` outputs: out[j] = sum of taps[i] * x[j + i] for i below n. It may
    // read x up to index roundUp(count, kFirRun) + n - 2.
    void (*fir)(const float* taps, int n, const float* x, float* out, int count) noexcept;
    const char* name;
};

// The kernel set in use.
const DotKernels& dotKernels() noexcept;

// Every kernel set this CPU can run, fastest first (for tests and benchmarks).
int numDotKernelSets() noexcept;
const DotKernels& dotKernelSet(int index) noexcept;
} // namespace basse
