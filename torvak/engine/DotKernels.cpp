#include "DotKernels.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
 #define BASSE_X86 1
 #include <immintrin.h>
#else
 #define BASSE_X86 0
#endif

// The block kernels split the taps by residue: with L lanes, tap i = L * q + r. For one
// residue the input vector starting at x + j0 + r + L * w serves output vector v (outputs
// j0 + L * v ..) together with tap L * (w - v) + r, for every v at once. So each input
// vector is loaded once and meets V taps held in registers, each tap is broadcast once
// per run, and a run of V * L outputs costs about one load per V multiply-adds instead of
// one (often split across cache lines) per multiply-add. Every output keeps two partial
// sums (even and odd w) so that the adds' latency does not limit the rate.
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

// The residue scheme with V = 4 vectors of 4 lanes: 16 outputs a run.
void firSse(const float* t, int n, const float* x, float* out, int count) noexcept
{
    constexpr int lanes = 4, run = 16;
    const int q = n / lanes;
    const __m128 zero = _mm_setzero_ps();
    for (int j0 = 0; j0 < count; j0 += run)
    {
        __m128 e0 = zero, e1 = zero, e2 = zero, e3 = zero, o0 = zero, o1 = zero, o2 = zero, o3 = zero;
        for (int r = 0; r < lanes; ++r)
        {
            const float* tr = t + r;
            const float* xr = x + j0 + r;
            __m128 t1 = zero, t2 = zero, t3 = zero;
            const auto step = [&](__m128& a0, __m128& a1, __m128& a2, __m128& a3, __m128 t0, int w) {
                const __m128 v = _mm_loadu_ps(xr + lanes * w);
                a0 = _mm_add_ps(a0, _mm_mul_ps(t0, v));
                a1 = _mm_add_ps(a1, _mm_mul_ps(t1, v));
                a2 = _mm_add_ps(a2, _mm_mul_ps(t2, v));
                a3 = _mm_add_ps(a3, _mm_mul_ps(t3, v));
                t3 = t2;
                t2 = t1;
                t1 = t0;
            };
            int w = 0;
            for (; w + 2 <= q; w += 2)
            {
                step(e0, e1, e2, e3, _mm_set1_ps(tr[lanes * w]), w);
                step(o0, o1, o2, o3, _mm_set1_ps(tr[lanes * (w + 1)]), w + 1);
            }
            if (w < q)
                step(e0, e1, e2, e3, _mm_set1_ps(tr[lanes * w]), w), ++w;
            for (int end = q + 3; w < end; ++w)
                step(e0, e1, e2, e3, zero, w);
        }
        alignas(16) float sums[run];
        _mm_store_ps(sums, _mm_add_ps(e0, o0));
        _mm_store_ps(sums + 4, _mm_add_ps(e1, o1));
        _mm_store_ps(sums + 8, _mm_add_ps(e2, o2));
        _mm_store_ps(sums + 12, _mm_add_ps(e3, o3));
        const int m = count - j0 < run ? count - j0 : run;
        for (int j = 0; j < m; ++j)
            out[j0 + j] = sums[j];
    }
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

// The residue scheme for exactly 64 taps (the partitioned cabinet's head), written out in
// full: with the taps known to end at 64, no step meets a zero tap, so a run of 32 outputs
// costs its 256 multiply-adds and nothing else. Even and odd steps keep separate sums, as
// in the general form.
__attribute__((target("avx2,fma"))) void fir64Avx2(const float* t, const float* x, float* out, int count) noexcept
{
    constexpr int lanes = 8, run = 32, q = 8;
    for (int j0 = 0; j0 < count; j0 += run)
    {
        __m256 e[4], o[4];
        for (int v = 0; v < 4; ++v)
            e[v] = o[v] = _mm256_setzero_ps();
#pragma GCC unroll 8
        for (int r = 0; r < lanes; ++r)
        {
            const float* tr = t + r;
            const float* xr = x + j0 + r;
            __m256 taps[q + 3]; // taps[w]: tap lanes * w + r in every lane
#pragma GCC unroll 16
            for (int w = 0; w < q + 3; ++w)
            {
                if (w < q)
                    taps[w] = _mm256_broadcast_ss(tr + lanes * w);
                const __m256 v = _mm256_loadu_ps(xr + lanes * w);
                __m256* acc = (w & 1) == 0 ? e : o;
#pragma GCC unroll 4
                for (int k = 0; k < 4; ++k)
                    if (w - k >= 0 && w - k < q)
                        acc[k] = _mm256_fmadd_ps(taps[w - k], v, acc[k]);
            }
        }
        alignas(32) float sums[run];
        for (int v = 0; v < 4; ++v)
            _mm256_store_ps(sums + 8 * v, _mm256_add_ps(e[v], o[v]));
        const int m = count - j0 < run ? count - j0 : run;
        for (int j = 0; j < m; ++j)
            out[j0 + j] = sums[j];
    }
}

// The residue scheme with V = 4 vectors of 8 lanes: 32 outputs a run.
__attribute__((target("avx2,fma"))) void firAvx2(const float* t, int n, const float* x, float* out,
                                                 int count) noexcept
{
    if (n == 64)
    {
        fir64Avx2(t, x, out, count);
        return;
    }
    constexpr int lanes = 8, run = 32;
    const int q = n / lanes;
    const __m256 zero = _mm256_setzero_ps();
    for (int j0 = 0; j0 < count; j0 += run)
    {
        __m256 e0 = zero, e1 = zero, e2 = zero, e3 = zero, o0 = zero, o1 = zero, o2 = zero, o3 = zero;
        for (int r = 0; r < lanes; ++r)
        {
            const float* tr = t + r;
            const float* xr = x + j0 + r;
            __m256 t1 = zero, t2 = zero, t3 = zero;
#define BASSE_FIR_STEP(a0, a1, a2, a3, tapExpr, w)                                                           \
    {                                                                                                         \
        const __m256 t0 = (tapExpr);                                                                          \
        const __m256 v = _mm256_loadu_ps(xr + lanes * (w));                                                   \
        a0 = _mm256_fmadd_ps(t0, v, a0);                                                                      \
        a1 = _mm256_fmadd_ps(t1, v, a1);                                                                      \
        a2 = _mm256_fmadd_ps(t2, v, a2);                                                                      \
        a3 = _mm256_fmadd_ps(t3, v, a3);                                                                      \
        t3 = t2;                                                                                              \
        t2 = t1;                                                                                              \
        t1 = t0;                                                                                              \
    }
            int w = 0;
            for (; w + 2 <= q; w += 2)
            {
                BASSE_FIR_STEP(e0, e1, e2, e3, _mm256_broadcast_ss(tr + lanes * w), w)
                BASSE_FIR_STEP(o0, o1, o2, o3, _mm256_broadcast_ss(tr + lanes * (w + 1)), w + 1)
            }
            if (w < q)
            {
                BASSE_FIR_STEP(e0, e1, e2, e3, _mm256_broadcast_ss(tr + lanes * w), w)
                ++w;
            }
            for (const int end = q + 3; w < end; ++w)
                BASSE_FIR_STEP(o0, o1, o2, o3, zero, w)
#undef BASSE_FIR_STEP
        }
        alignas(32) float sums[run];
        _mm256_store_ps(sums, _mm256_add_ps(e0, o0));
        _mm256_store_ps(sums + 8, _mm256_add_ps(e1, o1));
        _mm256_store_ps(sums + 16, _mm256_add_ps(e2, o2));
        _mm256_store_ps(sums + 24, _mm256_add_ps(e3, o3));
        const int m = count - j0 < run ? count - j0 : run;
        for (int j = 0; j < m; ++j)
            out[j0 + j] = sums[j];
    }
}

// The same with 16 lanes: a whole 64-sample chunk in one run.
__attribute__((target("avx512f"))) void firAvx512(const float* t, int n, const float* x, float* out,
                                                  int count) noexcept
{
    constexpr int lanes = 16, run = 64;
    const int q = n / lanes;
    const __m512 zero = _mm512_setzero_ps();
    for (int j0 = 0; j0 < count; j0 += run)
    {
        __m512 e0 = zero, e1 = zero, e2 = zero, e3 = zero, o0 = zero, o1 = zero, o2 = zero, o3 = zero;
        for (int r = 0; r < lanes; ++r)
        {
            const float* tr = t + r;
            const float* xr = x + j0 + r;
            __m512 t1 = zero, t2 = zero, t3 = zero;
#define BASSE_FIR_STEP(a0, a1, a2, a3, tapExpr, w)                                                           \
    {                                                                                                         \
        const __m512 t0 = (tapExpr);                                                                          \
        const __m512 v = _mm512_loadu_ps(xr + lanes * (w));                                                   \
        a0 = _mm512_fmadd_ps(t0, v, a0);                                                                      \
        a1 = _mm512_fmadd_ps(t1, v, a1);                                                                      \
        a2 = _mm512_fmadd_ps(t2, v, a2);                                                                      \
        a3 = _mm512_fmadd_ps(t3, v, a3);                                                                      \
        t3 = t2;                                                                                              \
        t2 = t1;                                                                                              \
        t1 = t0;                                                                                              \
    }
            int w = 0;
            for (; w + 2 <= q; w += 2)
            {
                BASSE_FIR_STEP(e0, e1, e2, e3, _mm512_set1_ps(tr[lanes * w]), w)
                BASSE_FIR_STEP(o0, o1, o2, o3, _mm512_set1_ps(tr[lanes * (w + 1)]), w + 1)
            }
            if (w < q)
            {
                BASSE_FIR_STEP(e0, e1, e2, e3, _mm512_set1_ps(tr[lanes * w]), w)
                ++w;
            }
            for (const int end = q + 3; w < end; ++w)
                BASSE_FIR_STEP(o0, o1, o2, o3, zero, w)
#undef BASSE_FIR_STEP
        }
        alignas(64) float sums[run];
        _mm512_store_ps(sums, _mm512_add_ps(e0, o0));
        _mm512_store_ps(sums + 16, _mm512_add_ps(e1, o1));
        _mm512_store_ps(sums + 32, _mm512_add_ps(e2, o2));
        _mm512_store_ps(sums + 48, _mm512_add_ps(e3, o3));
        const int m = count - j0 < run ? count - j0 : run;
        for (int j = 0; j < m; ++j)
            out[j0 + j] = sums[j];
    }
}

bool cpuHasAvx512() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}
#endif

constexpr DotKernels kGeneric { dotGeneric, firGeneric, "generic" };
#if BASSE_X86
constexpr DotKernels kSse { dotSse, firSse, "sse2" };
constexpr DotKernels kAvx2 { dotAvx2, firAvx2, "avx2+fma" };
constexpr DotKernels kAvx512 { dotAvx2, firAvx512, "avx512f" };
#endif

struct Available
{
    const DotKernels* sets[4] {};
    int count = 0;

    Available() noexcept
    {
#if BASSE_X86
        // The 512-bit kernel is faster on its own, but inside the engine it was measured
        // no faster than the 256-bit one (the wide units slow the code around it), so it
        // is offered second.
        if (cpuHasAvx2Fma())
            sets[count++] = &kAvx2;
        if (cpuHasAvx2Fma() && cpuHasAvx512())
            sets[count++] = &kAvx512;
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

bool cpuHasAvx2Fma() noexcept
{
#if BASSE_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

const DotKernels& dotKernels() noexcept { return *available().sets[0]; }
int numDotKernelSets() noexcept { return available().count; }
const DotKernels& dotKernelSet(int index) noexcept { return *available().sets[index]; }
} // namespace basse
