#pragma once

// Four-lane float and int vectors (the compilers' vector extensions: SSE registers on
// x86-64, whatever the target offers elsewhere) and the few operations the engine's
// per-line loops need beyond ordinary arithmetic.

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The engine's hot functions are built twice, for processors with AVX2 and for any
// x86-64, and the loader picks the one the processor can run. Both do the same arithmetic
// (no fused multiply-adds), so they give the same output; the wider one only takes fewer
// instructions for it. HALCYRA_HOT marks the definitions; Clang also wants the first
// declaration marked (HALCYRA_HOT_DECL), which GCC takes as a request for the versions
// in every file that calls them. Helpers the versions should take in, lambdas among them,
// are marked HALCYRA_INLINE so that each version has its own rather than calling the plain one.
// Under ThreadSanitizer there is one version: the loader runs the version pickers before
// the sanitizer's runtime is up, and their instrumented entry crashes the program.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HALCYRA_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define HALCYRA_UNDER_TSAN 1
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && ! defined(HALCYRA_UNDER_TSAN)
#define HALCYRA_HOT __attribute__((target_clones("avx2", "default")))
#define HALCYRA_INLINE __attribute__((always_inline))
#if defined(__clang__)
#define HALCYRA_HOT_DECL HALCYRA_HOT
#else
#define HALCYRA_HOT_DECL
#endif
#else
#define HALCYRA_HOT
#define HALCYRA_HOT_DECL
#define HALCYRA_INLINE
#endif

namespace halcyra::simd
{
typedef float f4 __attribute__((vector_size(16)));
typedef int i4 __attribute__((vector_size(16)));

inline f4 load(const float* p) noexcept
{
    f4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline i4 load(const int* p) noexcept
{
    i4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(float* p, f4 v) noexcept { std::memcpy(p, &v, sizeof v); }
inline void store(int* p, i4 v) noexcept { std::memcpy(p, &v, sizeof v); }
inline f4 splat(float x) noexcept { return f4 { x, x, x, x }; }

// The same lane rules as the scalar a < b ? a : b and a > b ? a : b.
inline f4 min(f4 a, f4 b) noexcept { return a < b ? a : b; }
inline f4 max(f4 a, f4 b) noexcept { return a > b ? a : b; }

inline i4 truncate(f4 v) noexcept { return __builtin_convertvector(v, i4); }
inline f4 toFloat(i4 v) noexcept { return __builtin_convertvector(v, f4); }

// All four lanes of a comparison's mask set.
inline bool all(i4 mask) noexcept
{
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_castsi128_ps((__m128i) mask)) == 0xf;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}

// Rows r[0..3] become columns: afterwards r[k][j] holds what r[j][k] held.
inline void transpose(f4* r) noexcept
{
    const f4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const f4 t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const f4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const f4 t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Lane k of lo and hi: d[k][q[k]] and d[k][q[k] + 1], two neighbouring samples of four
// buffers.
inline void loadPairs(const float* const* d, i4 q, f4& lo, f4& hi) noexcept
{
#if defined(__SSE2__)
    __m128 a = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(d[0] + q[0]));
    a = _mm_loadh_pi(a, reinterpret_cast<const __m64*>(d[1] + q[1]));
    __m128 b = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(d[2] + q[2]));
    b = _mm_loadh_pi(b, reinterpret_cast<const __m64*>(d[3] + q[3]));
    lo = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    hi = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
#else
    lo = f4 { d[0][q[0]], d[1][q[1]], d[2][q[2]], d[3][q[3]] };
    hi = f4 { d[0][q[0] + 1], d[1][q[1] + 1], d[2][q[2] + 1], d[3][q[3] + 1] };
#endif
}
} // namespace halcyra::simd
