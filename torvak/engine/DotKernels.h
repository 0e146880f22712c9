#pragma once

// Sums of products for the cabinet convolution. Lengths must be a multiple of kDotBlock
// (the taps zero-padded up to it); the fastest kernel set the CPU supports is chosen once,
// at first use.
namespace basse
{
inline constexpr int kDotBlock = 16;
inline constexpr int kFirRun = 64; // the longest run a kernel computes at once

struct DotKernels
{
    // Returns the sum of a[i] * b[i].
    float (*dot)(const float* a, const float* b, int n) noexcept;
    // A run of `count` outputs: out[j] = sum of taps[i] * x[j + i] for i below n. It may
    // read x up to index roundUp(count, kFirRun) + n - 2.
    void (*fir)(const float* taps, int n, const float* x, float* out, int count) noexcept;
    const char* name;
};

// True on an x86 CPU with AVX2 and FMA.
bool cpuHasAvx2Fma() noexcept;

// The kernel set in use.
const DotKernels& dotKernels() noexcept;

// Every kernel set this CPU can run, the one in use first (for tests and benchmarks).
int numDotKernelSets() noexcept;
const DotKernels& dotKernelSet(int index) noexcept;
} // namespace basse
