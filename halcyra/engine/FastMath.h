#pragma once

// Cheap replacements for the transcendental calls of the per-sample code. Each is accurate
// far below anything audible (see the engine tests for the bounds) and costs a few
// multiplies instead of a library call.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace halcyra::fast
{
// sin(2 pi x) for any x; exact to about 4e-6.
inline float sinCycle(float x) noexcept
{
    // Fold to [-0.25, 0.25] cycles, where the odd series converges quickly.
    float q = x - std::floor(x + 0.5f); // [-0.5, 0.5)
    if (q > 0.25f)
        q = 0.5f - q;
    else if (q < -0.25f)
        q = -0.5f - q;
    const float t = 6.283185307f * q;
    const float t2 = t * t;
    return t * (1.0f + t2 * (-1.0f / 6.0f + t2 * (1.0f / 120.0f + t2 * (-1.0f / 5040.0f + t2 * (1.0f / 362880.0f)))));
}

// sin(2 pi x) for a phase x in [0, 1). Free of branches (a compare turned into a number, a
// min and a max), so loops over several oscillators vectorise.
inline float sinPhase(float x) noexcept
{
    const float q = x - (float) (x > 0.5f); // [-0.5, 0.5]
    // Fold into [-0.25, 0.25], where sin(2 pi q) keeps its value.
    const float a = 0.5f - q, b = -0.5f - q;
    const float lo = q < a ? q : a;
    const float r = lo > b ? lo : b;
    const float t = 6.283185307f * r;
    const float t2 = t * t;
    return t * (1.0f + t2 * (-1.0f / 6.0f + t2 * (1.0f / 120.0f + t2 * (-1.0f / 5040.0f + t2 * (1.0f / 362880.0f)))));
}

// sin(pi x) for x in [0, 1]: the half-cycle windows of the delay heads.
inline float sinHalfCycle(float x) noexcept
{
    const float q = x > 0.5f ? 1.0f - x : x; // [0, 0.5]: sin(pi q) is symmetric about 0.5
    const float t = 3.141592654f * (q > 0.25f ? 0.5f - q : q);
    const float t2 = t * t;
    // Below a quarter: sin directly; above: cos of the remainder.
    if (q > 0.25f)
        return 1.0f + t2 * (-0.5f + t2 * (1.0f / 24.0f + t2 * (-1.0f / 720.0f + t2 * (1.0f / 40320.0f))));
    return t * (1.0f + t2 * (-1.0f / 6.0f + t2 * (1.0f / 120.0f + t2 * (-1.0f / 5040.0f + t2 * (1.0f / 362880.0f)))));
}

// tanh(x) within 1.3e-4 (Pade approximant, limited to +-1 where it would overshoot). Only
// min and max, no branches: its input is often noise.
inline float tanh(float x) noexcept
{
    x = x < 4.97f ? x : 4.97f;
    x = x > -4.97f ? x : -4.97f;
    const float x2 = x * x;
    const float y = x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2)))
                    / (135135.0f + x2 * (62370.0f + x2 * (3150.0f + 28.0f * x2)));
    const float hi = y < 1.0f ? y : 1.0f;
    return hi > -1.0f ? hi : -1.0f;
}

// 2 to the power z for z in [-126, 127], within 2e-7 of it relative. Free of branches and
// library calls, so loops over it vectorise.
inline float exp2(float z) noexcept
{
    z = z > -126.0f ? z : -126.0f;
    z = z < 127.0f ? z : 127.0f;
    // Nearest whole number by the 1.5 * 2^23 trick, then 2^f for f in [-0.5, 0.5].
    const float r = (z + 12582912.0f) - 12582912.0f;
    const float f = z - r;
    const float p = 1.0f + f * (0.6931471806f + f * (0.2402265070f + f * (0.05550410866f + f * (0.009618129108f
                              + f * (0.001333355815f + f * 0.0001540353039f)))));
    const std::uint32_t bits = (std::uint32_t) ((int) r + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

// log2(x) for a positive, finite x, within 1.2e-7 of it times max(1, |log2 x|). Free of
// branches, like exp2.
inline float log2(float x) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)): the series in t = (m - 1) / (m + 1) then
    // needs only a few terms (|t| <= 0.172).
    const std::uint32_t shifted = bits + (0x3f800000u - 0x3f3504f3u); // moves sqrt(1/2) onto 1
    const int e = (int) (shifted >> 23) - 127;
    const std::uint32_t mbits = (shifted & 0x007fffffu) + 0x3f3504f3u;
    float m;
    std::memcpy(&m, &mbits, sizeof m);
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = t * (2.885390082f + t2 * (0.9617966940f + t2 * (0.5770780164f + t2 * (0.4121985831f + t2 * 0.3205988979f))));
    return (float) e + series;
}

// x to the power y for x > 0, as exp2(y log2 x), while y log2 x stays within [-126, 127]:
// relative error below 5e-7 where |y log2 x| is below 4 (the glue stage's range).
inline float pow(float x, float y) noexcept { return exp2(y * log2(x)); }

// Rounds half away from zero, as std::round, for |v| < 2^31: in float and without branches,
// so loops over it vectorise. v - trunc(v) is exact, and so is its comparison with one half.
inline float roundHalfAway(float v) noexcept
{
    const float t = (float) (int) v;
    const float up = std::abs(v - t) >= 0.5f ? 1.0f : 0.0f;
    return t + std::copysign(up, v);
}

// c ? a : b without a jump (bit masks), for conditions that flip at random.
inline float pick(bool c, float a, float b) noexcept
{
    std::uint32_t ua, ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    const std::uint32_t mask = 0u - (std::uint32_t) c;
    const std::uint32_t r = (ua & mask) | (ub & ~mask);
    float out;
    std::memcpy(&out, &r, sizeof out);
    return out;
}

} // namespace halcyra::fast

namespace halcyra::fast
{
// The framework's Random generator (seed = seed * 0x5deece66d + 11 modulo 2^48) stepped
// inline. Its k-th next seed is an affine function of the seed as well, so a loop can work
// out the next few values side by side instead of one after another.
namespace random
{
constexpr std::uint64_t kMask = 0xffffffffffffULL;
struct Jump
{
    std::uint64_t mul, add;
};
constexpr Jump jump(int k)
{
    Jump j { 1, 0 };
    for (int i = 0; i < k; ++i)
        j = { (j.mul * 0x5deece66dULL) & kMask, (j.add * 0x5deece66dULL + 11) & kMask };
    return j;
}
constexpr Jump kJumps[5] = { jump(0), jump(1), jump(2), jump(3), jump(4) };

// The seed k steps on (k up to 4).
inline std::uint64_t ahead(std::uint64_t seed, int k) noexcept { return (seed * kJumps[k].mul + kJumps[k].add) & kMask; }
// The values Random::nextInt, nextFloat and nextBool return on reaching a seed.
inline int intOf(std::uint64_t seed) noexcept { return (int) (seed >> 16); }
inline float floatOf(std::uint64_t seed) noexcept
{
    // The division by 2^32 done as the exact multiply.
    const float r = (float) (std::uint32_t) intOf(seed) * 2.3283064365386963e-10f;
    return r == 1.0f ? 1.0f - 1.1920928955078125e-07f : r;
}
inline bool boolOf(std::uint64_t seed) noexcept { return (intOf(seed) & 0x40000000) != 0; }
} // namespace random

// The sine and cosine of an angle that grows by a fixed step every sample: one complex
// multiply per sample instead of a sine. Anchor it to the true angle now and then (every
// few hundred samples) so rounding cannot build up.
struct Rotor
{
    float c = 1.0f, s = 0.0f;
    float stepC = 1.0f, stepS = 0.0f;

    void setStep(double radians)
    {
        stepC = (float) std::cos(radians);
        stepS = (float) std::sin(radians);
    }
    // The angle as a fraction of a full turn, in [0, 1).
    void anchor(float turns) noexcept
    {
        s = sinPhase(turns);
        const float quarter = turns + 0.25f;
        c = sinPhase(quarter >= 1.0f ? quarter - 1.0f : quarter);
    }
    void advance() noexcept
    {
        const float nc = c * stepC - s * stepS;
        s = s * stepC + c * stepS;
        c = nc;
    }
};
} // namespace halcyra::fast
