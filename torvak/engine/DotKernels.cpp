#include "DotKernels.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
 #define BASSE_X86 1
 #include <immintrin.h>
#else
 #define BASSE_X86 0
#endif

namespace basse
{
namespace
{
// Portable form: independent partial sums let the compiler keep several lanes busy.
float dotGeneric(const float* a, const float* b, int n) noexcept
{
    float acc[8] = {};
    for (int i = 0; i < n; i += 8)
        for (int l = 0; l < 8; ++l)
            acc[l] += a[i + l] * b[i + l];
    return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

void firGeneric(const float* t, int n, const float* x, float* out, int count) noexcept
{
    for (int j = 0; j < count; ++j)
        out[j] = dotGeneric(t, x + j, n);
}

#if BASSE_X86
inline float hsum(__m128 v) noexcept
{
    v = _mm_add_ps(v, _mm_movehl_ps(v, v));
    v = _mm_add_ss(v, _mm_shuffle_ps(v, v, 1));
    return _mm_cvtss_f32(v);
}

float dotSse(const float* a, const float* b, int n) noexcept
{
    __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
    for (int i = 0; i < n; i += 16)
    {
        s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_loadu_ps(a + i + 8), _mm_loadu_ps(b + i + 8)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_loadu_ps(a + i + 12), _mm_loadu_ps(b + i + 12)));
    }
    return hsum(_mm_add_ps(_mm_add_ps(s0, s1), _mm_add_ps(s2, s3)));
}

void firSse(const float* t, int n, const float* x, float* out, int count) noexcept
{
    for (int j = 0; j < count; ++j)
        out[j] = dotSse(t, x + j, n);
}

__attribute__((target("avx2,fma"))) inline float hsum256(__m256 v) noexcept
{
    return hsum(_mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1)));
}

__attribute__((target("avx2,fma"))) float dotAvx2(const float* a, const float* b, int n) noexcept
{
    __m256 s0 = _mm256_setzero_ps(), s1 = s0;
    for (int i = 0; i < n; i += 16)
    {
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), s0);
        s1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), s1);
    }
    return hsum256(_mm256_add_ps(s0, s1));
}

// Thirty-two outputs at a time: each tap is broadcast once and meets four vectors of
// consecutive inputs, so the taps are read once per run instead of once per output.
__attribute__((target("avx2,fma"))) void firAvx2(const float* t, int n, const float* x, float* out,
                                                 int count) noexcept
{
    constexpr int run = 32;
    for (int j0 = 0; j0 < count; j0 += run)
    {
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        const float* xj = x + j0;
        for (int i = 0; i < n; ++i)
        {
            const __m256 tap = _mm256_broadcast_ss(t + i);
            a0 = _mm256_fmadd_ps(tap, _mm256_loadu_ps(xj + i), a0);
            a1 = _mm256_fmadd_ps(tap, _mm256_loadu_ps(xj + i + 8), a1);
            a2 = _mm256_fmadd_ps(tap, _mm256_loadu_ps(xj + i + 16), a2);
            a3 = _mm256_fmadd_ps(tap, _mm256_loadu_ps(xj + i + 24), a3);
        }
        alignas(32) float sums[run];
        _mm256_store_ps(sums, a0);
        _mm256_store_ps(sums + 8, a1);
        _mm256_store_ps(sums + 16, a2);
        _mm256_store_ps(sums + 24, a3);
        const int m = count - j0 < run ? count - j0 : run;
        for (int j = 0; j < m; ++j)
            out[j0 + j] = sums[j];
    }
}

bool cpuHasAvx2Fma() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#endif

constexpr DotKernels kGeneric { dotGeneric, firGeneric, "generic" };
#if BASSE_X86
constexpr DotKernels kSse { dotSse, firSse, "sse2" };
constexpr DotKernels kAvx2 { dotAvx2, firAvx2, "avx2+fma" };
#endif

struct Available
{
    const DotKernels* sets[3] {};
    int count = 0;

    Available() noexcept
    {
#if BASSE_X86
        if (cpuHasAvx2Fma())
            sets[count++] = &kAvx2;
        sets[count++] = &kSse;
#endif
        sets[count++] = &kGeneric;
    }
};

const Available& available() noexcept
{
    static const Available a;
    return a;
}
} // namespace

const DotKernels& dotKernels() noexcept { return *available().sets[0]; }
int numDotKernelSets() noexcept { return available().count; }
const DotKernels& dotKernelSet(int index) noexcept { return *available().sets[index]; }
} // namespace basse
