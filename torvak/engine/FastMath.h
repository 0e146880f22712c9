#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Single-precision functions the per-sample chain calls many times per sample, written
// inline: libm's tanhf goes through expm1f and costs about 30 ns a call, which alone
// would use up the engine's whole time budget. Accuracy stays within a few float ulps.
namespace basse
{
// e^x for 0 <= x <= 88, to about one ulp.
inline float expNonNegative(float x) noexcept
{
    constexpr float log2e = 1.44269504088896341f;
    constexpr float ln2Hi = 0.693145751953125f; // few mantissa bits: n * ln2Hi is exact
    constexpr float ln2Lo = 1.428606765330187045e-6f;
    constexpr float roundMagic = 12582912.0f;   // 1.5 * 2^23: adding it rounds to an integer
    const float fn = (x * log2e + roundMagic) - roundMagic;
    const float r = (x - fn * ln2Hi) - fn * ln2Lo; // |r| <= ln2 / 2
    // Chebyshev fit of e^r on [-ln2/2, ln2/2], relative error below 2e-9.
    float p = 0.0013941108434f;
    p = p * r + 0.00837512639815f;
    p = p * r + 0.0416663528968f;
    p = p * r + 0.166664155147f;
    p = p * r + 0.500000004712f;
    p = p * r + 1.00000003772f;
    p = p * r + 1.0f;
    const auto bits = (std::uint32_t) ((int) fn + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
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
