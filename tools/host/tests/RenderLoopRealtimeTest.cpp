// The host's render loop adds no allocation and no lock of its own to a block: whatever
// a render costs beyond the plug-in's own processBlock calls would be the host's.
#include "Chain.h"
#include "HostTestSupport.h"
#include "Signals.h"

#include <gtest/gtest.h>
#include <vantor_test/RealtimeGuard.h>

namespace vantor::host::test
{
TEST(RenderLoop, AddsNoAllocationOrLockToThePluginsOwn)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "the allocation guard is off under sanitizers";

    constexpr int kBlock = 256;
    SignalSpec riff;
    riff.seconds = 0.5;
    const auto input = generateSignal(riff, 48000.0);
    juce::AudioBuffer<float> side(1, input.getNumSamples());
    side.clear();

    Chain chain;
    auto& stage = chain.add(loader().load(TORVAK_VST3_MODULE), {});
    stage.sidechain = side; // the side-chain copy is part of the loop too
    chain.prepare(48000.0, kBlock, input.getNumChannels());
    ASSERT_GT(chain.stage(0).sidechainChannels, 0);

    juce::AudioBuffer<float> out;
    timedProcess(chain, input, out); // the first blocks may set things up lazily

    // The plug-in alone, called as often as the render calls it.
    auto& plugin = *chain.stage(0).plugin;
    const int blocks = (input.getNumSamples() + kBlock - 1) / kBlock;
    juce::AudioBuffer<float> buffer(chain.stage(0).work.getNumChannels(), kBlock);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    vantor::rt::Counts alone, rendered;
    {
        vantor::rt::ScopedRealtimeCheck check;
        for (int i = 0; i < blocks; ++i)
            plugin.processBlock(buffer, midi);
        alone = check.counts();
    }
    {
        vantor::rt::ScopedRealtimeCheck check;
        chain.process(input, out);
        rendered = check.counts();
    }
    EXPECT_EQ(rendered.allocations, alone.allocations);
    EXPECT_EQ(rendered.frees, alone.frees);
    EXPECT_EQ(rendered.locks, alone.locks);
    // What the framework's VST3 layers cost per block, host and plug-in side together.
    std::cout << "per block through VST3: " << (double) alone.allocations / blocks << " allocations, "
              << (double) alone.locks / blocks << " locks\n";
}
} // namespace vantor::host::test
