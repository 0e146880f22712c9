// The audio callback neither allocates, frees nor locks while the message thread moves the
// trim, asks for chimes and drains the tuner between blocks, the transport moves and the
// block size changes every block.
#include "plugin/TazzoloProcessor.h"

#include "vantor_test/Measure.h"
#include "vantor_test/RealtimeBlock.h"
#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Transport : juce::AudioPlayHead
{
    bool playing = false;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        return info;
    }
};
} // namespace

TEST(TazzoloRealtime, AudioPathUnderMessageThreadTrafficNeitherAllocatesNorLocks)
{
    if (! vantor::rt::guardAvailable())
        GTEST_SKIP() << "allocation guard unavailable in this build (sanitizers own the allocator)";
    TazzoloProcessor p;
    p.prepareToPlay(48000.0, 512);
    Transport transport;
    p.setPlayHead(&transport);

    juce::AudioBuffer<float> storage(2, 512);
    juce::MidiBuffer midi;
    std::vector<float> tuner(2048);
    juce::Random rng(29);
    for (int block = 0; block < 600; ++block)
    {
        if (rng.nextInt(3) == 0)
            p.setTrim(rng.nextInt(4) == 0 ? -120.0 : rng.nextFloat() * 24.0 - 18.0);
        if (rng.nextInt(4) == 0)
            p.requestChime(rng.nextInt(128));
        if (rng.nextInt(2) == 0)
            p.readTuner(tuner.data(), rng.nextInt((int) tuner.size()));
        transport.playing = (block / 50) % 2 == 1;
        const int n = 1 + rng.nextInt(512);
        juce::AudioBuffer<float> buf(storage.getArrayOfWritePointers(), 2, n);
        vantor::test::fillNoise(storage, 0.8f, (std::uint32_t) block + 1);

        ASSERT_TRUE(vantor::test::processesInRealtime(p, buf, midi)) << "block " << block << " of " << n << " samples";
        ASSERT_TRUE(vantor::test::allFinite(buf)) << "block " << block;
    }
    p.setPlayHead(nullptr);
}
