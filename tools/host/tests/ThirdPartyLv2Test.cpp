// The host drives a plug-in that is not ours: guitarix's stereo amp and cabinet, the
// LV2 pair the side-by-side speed comparisons use.
#include "AudioIO.h"
#include "Chain.h"
#include "HostTestSupport.h"
#include "Signals.h"

#include <gtest/gtest.h>
#include <vantor_test/Measure.h>

namespace vantor::host::test
{
namespace
{
const juce::File kAmp("/usr/lib/lv2/gx_amp_stereo.lv2");
const juce::File kCab("/usr/lib/lv2/gx_cabinet.lv2");
} // namespace

TEST(ThirdPartyLv2, GuitarixAmpAndCabinetRenderInSeries)
{
    if (! kAmp.isDirectory() || ! kCab.isDirectory())
        GTEST_SKIP() << "guitarix LV2 plug-ins not installed (scripts/deps.sh --extra)";

    // By bundle path and by URI, the same plug-in.
    auto amp = loader().load(kAmp.getFullPathName());
    const auto uri = amp->getPluginDescription().fileOrIdentifier;
    EXPECT_TRUE(uri.startsWith("http://guitarix.sourceforge.net/plugins/gx_amp_stereo")) << uri;
    EXPECT_EQ(loader().load(uri)->getName(), amp->getName());

    // Parameters by their LV2 symbol, with plain values.
    const auto applied = applyAssignments(*amp, { { "Drive", "0.8", false }, { "MasterGain", "-6", false } });
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].first->getText(applied[0].first->getValue(), 20).getFloatValue(), 0.8f);

    SignalSpec riff;
    riff.seconds = 2.0;
    const auto input = generateSignal(riff, 48000.0);
    const auto render = [&](std::unique_ptr<juce::AudioPluginInstance> first, juce::AudioBuffer<float>& out) {
        Chain chain;
        chain.add(std::move(first), {});
        chain.add(loader().load(kCab.getFullPathName()), {});
        chain.prepare(48000.0, 512, input.getNumChannels());
        EXPECT_EQ(chain.stage(0).inChannels, 2);
        EXPECT_EQ(chain.stage(1).inChannels, 1) << "the stereo amp is folded into the mono cabinet";
        return timedProcess(chain, input, out);
    };

    juce::AudioBuffer<float> out, quieter;
    const auto timing = render(std::move(amp), out);
    EXPECT_GT(timing.realtimeFactor(), 1.0);
    ASSERT_EQ(out.getNumChannels(), 1);
    ASSERT_EQ(out.getNumSamples(), input.getNumSamples());
    EXPECT_TRUE(vantor::test::allFinite(out));
    const double level = vantor::test::rms(out, 0, 24000);
    EXPECT_GT(level, 1.0e-3) << "the amp makes sound";
    // Not the input passed through: an amp and a cabinet colour it.
    juce::AudioBuffer<float> dry(1, input.getNumSamples());
    dry.copyFrom(0, 0, input, 0, 0, input.getNumSamples());
    EXPECT_GT(vantor::test::maxAbsDiff(out, dry), 0.05f);

    // A parameter set before the render is in force during it: 14 dB less master gain
    // than the first render had.
    auto softer = loader().load(uri);
    applyAssignments(*softer, { { "Drive", "0.8", false }, { "MasterGain", "-20", false } });
    render(std::move(softer), quieter);
    EXPECT_LT(vantor::test::rms(quieter, 0, 24000), 0.4 * level);
}
} // namespace vantor::host::test
