// Halcyra's sound through the real plug-in: the built VST3 module rendered by vantor-host
// in a child process, compared with a HalcyraProcessor run in this process.
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/HostedSound.h"
#include "vantor_test/ProcessorState.h"
#include "vantor_test/ScopedHome.h"
#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using vantor::test::ScopedHome;

namespace
{
const juce::String kHost = VANTOR_HOST_EXE;
const juce::String kHalcyra = HALCYRA_VST3_MODULE;
constexpr double kFs = 48000.0;
constexpr int kBlock = 512;

// The host's ID for each of the processor's parameters, in creation order.
const juce::StringArray& hostIds()
{
    // The static runs the query once, on the first call. Position i here belongs to value i of
    // presetValues(), which is why the tests that use this list check its size before rendering.
    static const auto ids = vantor::test::hostParameterIds(kHost, kHalcyra, HalcyraProcessor::kNumParameters);
    return ids;
}

// Applies the changes after the preset, so they win over it, and returns the result normalised to
// 0..1. The changes themselves are in plain units, such as 70 on a scale of 0 to 100.
std::vector<float> presetValues(int index, std::initializer_list<std::pair<const char*, float>> changes = {})
{
    HalcyraProcessor p;
    p.applyPreset(index);
    vantor::test::setPlainValues(p.apvts, changes);
    return vantor::test::normalisedValues(p);
}

// Plucked A major arpeggio with a few harmonics, then silence for the tail: the kind of
// phrase Halcyra is meant to blur.
juce::AudioBuffer<float> phrase(double seconds, double tail)
{
    juce::AudioBuffer<float> b(2, (int) (kFs * (seconds + tail)));
    // The constructor leaves the samples uninitialised and the loop below stops at the end of the
    // phrase, so without this the tail would not be silent.
    b.clear();
    static constexpr double notes[] = { 220.0, 277.18, 329.63, 440.0, 329.63, 277.18 };
    const int noteLen = (int) (0.3 * kFs);
    for (int i = 0; i < (int) (kFs * seconds); ++i)
    {
        // Time restarts with each note: a note is 14400 samples, so i = 14400 gives t = 0 on the
        // second note and i = 86400 wraps back to the first.
        const double t = (double) (i % noteLen) / kFs;
        const double f = notes[(i / noteLen) % 6];
        double v = 0.0;
        for (int h = 1; h <= 4; ++h)
            v += std::sin(vantor::test::kTwoPi * f * h * t) / (h * h);
        // The attack ramps up over 1/300 s (160 samples), and the decay has fallen to exp(-1.5),
        // about 0.22, when the next note cuts in.
        v *= 0.35 * std::exp(-t * 5.0) * std::min(1.0, t * 300.0);
        b.setSample(0, i, (float) v);
        b.setSample(1, i, (float) (0.9 * v));
    }
    return b;
}

juce::AudioBuffer<float> renderHosted(const std::vector<float>& values, const juce::File& input,
                                      const vantor::test::TempDir& tmp)
{
    return vantor::test::renderHosted(kHost, kHalcyra, hostIds(), values, {}, input, kBlock, tmp / "out.wav");
}

// Mirrors the hosted run with a new processor at the same block size and the same normalised
// values. Values go to parameters by position, so the list must not be longer than the parameter
// list.
juce::AudioBuffer<float> renderInProcess(const std::vector<float>& values, const juce::AudioBuffer<float>& input)
{
    HalcyraProcessor p;
    p.prepareToPlay(kFs, kBlock);
    const auto params = p.getParameters();
    for (size_t i = 0; i < values.size(); ++i)
        params[(int) i]->setValueNotifyingHost(values[i]);
    juce::AudioBuffer<float> out(input);
    juce::MidiBuffer midi;
    for (int at = 0; at < out.getNumSamples(); at += kBlock)
    {
        // The view points into out without copying, so processBlock replaces the input in place.
        // The last block takes what is left: 96123 samples give 187 full blocks and one of 379.
        juce::AudioBuffer<float> view(out.getArrayOfWritePointers(), out.getNumChannels(), at,
                                      std::min(kBlock, out.getNumSamples() - at));
        p.processBlock(view, midi);
    }
    return out;
}

struct EqualityCase
{
    const char* what;
    std::vector<float> values; // normalised, in creation order
};

// The second case starts from preset 4 and overrides eight settings, so that stages that are off
// by default, such as shimmer and reverse, run too.
std::vector<EqualityCase> equalityCases()
{
    return { { "Halcyra", presetValues(0) },
             { "every optional stage",
               presetValues(4, { { "shimmer", 70 }, { "crt", 1 }, { "static", 40 }, { "noise", 3 }, { "reverse", 60 },
                                 { "chorus", 80 }, { "mono", 0 }, { "crtbits", 8 } }) } };
}

// A phrase ending in a short last block.
juce::AudioBuffer<float> equalityInput()
{
    auto in = phrase(1.5, 0.5);
    in.setSize(2, in.getNumSamples() + 123, true);
    return in;
}
} // namespace

TEST(HalcyraHostedSound, EveryPresetSoundsAndEachSoundsDifferent)
{
    ASSERT_EQ(hostIds().size(), HalcyraProcessor::kNumParameters);
    ScopedHome home;
    vantor::test::TempDir tmp;
    const auto in = phrase(2.5, 1.5);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "phrase.wav", in, kFs));
    // Starts 0.1 s after the phrase ends, which leaves 1.4 s, or 67200 samples, for the tail
    // measurement.
    const int tailStart = (int) (2.6 * kFs);

    const auto& presets = HalcyraProcessor::factoryPresets();
    std::vector<juce::AudioBuffer<float>> outs;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const char* name = presets[(size_t) i].name;
        auto out = renderHosted(presetValues(i), tmp / "phrase.wav", tmp);
        ASSERT_EQ(out.getNumSamples(), in.getNumSamples()) << name;
        ASSERT_EQ(out.getNumChannels(), 2) << name;
        EXPECT_TRUE(vantor::test::allFinite(out)) << name;
        // Limiter and soft clip keep every preset (all at 0 dB volume) under full scale.
        EXPECT_LE(vantor::test::peak(out), 1.0f) << name;
        const double level = vantor::test::toDb(vantor::test::rms(out, 0, 0, tailStart));
        const double tail = vantor::test::toDb(vantor::test::rms(out, 0, tailStart));
        EXPECT_GT(level, -35.0) << name;
        // Every preset leaves a reverb tail after the phrase stops.
        EXPECT_GT(tail, -60.0) << name;
        std::printf("%-14s peak %6.3f  rms %6.1f dBFS  tail %6.1f dBFS\n", name, vantor::test::peak(out), level, tail);
        outs.push_back(std::move(out));
    }
    // outs is filled in preset order, so index i names the right preset; a failed ASSERT above
    // leaves the test before this point.
    vantor::test::expectEachPairDiffers(outs, [&](size_t i) { return presets[i].name; });
}

TEST(HalcyraHostedSound, HostedOutputEqualsTheInProcessProcessor)
{
    ASSERT_EQ(hostIds().size(), HalcyraProcessor::kNumParameters);
    ScopedHome home;
    vantor::test::TempDir tmp;
    const auto in = equalityInput();
    ASSERT_TRUE(vantor::test::writeWav(tmp / "phrase.wav", in, kFs));
    for (const auto& c : equalityCases())
    {
        const auto hosted = renderHosted(c.values, tmp / "phrase.wav", tmp);
        const auto local = renderInProcess(c.values, in);
        // A fatal failure inside a helper returns from the helper alone; this macro makes it end
        // the test as well.
        ASSERT_NO_FATAL_FAILURE(vantor::test::expectHostedEqualsInProcess(hosted, local, c.what));
    }
}

#ifdef HALCYRA_LV2_BUNDLE
// LV2 hosts set parameters as plain values by the parameter's ID; the bundle must sound as
// the processor does, and a state the LV2 host saved must bring the same sound back.
TEST(HalcyraHostedSound, TheLv2BundleSoundsAsTheInProcessProcessorAndItsStateBringsTheSoundBack)
{
    ScopedHome home;
    vantor::test::TempDir tmp;
    const auto in = equalityInput();
    ASSERT_TRUE(vantor::test::writeWav(tmp / "phrase.wav", in, kFs));
    const juce::String lv2 = HALCYRA_LV2_BUNDLE;
    for (const auto& c : equalityCases())
    {
        HalcyraProcessor p;
        const auto params = p.getParameters();
        juce::StringArray plain;
        // p only converts values here; its own settings stay at their defaults. Each 0..1 value
        // becomes a plain one, so 0.55 for haze is sent as haze=55, and nine significant digits
        // carry a float without loss.
        for (size_t i = 0; i < c.values.size(); ++i)
            if (auto* r = dynamic_cast<juce::RangedAudioParameter*>(params[(int) i]))
                plain.addArray({ "--param", r->paramID + "=" + juce::String::formatted("%.9g", r->convertFrom0to1(c.values[i])) });
        const auto local = renderInProcess(c.values, in);

        auto withState = plain;
        withState.addArray({ "--save-state", (tmp / "lv2.state").getFullPathName() });
        const auto hosted = vantor::test::renderHosted(kHost, lv2, {}, {}, withState, tmp / "phrase.wav", kBlock, tmp / "out.wav");
        ASSERT_NO_FATAL_FAILURE(vantor::test::expectHostedEqualsInProcess(hosted, local, c.what));

        // This run gets no --param arguments, so the settings have to come from the saved state.
        // It can reuse out.wav because hosted already holds the first result in memory.
        const auto restored = vantor::test::renderHosted(kHost, lv2, {}, {}, { "--state", (tmp / "lv2.state").getFullPathName() },
                                                         tmp / "phrase.wav", kBlock, tmp / "out.wav");
        ASSERT_NO_FATAL_FAILURE(vantor::test::expectHostedEqualsInProcess(restored, local, std::string(c.what) + ", from the saved state"));
    }
}
#endif
