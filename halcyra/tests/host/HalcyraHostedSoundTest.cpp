// Halcyra's sound through the real plug-in: the built VST3 module rendered by vantor-host
// in a child process, compared with a HalcyraProcessor run in this process.
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/Measure.h"
#include "vantor_test/Process.h"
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
    static const juce::StringArray ids = [] {
        juce::StringArray out;
        const auto r = vantor::test::runTool({ kHost, "info", kHalcyra, "--json" });
        const auto json = juce::JSON::parse(r.output.fromFirstOccurrenceOf("{", true, false));
        if (auto* params = json["parameters"].getArray())
            for (int i = 0; i < HalcyraProcessor::kNumParameters && i < params->size(); ++i)
                out.add(params->getReference(i)["id"].toString());
        return out;
    }();
    return ids;
}

std::vector<float> presetValues(int index, std::initializer_list<std::pair<const char*, float>> changes = {})
{
    HalcyraProcessor p;
    p.applyPreset(index);
    for (const auto& [id, v] : changes)
        if (auto* param = p.apvts.getParameter(id))
            param->setValueNotifyingHost(param->convertTo0to1(v));
    std::vector<float> v;
    for (auto* param : p.getParameters())
        v.push_back(param->getValue());
    return v;
}

// Plucked A major arpeggio with a few harmonics, then silence for the tail: the kind of
// phrase Halcyra is meant to blur.
juce::AudioBuffer<float> phrase(double seconds, double tail)
{
    juce::AudioBuffer<float> b(2, (int) (kFs * (seconds + tail)));
    b.clear();
    static constexpr double notes[] = { 220.0, 277.18, 329.63, 440.0, 329.63, 277.18 };
    const int noteLen = (int) (0.3 * kFs);
    for (int i = 0; i < (int) (kFs * seconds); ++i)
    {
        const double t = (double) (i % noteLen) / kFs;
        const double f = notes[(i / noteLen) % 6];
        double v = 0.0;
        for (int h = 1; h <= 4; ++h)
            v += std::sin(vantor::test::kTwoPi * f * h * t) / (h * h);
        v *= 0.35 * std::exp(-t * 5.0) * std::min(1.0, t * 300.0);
        b.setSample(0, i, (float) v);
        b.setSample(1, i, (float) (0.9 * v));
    }
    return b;
}

juce::AudioBuffer<float> renderHosted(const std::vector<float>& values, const juce::File& input,
                                      const vantor::test::TempDir& tmp)
{
    juce::StringArray args { kHost, "render", kHalcyra };
    for (size_t i = 0; i < values.size() && (int) i < hostIds().size(); ++i)
        args.addArray({ "--param-norm", hostIds()[(int) i] + "=" + juce::String::formatted("%.9g", values[i]) });
    const auto out = tmp / "out.wav";
    args.addArray({ "--input", input.getFullPathName(), "--block", juce::String(kBlock), "--output", out.getFullPathName() });
    const auto r = vantor::test::runTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    juce::AudioBuffer<float> b;
    EXPECT_TRUE(vantor::test::readWav(out, b));
    return b;
}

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
        juce::AudioBuffer<float> view(out.getArrayOfWritePointers(), out.getNumChannels(), at,
                                      std::min(kBlock, out.getNumSamples() - at));
        p.processBlock(view, midi);
    }
    return out;
}
} // namespace

TEST(HalcyraHostedSound, EveryPresetSoundsAndEachSoundsDifferent)
{
    ASSERT_EQ(hostIds().size(), HalcyraProcessor::kNumParameters);
    ScopedHome home;
    vantor::test::TempDir tmp;
    const auto in = phrase(2.5, 1.5);
    ASSERT_TRUE(vantor::test::writeWav(tmp / "phrase.wav", in, kFs));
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
    // Each pair differs by at least a fifth of the quieter one's level.
    for (size_t a = 0; a < outs.size(); ++a)
        for (size_t b = a + 1; b < outs.size(); ++b)
        {
            juce::AudioBuffer<float> diff(outs[a]);
            for (int c = 0; c < diff.getNumChannels(); ++c)
                diff.addFrom(c, 0, outs[b], c, 0, diff.getNumSamples(), -1.0f);
            const double quieter = std::min(vantor::test::rms(outs[a], 0), vantor::test::rms(outs[b], 0));
            EXPECT_GT(vantor::test::rms(diff, 0), 0.2 * quieter) << presets[a].name << " / " << presets[b].name;
        }
}

TEST(HalcyraHostedSound, HostedOutputEqualsTheInProcessProcessor)
{
    ASSERT_EQ(hostIds().size(), HalcyraProcessor::kNumParameters);
    ScopedHome home;
    vantor::test::TempDir tmp;
    auto in = phrase(1.5, 0.5);
    in.setSize(2, in.getNumSamples() + 123, true); // a short last block
    ASSERT_TRUE(vantor::test::writeWav(tmp / "phrase.wav", in, kFs));
    struct Case
    {
        const char* what;
        std::vector<float> values;
    } cases[] = {
        { "Halcyra", presetValues(0) },
        { "every optional stage",
          presetValues(4, { { "shimmer", 70 }, { "crt", 1 }, { "static", 40 }, { "noise", 3 }, { "reverse", 60 },
                            { "chorus", 80 }, { "mono", 0 }, { "crtbits", 8 } }) },
    };
    for (const auto& c : cases)
    {
        const auto hosted = renderHosted(c.values, tmp / "phrase.wav", tmp);
        const auto local = renderInProcess(c.values, in);
        ASSERT_EQ(hosted.getNumSamples(), local.getNumSamples()) << c.what;
        ASSERT_EQ(hosted.getNumChannels(), local.getNumChannels()) << c.what;
        EXPECT_GT(vantor::test::rms(local, 0), 0.01) << c.what;
        EXPECT_EQ(vantor::test::maxAbsDiff(hosted, local), 0.0f) << c.what;
    }
}
