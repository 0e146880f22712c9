#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Single-precision functions the per-sample chain calls many times per sample, written
// inline: libm's tanhf goes through expm1f and costs about 30 ns a call, which alone
// would use up the engine's whole time budget. Accuracy stays within a few float ulps.
// For the small helpers of the chain's loops: inlined before the compiler decides what
// to keep in registers, so their states (held in the caller's locals) stay there.
#define BASSE_ALWAYS_INLINE inline __attribute__((always_inline))

namespace basse
{
// Adding this rounds a float of magnitude below 2^22 to an integer n, which then sits in
// the sum's low mantissa bits.
inline constexpr float kRoundMagic = 12582912.0f; // 1.5 * 2^23

// 2^n, for n in -126..127 held as n + kRoundMagic. The integer is read from the bits
// rather than by converting the float, which for a NaN would be undefined behaviour (and
// lets an optimiser drop the NaN); a NaN gives some power of two, and the NaN survives in
// the polynomial it scales.
inline float powerOfTwo(float shifted) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const std::uint32_t exponent = (bits - 0x4b400000u + 127u) << 23;
    float v;
    std::memcpy(&v, &exponent, sizeof v);
    return v;
}

// e^x for -87 <= x <= 88 (not checked), to about one ulp.
inline float expInRange(float x) noexcept
{
    constexpr float log2e = 1.44269504088896341f;
    constexpr float ln2Hi = 0.693145751953125f; // few mantissa bits: n * ln2Hi is exact
    constexpr float ln2Lo = 1.428606765330187045e-6f;
    constexpr float roundMagic = kRoundMagic;
    const float shifted = x * log2e + roundMagic;
    const float fn = shifted - roundMagic;
    const float r = (x - fn * ln2Hi) - fn * ln2Lo; // |r| <= ln2 / 2
    // Chebyshev fit of e^r on [-ln2/2, ln2/2], relative error below 2e-9.
    float p = 0.0013941108434f;
    p = p * r + 0.00837512639815f;
    p = p * r + 0.0416663528968f;
    p = p * r + 0.166664155147f;
    p = p * r + 0.500000004712f;
    p = p * r + 1.00000003772f;
    p = p * r + 1.0f;
    return p * powerOfTwo(shifted);
}

// e^x for 0 <= x <= 88, to about one ulp.
inline float expNonNegative(float x) noexcept { return expInRange(x); }

// e^x for -87 <= x <= 88 (limited to that range), to about one ulp; branch-free, so a loop
// of it vectorises.
inline float exp(float x) noexcept { return expInRange(std::min(std::max(x, -87.0f), 88.0f)); }

// 2^x for -126 <= x <= 127 (limited to that range), to about one ulp.
inline float exp2(float x) noexcept
{
    constexpr float roundMagic = kRoundMagic;
    x = std::min(std::max(x, -126.0f), 127.0f);
    const float shifted = x + roundMagic;
    const float fn = shifted - roundMagic;
    const float r = (x - fn) * 0.693147180559945309f; // |r| <= ln2 / 2
    float p = 0.0013941108434f;
    p = p * r + 0.00837512639815f;
    p = p * r + 0.0416663528968f;
    p = p * r + 0.166664155147f;
    p = p * r + 0.500000004712f;
    p = p * r + 1.00000003772f;
    p = p * r + 1.0f;
    return p * powerOfTwo(shifted);
}

// Natural logarithm of a positive normal float, to about one ulp (Cephes' logf).
inline float log(float x) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int e = (int) (bits >> 23) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u; // the mantissa as a value in 1..2
    float m;
    std::memcpy(&m, &bits, sizeof m);
    // Centre the mantissa on 1: m in sqrt(1/2)..sqrt(2).
    const bool high = m > 1.41421356237f;
    m = high ? 0.5f * m : m;
    e = high ? e + 1 : e;
    const float z = m - 1.0f;
    const float zz = z * z;
    float p = 7.0376836292e-2f;
    p = p * z - 1.1514610310e-1f;
    p = p * z + 1.1676998740e-1f;
    p = p * z - 1.2420140846e-1f;
    p = p * z + 1.4249322787e-1f;
    p = p * z - 1.6668057665e-1f;
    p = p * z + 2.0000714765e-1f;
    p = p * z - 2.4999993993e-1f;
    p = p * z + 3.3333331174e-1f;
    const float fe = (float) e;
    float y = p * z * zz;
    y += -2.12194440e-4f * fe;
    y += -0.5f * zz;
    return (z + y) + 0.693359375f * fe;
}

// tan(x) for 0 <= x < pi/2 as a fraction num / den, to a few ulps (Cephes' tanf
// polynomial on 0..pi/4, and tan(x) = 1 / tan(pi/2 - x) above it). A caller that divides
// anyway can fold the fraction into its own division.
inline void tanFirstQuadrant(float x, float& num, float& den) noexcept
{
    constexpr float halfPiHi = 1.5707963705062866f; // the float nearest pi/2
    constexpr float halfPiLo = -4.37113900018624283e-8f;
    const bool upper = x > 0.785398163397448310f;
    const float y = upper ? (halfPiHi - x) + halfPiLo : x; // exact subtraction above pi/4
    const float z = y * y;
    float p = 9.38540185543e-3f;
    p = p * z + 3.11992232697e-3f;
    p = p * z + 2.44301354525e-2f;
    p = p * z + 5.34112807005e-2f;
    p = p * z + 1.33387994085e-1f;
    p = p * z + 3.33331568548e-1f;
    const float t = p * z * y + y;
    num = upper ? 1.0f : t;
    den = upper ? t : 1.0f;
}

inline float tanFirstQuadrant(float x) noexcept
{
    float num, den;
    tanFirstQuadrant(x, num, den);
    return num / den;
}

// sin(2 pi p) for any p of moderate size: reduced to a quarter cycle, then a polynomial.
inline float sinTwoPi(float p) noexcept
{
    constexpr float roundMagic = kRoundMagic;
    float q = p - ((p + roundMagic) - roundMagic); // -0.5 .. 0.5 cycles
    q = q > 0.25f ? 0.5f - q : q;
    q = q < -0.25f ? -0.5f - q : q;
    const float x = q * 6.28318530717958648f; // -pi/2 .. pi/2
    const float z = x * x;
    float s = -2.50521083854e-8f;
    s = s * z + 2.75573192240e-6f;
    s = s * z - 1.98412698413e-4f;
    s = s * z + 8.33333333333e-3f;
    s = s * z - 1.66666666667e-1f;
    return x + x * z * s;
}

// tanh(x): an odd polynomial near 0, 1 - 2 / (e^2|x| + 1) elsewhere. Both are computed
// and one is chosen, so there is no branch to mispredict on audio.
inline float tanh(float x) noexcept
{
    const float ax = std::abs(x);
    const float t = x * x;
    // tanh(x) / x as a polynomial in x^2 for |x| < 0.625, relative error below 4e-9.
    float p = -0.00565713518438f;
    p = p * t + 0.0205881914546f;
    p = p * t - 0.0537201076566f;
    p = p * t + 0.133311140557f;
    p = p * t - 0.333332598629f;
    p = p * t + 0.999999996023f;
    const float nearZero = x * p;
    // Past |x| = 10 tanh rounds to 1 in single precision; the clamp keeps e^2|x| finite
    // (std::min, unlike fmin, lets a NaN through, as tanhf does).
    const float e = expNonNegative(std::min(2.0f * ax, 20.0f));
    const float far = std::copysign(1.0f - 2.0f / (e + 1.0f), x);
    return ax < 0.625f ? nearZero : far;
}
} // namespace basse
