#pragma once

#include "FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Per-sample building blocks of the engine's chain, kept free of engine state so each
// can be exercised on its own.
namespace basse
{
// No filter is designed above this fraction of the sample rate: the framework's formulas
// give unstable or NaN coefficients at and past Nyquist, which a fixed frequency such as
// the output low-pass's 4600 Hz passes at 8 kHz.
inline constexpr double kTopDesignFraction = 0.45;

inline float belowNyquist(double hz, double sampleRate) noexcept
{
    return (float) std::min(hz, kTopDesignFraction * sampleRate);
}

// Input as the chain takes it: a sample that is not a number (NaN or infinite) is silence,
// so it never reaches a state, and a finite one is limited to +-kInputLimit (+80 dBFS),
// far above any real signal and low enough that no state of the chain can overflow.
inline constexpr float kInputLimit = 1.0e4f;

inline float sanitiseInput(float x) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const bool finite = (bits & 0x7f800000u) != 0x7f800000u; // read from the bits: kept under any maths flags
    return finite ? std::min(std::max(x, -kInputLimit), kInputLimit) : 0.0f;
}

// A second-order section: a framework coefficient object and the state of
// juce::dsp::IIR::Filter<float> (transposed direct form II). The chain runs it in steps
// (BlockFilters.h); processSample is the framework's arithmetic for one sample.
struct Biquad
{
    // A pass-through design until a real one is given.
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients { new juce::dsp::IIR::Coefficients<float>(1, 0, 0, 1, 0, 0) };
    float s1 = 0.0f, s2 = 0.0f;

    float processSample(float x) noexcept
    {
        const float* c = coefficients->getRawCoefficients();
        const float y = c[0] * x + s1;
        s1 = c[1] * x - c[3] * y + s2;
        s2 = c[2] * x - c[4] * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    // Flushes state at or below 1e-8 in magnitude, as the framework filter does.
    void snapToZero() noexcept
    {
        juce::dsp::util::snapToZero(s1);
        juce::dsp::util::snapToZero(s2);
    }
};

// The framework's linear smoothed value, able to hand out a run of its next values at
// once, exactly as that many getNextValue() calls would give them, with several ramps'
// additions interleaved (each ramp is a chain of dependent additions, which one at a time
// would leave the processor waiting).
class Ramp : public juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
{
    using Base = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

public:
    // As the framework's: a new target restarts the ramp; the step is worked out as the
    // framework works out its own (which it keeps private).
    void setTargetValue(float newValue) noexcept
    {
        const bool restarts = newValue != target;
        Base::setTargetValue(newValue);
        if (restarts && countdown > 0)
            stepSize = (target - currentValue) / (float) countdown;
    }

    // The next len values of each of N ramps.
    template <std::size_t N>
    static void take(Ramp* const (&ramps)[N], float* const (&out)[N], int len) noexcept
    {
        bool any = false;
        for (auto* r : ramps)
            any = any || r->isSmoothing();
        if (! any)
        {
            for (std::size_t n = 0; n < N; ++n)
                std::fill(out[n], out[n] + len, ramps[n]->target);
            return;
        }
        float value[N], step[N], goal[N];
        int left[N];
        for (std::size_t n = 0; n < N; ++n)
        {
            value[n] = ramps[n]->currentValue;
            step[n] = ramps[n]->stepSize;
            goal[n] = ramps[n]->target;
            left[n] = ramps[n]->countdown;
        }
        for (int j = 0; j < len; ++j)
            for (std::size_t n = 0; n < N; ++n)
            {
                // getNextValue(): at rest the target; else one step, the last landing on it.
                if (left[n] > 0)
                {
                    --left[n];
                    value[n] = left[n] > 0 ? value[n] + step[n] : goal[n];
                    out[n][j] = value[n];
                }
                else
                    out[n][j] = goal[n];
            }
        for (std::size_t n = 0; n < N; ++n)
        {
            ramps[n]->currentValue = value[n];
            ramps[n]->countdown = left[n];
        }
    }

private:
    float stepSize = 0.0f;
};

// True when a phase at `phase` (0 <= phase < 1) that gains `step` (>= 0) `count` times in
// single precision cannot reach 1: its wrap test would never fire, so a loop may leave it
// out and keep only the additions, with the same results. Each addition rounds by at most
// half a unit in the last place of 1, which the margin covers.
inline bool staysBelowOne(float phase, float step, int count) noexcept
{
    return (double) phase + (double) count * ((double) step + 6.0e-8) < 1.0 - 1.0e-6;
}

// The fuzz's waveshaper: a biased tanh (even harmonics) over a hard-clipped edge.
inline float fuzzShape(float v) noexcept
{
    return 0.68f * basse::tanh(0.22f * v * v + 2.0f * v) + 0.32f * juce::jlimit(-1.0f, 1.0f, 1.5f * v);
}

// Passes everything below 0.9 and bends the rest so the result never exceeds 1.
inline float softClip(float z) noexcept
{
    const float a = std::abs(z);
    const float bent = std::copysign(0.9f + 0.1f * basse::tanh(3.0f * (a - 0.9f)), z);
    return a < 0.9f ? z : bent;
}

// Trapezoidal state-variable filter; the coefficients are shared by both channels.
// Besides a1..a3 and the damping it keeps the two diagonal terms of the state update
// svfStep uses.
struct SvfCoefs
{
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, damping = 1.41f;
    float m11 = -1.0f, m22 = 1.0f; // 2 a1 - 1 and 1 - 2 a3
};

// From g = tan(pi fc / fs) given as num / den: a1 = 1 / (1 + g (g + damping)) = den^2 / q,
// a2 = g a1 = num den / q and a3 = g a2 = num^2 / q with q = den^2 + num (num + damping
// den), one division in all.
BASSE_ALWAYS_INLINE SvfCoefs svfFromTan(float num, float den, float reso) noexcept
{
    SvfCoefs c;
    c.damping = 1.41f - 1.35f * reso; // 0.06 at full resonance: still damped, so stable
    const float inv = 1.0f / (den * den + num * (num + c.damping * den));
    c.a1 = den * den * inv;
    c.a2 = num * den * inv;
    c.a3 = num * num * inv;
    c.m11 = 2.0f * c.a1 - 1.0f;
    c.m22 = 1.0f - 2.0f * c.a3;
    return c;
}

inline SvfCoefs svfDesign(float cutoffHz, float sampleRate, float reso) noexcept
{
    float num, den;
    tanFirstQuadrant(juce::MathConstants<float>::pi / sampleRate * cutoffHz, num, den);
    return svfFromTan(num, den, reso);
}

// One sample; mode 0 low-pass, 1 band-pass, 2 high-pass. The trapezoidal update
// (t = v - ic2, band = a1 ic1 + a2 t, low = ic2 + a2 ic1 + a3 t, ic1' = 2 band - ic1,
// ic2' = 2 low - ic2) written out as a linear update of the two states,
//   ic1' = (2 a1 - 1) ic1 - 2 a2 ic2 + 2 a2 v,  ic2' = 2 a2 ic1 + (1 - 2 a3) ic2 + 2 a3 v,
// so that each new state is one multiply-add deep in the old ones.
BASSE_ALWAYS_INLINE float svfStep(float& ic1, float& ic2, float v, const SvfCoefs& c, int mode) noexcept
{
    const float i1 = ic1, i2 = ic2;
    const float band = (c.a1 * i1 - c.a2 * i2) + c.a2 * v;
    const float low = (c.a2 * i1 + (1.0f - c.a3) * i2) + c.a3 * v;
    ic1 = (c.m11 * i1 - (2.0f * c.a2) * i2) + (2.0f * c.a2) * v;
    ic2 = ((2.0f * c.a2) * i1 + c.m22 * i2) + (2.0f * c.a3) * v;
    return mode == 0 ? low : mode == 1 ? band : v - c.damping * band - low;
}

// Chorus delay in samples for an LFO value in -1..1: 0.5 ms plus up to 2 ms (depth 0)
// or 11 ms (depth 1).
inline float chorusDelay(float lfo, float depth, float sampleRate) noexcept
{
    return ((9.0f * depth + 2.0f) * (0.5f * lfo + 0.5f) + 0.5f) * 0.001f * sampleRate;
}

// Writes v into the delay line, reads `delay` samples back with linear interpolation and
// mixes: v * (1 - mix / 2) + delayed * mix.
inline float chorusStep(float* line, int len, int& pos, float v, float delay, float mix) noexcept
{
    line[pos] = v;
    float r = (float) pos - delay;
    while (r < 0.0f)
        r += (float) len;
    const int i = (int) r;
    const float f = r - (float) i;
    // r is below len already; the wraps are written as compares (an integer modulo
    // would cost more than the rest of the step).
    const int i0 = i < len ? i : i % len;
    const int i1 = i0 + 1 < len ? i0 + 1 : 0;
    const float a = line[i0];
    const float c = line[i1];
    if (++pos == len)
        pos = 0;
    return v * (1.0f - 0.5f * mix) + (a + f * (c - a)) * mix;
}

// Phaser all-pass coefficient for an LFO value in -1..1.
inline float phaserCoef(float lfo, float depth) noexcept { return (0.5f + 0.5f * lfo) * 0.85f * depth + 0.1f; }

// Four first-order all-passes in series, mixed as y4 * mix + v * (1 - mix / 2). Each
// section's update s' = u + c y with y = s - c u is written as s' = c s + (1 - c^2) u
// (keep = 1 - c^2), one multiply-add deep in s.
BASSE_ALWAYS_INLINE float phaserStep(float* state, float v, float coef, float keep, float mix) noexcept
{
    float u = v;
    for (int i = 0; i < 4; ++i)
    {
        const float y = state[i] - coef * u;
        state[i] = coef * state[i] + keep * u;
        u = y;
    }
    return u * mix + v * (1.0f - 0.5f * mix);
}

inline float phaserStep(std::array<float, 4>& state, float v, float coef, float mix) noexcept
{
    return phaserStep(state.data(), v, coef, 1.0f - coef * coef, mix);
}
} // namespace basse
