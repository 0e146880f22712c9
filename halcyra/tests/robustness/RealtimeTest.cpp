// The audio callback neither allocates, frees nor locks with every optional stage running,
// while every parameter is automated to random values and to its extremes and the block
// size changes every block.
#include "plugin/HalcyraProcessor.h"

#include "vantor_test/Measure.h"
#include "vantor_test/ProcessorState.h"
#include "vantor_test/RealtimeBlock.h"
#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

TEST(HalcyraRealtime, EveryStageUnderAutomationNeitherAllocatesNorLocks)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "allocation guard unavailable in this build (sanitizers own the allocator)";
    HalcyraProcessor p;
    p.prepareToPlay(48000.0, 512);
    const auto set = [&](const char* id, float normalised) { p.apvts.getParameter(id)->setValueNotifyingHost(normalised); };

    juce::AudioBuffer<float> storage(2, 512);
    juce::MidiBuffer midi;
    juce::Random rng(23);
    for (int block = 0; block < 600; ++block)
    {
        vantor::test::automateTowardsExtremes(p, rng);
        // The first half keeps every stage audible (the static bed cycling through its
        // four kinds); the second lets them switch off and on as well.
        if (block < 300)
        {
            for (const char* id : { "static", "shimmer", "reverse", "chorus", "haze", "slow" })
                set(id, 0.3f + 0.7f * rng.nextFloat());
            set("crt", 1.0f);
            set("noise", (float) (block % 4) / 3.0f);
        }
        const int n = 1 + rng.nextInt(512);
        juce::AudioBuffer<float> buf(storage.getArrayOfWritePointers(), 2, n);
        vantor::test::fillNoise(storage, 0.8f, (std::uint32_t) block + 1);

        ASSERT_TRUE(vantor::test::processesInRealtime(p, buf, midi)) << "block " << block << " of " << n << " samples";
        ASSERT_TRUE(vantor::test::allFinite(buf)) << "block " << block;
    }
}
