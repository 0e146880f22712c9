/*
 * Turns a short text into a test signal. parseSignal fills a SignalSpec, leaving level, length and
 * channel count at their defaults, and generateSignal renders such a spec into a buffer. Each kind
 * is built as one mono channel, scaled to the requested peak and then copied, so all output
 * channels are identical.
 */
#include "Signals.h"

#include "HostError.h"

#include <cmath>
#include <cstdint>

namespace vantor::host
{
namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// A bass line of plucked notes (E1 E1 G1 A1 E2 A1 G1 E1, eighths at 120 bpm) with
// decaying harmonics: what an amp rig is fed in practice.
void fillRiff(juce::AudioBuffer<float>& b, double rate)
{
    static constexpr double notes[] = { 41.2034, 41.2034, 48.9994, 55.0, 82.4069, 55.0, 48.9994, 41.2034 };
    // At 48000 Hz a note lasts 12000 samples, so the eight notes repeat every 2 s. The floor of 1
    // keeps the divisions below valid at tiny rates.
    const int noteLen = std::max(1, (int) (rate * 0.25));
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const int n = (i / noteLen) % 8;
        const double t = (double) (i % noteLen) / rate;
        // The attack is a linear ramp over 2 ms (0.002 * 500 = 1).
        const double env = std::exp(-t * 5.0) * std::min(1.0, t * 500.0);
        double v = 0.0;
        for (int h = 1; h <= 10; ++h)
            v += std::sin(kTwoPi * notes[n] * h * t) / (double) h * std::exp(-t * h * 1.2);
        b.setSample(0, i, (float) (env * v));
    }
}

void fillNoise(juce::AudioBuffer<float>& b)
{
    // The seed must not be 0: xorshift would stay at 0 for good.
    std::uint32_t s = 0x2545f491u;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Maps the 32-bit range to -1..1; 2147483648 becomes 0.
        b.setSample(0, i, (float) ((double) s / 2147483648.0 - 1.0));
    }
}
} // namespace

// Keep this text in step with the kinds parseSignal accepts, since its error message quotes it.
juce::String signalKinds()
{
    return "sine[:HZ], noise, riff, impulse, silence";
}

SignalSpec parseSignal(const juce::String& textIn)
{
    SignalSpec spec;
    const auto text = textIn.trim().toLowerCase();
    spec.kind = text.upToFirstOccurrenceOf(":", false, false);
    if (! juce::StringArray { "sine", "noise", "riff", "impulse", "silence" }.contains(spec.kind))
        throw HostError("unknown signal \"" + textIn + "\"; one of: " + signalKinds());
    if (text.containsChar(':'))
    {
        const auto hz = text.fromFirstOccurrenceOf(":", false, false);
        // "sine:" passes the digit test with an empty text but reads as 0, so the last condition
        // rejects it.
        if (spec.kind != "sine" || ! hz.containsOnly("0123456789.") || hz.getDoubleValue() <= 0.0)
            throw HostError("a signal takes a frequency only as sine:HZ, not \"" + textIn + "\"");
        spec.frequency = hz.getDoubleValue();
    }
    return spec;
}

juce::AudioBuffer<float> generateSignal(const SignalSpec& spec, double rate)
{
    const int n = (int) std::llround(std::max(0.0, spec.seconds) * rate);
    const int channels = std::max(1, spec.channels);
    juce::AudioBuffer<float> mono(1, n);
    mono.clear();

    if (spec.kind == "sine")
    {
        for (int i = 0; i < n; ++i)
            mono.setSample(0, i, (float) std::sin(kTwoPi * spec.frequency * i / rate));
    }
    else if (spec.kind == "noise")
    {
        fillNoise(mono);
    }
    else if (spec.kind == "riff")
    {
        fillRiff(mono, rate);
    }
    else if (spec.kind == "impulse")
    {
        if (n > 0)
            mono.setSample(0, 0, 1.0f);
    }

    // Scale to the requested peak.
    const float peak = n > 0 ? mono.getMagnitude(0, 0, n) : 0.0f;
    // At -12 dB the target is about 0.251, divided by the measured peak. Silence and empty buffers
    // have peak 0 and skip the division.
    if (peak > 0.0f)
        mono.applyGain(juce::Decibels::decibelsToGain((float) spec.levelDb) / peak);

    juce::AudioBuffer<float> out(channels, n);
    for (int c = 0; c < channels; ++c)
        out.copyFrom(c, 0, mono, 0, 0, n);
    return out;
}
} // namespace vantor::host
