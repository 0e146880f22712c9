/*
 * Reduces rendered audio to single numbers or a yes/no that a test can compare with a bound. The
 * buffer versions work on a range, where a negative length means from the start position to the
 * end; the RMS one hands its channel's samples to the pointer version. Levels are linear
 * amplitudes, and only the decibel conversion changes the scale.
 */
#pragma once
// Measurements on rendered audio.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vantor::test
{
inline bool allFinite(const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite(b.getSample(c, i)))
                return false;
    return true;
}

inline float peak(const juce::AudioBuffer<float>& b, int start = 0, int num = -1)
{
    if (num < 0)
        num = b.getNumSamples() - start;
    float p = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        p = std::max(p, b.getMagnitude(c, start, num));
    return p;
}

inline double rms(const float* x, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += (double) x[i] * x[i];
    // An empty range gives 0 instead of dividing by zero.
    return n > 0 ? std::sqrt(s / n) : 0.0;
}

inline double rms(const juce::AudioBuffer<float>& b, int channel, int start = 0, int num = -1)
{
    if (num < 0)
        num = b.getNumSamples() - start;
    return rms(b.getReadPointer(channel, start), num);
}

// The floor keeps silence out of the logarithm: 0 gives -240 dB, not minus infinity.
inline double toDb(double x) { return 20.0 * std::log10(std::max(x, 1.0e-12)); }

// Amplitude of one frequency component (Goertzel on a Hann window), for tone checks.
inline double toneAmplitude(const float* x, int n, double rate, double hz)
{
    const double w = 2.0 * 3.14159265358979323846 * hz / rate;
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double win = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * i / std::max(1, n - 1));
        re += win * x[i] * std::cos(w * i);
        im -= win * x[i] * std::sin(w * i);
        wsum += win;
    }
    // A real sine splits evenly between positive and negative frequency, hence the 2; dividing by
    // the window's sum cancels its gain. A long sine of amplitude 0.5 at hz reads about 0.5.
    return wsum > 0.0 ? 2.0 * std::sqrt(re * re + im * im) / wsum : 0.0;
}

// Largest absolute difference between two buffers over their common size.
inline float maxAbsDiff(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float d = 0.0f;
    const int ch = std::min(a.getNumChannels(), b.getNumChannels());
    const int n = std::min(a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < ch; ++c)
        for (int i = 0; i < n; ++i)
            d = std::max(d, std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return d;
}
} // namespace vantor::test
