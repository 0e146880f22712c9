#pragma once
// Test signals shared by every product's tests.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

namespace vantor::test
{
inline constexpr double kTwoPi = 6.283185307179586476925286766559;

inline void fillSine(juce::AudioBuffer<float>& b, double rate, double hz, float amp, double phase0 = 0.0)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const auto v = (float) (amp * std::sin(phase0 + kTwoPi * hz * i / rate));
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample(c, i, v);
    }
}

inline void fillSquare(juce::AudioBuffer<float>& b, double rate, double hz, float amp)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double ph = std::fmod(hz * i / rate, 1.0);
        const float v = ph < 0.5 ? amp : -amp;
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample(c, i, v);
    }
}

// Deterministic white noise in [-amp, amp], different per channel.
inline void fillNoise(juce::AudioBuffer<float>& b, float amp, std::uint32_t seed = 1)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        std::uint32_t s = seed * 747796405u + 2891336453u * (std::uint32_t) (c + 1);
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            s = s * 1664525u + 1013904223u;
            b.setSample(c, i, amp * ((float) (s >> 8) / 8388608.0f - 1.0f));
        }
    }
}

// A plucked bass riff (E1, G1, A1, E2 notes with decaying harmonics), the same on every
// channel: a realistic input for amp and lo-fi processing.
inline void fillBassRiff(juce::AudioBuffer<float>& b, double rate, float amp = 0.5f)
{
    static constexpr double notes[] = { 41.2034, 41.2034, 48.9994, 55.0, 82.4069, 55.0, 48.9994, 41.2034 };
    const int noteLen = std::max(1, (int) (rate * 0.25));
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const int n = (i / noteLen) % 8;
        const double t = (double) (i % noteLen) / rate;
        const double f = notes[n];
        const double env = std::exp(-t * 6.0) * std::min(1.0, t * 400.0);
        double v = 0.0;
        for (int h = 1; h <= 8; ++h)
            v += std::sin(kTwoPi * f * h * t) / (double) h * std::exp(-t * h * 1.5);
        const auto s = (float) (amp * 0.7 * env * v);
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample(c, i, s);
    }
}

// Linear ramp from -amp to +amp over the buffer (useful to see time reversal).
inline void fillRamp(juce::AudioBuffer<float>& b, float amp)
{
    const int n = b.getNumSamples();
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample(c, i, amp * (2.0f * (float) i / (float) std::max(1, n - 1) - 1.0f));
}
} // namespace vantor::test
