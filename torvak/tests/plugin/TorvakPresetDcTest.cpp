// The rig's asymmetric waveshapers (the fuzz's biased tanh, the octave and sub generators)
// leave a mean that follows each note; the wet path's DC blocker takes it out. Every factory
// preset, on plucked bass and guitar lines, stays below -60 dBFS of DC offset.
#include "plugin/TorvakProcessor.h"

#include "vantor_test/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double kFs = 48000.0;

// Plucked strings (Karplus-Strong): each note a delay line of one period filled with
// noise of zero mean, fed back through a two-point average. Bass notes last a quarter of a
// second, guitar notes half; the same on both channels.
juce::AudioBuffer<float> plucks(bool bass, double seconds, float amp)
{
    static constexpr double bassNotes[] = { 41.2, 41.2, 49.0, 55.0, 82.4, 55.0, 49.0, 41.2 };
    static constexpr double guitarNotes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 164.81, 98.0 };
    const int noteLength = (int) ((bass ? 0.25 : 0.5) * kFs);
    const float feedback = bass ? 0.99f : 0.996f;
    juce::AudioBuffer<float> b(2, (int) (seconds * kFs));
    std::vector<float> line;
    std::uint32_t seed = 12345;
    size_t pos = 0;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        if (i % noteLength == 0)
        {
            const double hz = (bass ? bassNotes : guitarNotes)[(i / noteLength) % 8];
            line.assign((size_t) std::lround(kFs / hz), 0.0f);
            double mean = 0.0;
            for (auto& v : line)
            {
                seed = seed * 1664525u + 1013904223u;
                v = amp * ((float) (seed >> 8) / 8388608.0f - 1.0f);
                mean += v;
            }
            for (auto& v : line)
                v -= (float) (mean / (double) line.size());
            pos = 0;
        }
        const float out = line[pos], next = line[(pos + 1) % line.size()];
        line[pos] = feedback * 0.5f * (out + next);
        pos = (pos + 1) % line.size();
        b.setSample(0, i, out);
        b.setSample(1, i, out);
    }
    return b;
}

// The DC offset: the largest mean over 2 s windows (in 100 ms steps) weighted by a
// four-term Blackman-Harris window, which counts what lies within 2 Hz of DC and leaves
// every tone above that 92 dB down. (A plain 100 ms mean cannot tell DC from the music:
// on these plucks a bass tone alone reads about -30 dBFS there.)
double dcOffset(const juce::AudioBuffer<float>& b)
{
    const int window = (int) (2.0 * kFs), hop = (int) (0.1 * kFs);
    std::vector<double> w((size_t) window);
    double sum = 0.0;
    for (int i = 0; i < window; ++i)
    {
        const double x = 2.0 * juce::MathConstants<double>::pi * i / (window - 1);
        w[(size_t) i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        sum += w[(size_t) i];
    }
    double worst = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int at = 0; at + window <= b.getNumSamples(); at += hop)
        {
            double acc = 0.0;
            for (int i = 0; i < window; ++i)
                acc += w[(size_t) i] * b.getSample(ch, at + i);
            worst = std::max(worst, std::abs(acc / sum));
        }
    return worst;
}
} // namespace

TEST(TorvakPresetDc, EveryFactoryPresetStaysBelowMinus60DbfsOfDc)
{
    const auto bass = plucks(true, 5.0, 0.6f), guitar = plucks(false, 5.0, 0.6f);
    ASSERT_LT(vantor::test::toDb(dcOffset(bass)), -70.0); // the plucks themselves carry none
    ASSERT_LT(vantor::test::toDb(dcOffset(guitar)), -60.0);
    juce::ScopedNoDenormals noDenormals;
    const auto& presets = TorvakProcessor::factoryPresets();
    for (int index = 0; index < (int) presets.size(); ++index)
    {
        TorvakProcessor processor;
        processor.applyPreset(index);
        const BasseParams p = processor.readParams(); // as without a user cabinet file
        for (const auto* in : { &bass, &guitar })
        {
            BasseEngine e;
            e.prepare(kFs, 512, 2);
            e.loadCabIR(juce::File());
            auto out = *in;
            for (int at = 0; at < out.getNumSamples(); at += 512)
            {
                juce::AudioBuffer<float> block(out.getArrayOfWritePointers(), 2, at, std::min(512, out.getNumSamples() - at));
                e.setParams(p);
                e.process(block, nullptr);
            }
            EXPECT_GT(vantor::test::rms(out, 0), 0.01) << presets[(size_t) index].name;
            EXPECT_LT(vantor::test::toDb(dcOffset(out)), -60.0)
                << presets[(size_t) index].name << (in == &bass ? ", bass" : ", guitar");
        }
    }
}
