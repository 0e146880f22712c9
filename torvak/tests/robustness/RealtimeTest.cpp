// The audio callback neither allocates, frees nor locks with every optional stage running,
// the cabinet file in place, the side-chain keying the pump and the host's transport
// moving, while every parameter is automated to random values and to its extremes and the
// block size changes every block.
#include "plugin/TorvakProcessor.h"

#include "vantor_test/Measure.h"
#include "vantor_test/ProcessorState.h"
#include "vantor_test/RealtimeBlock.h"
#include "vantor_test/ScopedHome.h"
#include "vantor_test/Signals.h"
#include "vantor_test/Wav.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct MovingTransport : juce::AudioPlayHead
{
    double ppq = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(128.0);
        info.setPpqPosition(ppq);
        info.setIsPlaying(true);
        return info;
    }
};

// The user's cabinet file under a temporary home, for as long as this lives.
struct UserCabinet
{
    vantor::test::ScopedHome home;
    UserCabinet()
    {
        const auto file = BasseEngine::userCabIrFile();
        file.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> ir(1, 1024);
        vantor::test::fillNoise(ir, 0.5f, 3);
        EXPECT_TRUE(vantor::test::writeWav(file, ir, 48000.0));
    }
};

constexpr const char* kStageSwitches[] = { "filton", "griton", "octon", "choron", "phason", "scext" };
} // namespace

TEST(TorvakRealtime, EveryStageUnderAutomationNeitherAllocatesNorLocks)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "allocation guard unavailable in this build (sanitizers own the allocator)";
    TorvakProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(p.setBusesLayout(layout));
    {
        UserCabinet cabinet;
        p.prepareToPlay(48000.0, 512);
    }
    MovingTransport transport;
    p.setPlayHead(&transport);

    juce::AudioBuffer<float> storage(4, 512);
    juce::MidiBuffer midi;
    juce::Random rng(17);
    for (int block = 0; block < 600; ++block)
    {
        // The first half keeps every stage switched on; the second switches them too.
        vantor::test::automateTowardsExtremes(p, rng);
        if (block < 300)
        {
            for (const char* id : kStageSwitches)
                p.apvts.getParameter(id)->setValueNotifyingHost(1.0f);
            p.apvts.getParameter("pump")->setValueNotifyingHost(0.5f + 0.5f * rng.nextFloat());
        }
        const int n = 1 + rng.nextInt(512);
        juce::AudioBuffer<float> buf(storage.getArrayOfWritePointers(), 4, n);
        vantor::test::fillNoise(storage, 0.8f, (std::uint32_t) block + 1);

        ASSERT_TRUE(vantor::test::processesInRealtime(p, buf, midi)) << "block " << block << " of " << n << " samples";
        ASSERT_TRUE(vantor::test::allFinite(buf)) << "block " << block;
        transport.ppq += n * 128.0 / 60.0 / 48000.0;
    }
    p.setPlayHead(nullptr);
}
