#pragma once
// A product's sound through its built plug-in: rendered by the console host (vantor-host)
// in a child process, and the checks its tests make of what comes back.
#include "Measure.h"
#include "Process.h"
#include "Wav.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor::test
{
// The host's ID for each of the plug-in's first `count` parameters, in creation order, as
// `host info` lists them; fewer when the host lists fewer.
inline juce::StringArray hostParameterIds(const juce::String& host, const juce::String& module, int count)
{
    juce::StringArray out;
    const auto r = runTool({ host, "info", module, "--json" });
    const auto json = juce::JSON::parse(r.output.fromFirstOccurrenceOf("{", true, false));
    if (auto* params = json["parameters"].getArray())
        for (int i = 0; i < count && i < params->size(); ++i)
            out.add(params->getReference(i)["id"].toString());
    return out;
}

// `input` rendered by the host through `module` in blocks of `blockSize`, the parameters
// with `ids` set to the normalised `values` (in the same order) and `extraArgs` (side-chain,
// tempo) given before the input. The output goes through `outFile`.
inline juce::AudioBuffer<float> renderHosted(const juce::String& host, const juce::String& module,
                                             const juce::StringArray& ids, const std::vector<float>& values,
                                             const juce::StringArray& extraArgs, const juce::File& input,
                                             int blockSize, const juce::File& outFile)
{
    juce::StringArray args { host, "render", module };
    for (size_t i = 0; i < values.size() && (int) i < ids.size(); ++i)
        args.addArray({ "--param-norm", ids[(int) i] + "=" + juce::String::formatted("%.9g", values[i]) });
    args.addArray(extraArgs);
    args.addArray({ "--input", input.getFullPathName(), "--block", juce::String(blockSize), "--output",
                    outFile.getFullPathName() });
    const auto r = runTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    juce::AudioBuffer<float> b;
    EXPECT_TRUE(readWav(outFile, b));
    return b;
}

// The plug-in in the host sounds, to the last bit, as the processor run in this process.
inline void expectHostedEqualsInProcess(const juce::AudioBuffer<float>& hosted, const juce::AudioBuffer<float>& local,
                                        const std::string& what)
{
    ASSERT_EQ(hosted.getNumSamples(), local.getNumSamples()) << what;
    ASSERT_EQ(hosted.getNumChannels(), local.getNumChannels()) << what;
    EXPECT_GT(rms(local, 0), 0.01) << what;
    EXPECT_EQ(maxAbsDiff(hosted, local), 0.0f) << what;
}

// Each pair of renderings (of the same length and channels) differs by at least a fifth of
// the quieter one's level; nameOf(i) names the i-th.
template <typename NameOf>
void expectEachPairDiffers(const std::vector<juce::AudioBuffer<float>>& outs, NameOf nameOf)
{
    for (size_t a = 0; a < outs.size(); ++a)
        for (size_t b = a + 1; b < outs.size(); ++b)
        {
            juce::AudioBuffer<float> diff(outs[a]);
            for (int c = 0; c < diff.getNumChannels(); ++c)
                diff.addFrom(c, 0, outs[b], c, 0, diff.getNumSamples(), -1.0f);
            const double quieter = std::min(rms(outs[a], 0), rms(outs[b], 0));
            EXPECT_GT(rms(diff, 0), 0.2 * quieter) << nameOf(a) << " / " << nameOf(b);
        }
}
} // namespace vantor::test
