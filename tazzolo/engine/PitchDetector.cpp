#include "engine/PitchDetector.h"

#include <cmath>

namespace taz
{
namespace
{
constexpr double kGateRms = 0.004;
constexpr double kLowestSearchHz = 45.0, kHighestSearchHz = 1050.0;
constexpr double kAssumedRate = 48000.0;
constexpr int kAssumedMinLag = 45, kAssumedMaxLag = 1066;
constexpr double kLowestHz = 40.0, kHighestHz = 2000.0;
constexpr float kInTuneCents = 5.0f;
} // namespace

double autocorrelation(const float* x, int n, int lag) noexcept
{
    // Eight independent sums keep the adder busy; every product is still taken in double.
    const int m = n - lag;
    const float* y = x + lag;
    double acc[8] = {};
    int k = 0;
    for (; k + 8 <= m; k += 8)
        for (int j = 0; j < 8; ++j)
            acc[j] += (double) x[k + j] * (double) y[k + j];
    for (; k < m; ++k)
        acc[0] += (double) x[k] * (double) y[k];
    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
}

bool detectPitch(float* x, int n, double sampleRate, PitchReading& reading) noexcept
{
    if (x == nullptr || n < kTunerMinSamples)
        return false;

    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    const auto mean = (float) (sum / n);
    double sumSq = 0.0;
    for (int i = 0; i < n; ++i)
    {
        x[i] -= mean;
        sumSq += (double) x[i] * x[i];
    }

    reading.valid = false;
    if (std::sqrt(sumSq / n) < kGateRms)
        return true;

    double sr = sampleRate;
    int minLag, maxLag;
    if (sr > 0.0)
    {
        maxLag = std::min(n - 1, (int) (sr / kLowestSearchHz));
        minLag = std::max(2, (int) (sr / kHighestSearchHz));
        if (maxLag < minLag)
            return true;
    }
    else
    {
        minLag = kAssumedMinLag;
        maxLag = std::min(n - 1, kAssumedMaxLag);
        sr = kAssumedRate;
    }

    // Global maximum; a later lag must be strictly better, so the shortest wins a tie and
    // only a positive correlation is ever taken.
    double best = 0.0;
    int period = -1;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const double r = autocorrelation(x, n, lag);
        if (r > best)
        {
            best = r;
            period = lag;
        }
    }
    if (period < 0)
        return true;

    double lag = period;
    if (period > minLag && period < maxLag)
    {
        const double rm = autocorrelation(x, n, period - 1);
        const double rp = autocorrelation(x, n, period + 1);
        const double d = rm - 2.0 * best + rp;
        if (std::abs(2.0 * d) > 1e-9)
            lag += (rm - rp) / (2.0 * d);
    }

    const double f = sr / lag;
    if (! (f >= kLowestHz && f <= kHighestHz))
        return true;

    const double m = 69.0 + 12.0 * std::log2(f / 440.0);
    reading.note = (int) std::round(m);
    reading.cents = (float) ((m - reading.note) * 100.0);
    reading.freq = (float) f;
    reading.valid = true;
    return true;
}

juce::String noteName(int note)
{
    static const char* const nn[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (note < 0)
        return {};
    return juce::String(nn[note % 12]) + juce::String(note / 12 - 1);
}

juce::String centsText(float cents)
{
    return juce::String(cents >= 0.0f ? "+" : "") + juce::String((int) cents)
           + juce::String(juce::CharPointer_UTF8(" \xc2\xa2"));
}

juce::String tunerPrompt()
{
    return "TUNER  -  play a note on this track";
}

TunerShade shadeFor(float cents) noexcept
{
    if (std::abs(cents) < kInTuneCents)
        return TunerShade::inTune;
    return cents < 0.0f ? TunerShade::flat : TunerShade::sharp;
}

float indicatorFraction(float cents) noexcept
{
    return juce::jlimit(-1.0f, 1.0f, cents / 50.0f);
}
} // namespace taz
