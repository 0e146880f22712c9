// The threads meeting: the audio thread processes at full speed while the message thread
// saves and loads state, moves every parameter, applies presets and opens, resizes and
// closes the editor. Run under ThreadSanitizer by scripts/sanitize.sh tsan, and under
// AddressSanitizer by scripts/sanitize.sh asan.
#include "plugin/TorvakProcessor.h"

#include "vantor_test/EditorStress.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
// Main buses and the side-chain, all stereo, with the external key on: every input the
// callback can read is live.
void prepareWithSideChain(TorvakProcessor& p)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(p.setBusesLayout(layout));
    auto* scext = p.apvts.getParameter("scext");
    scext->setValueNotifyingHost(1.0f);
    p.prepareToPlay(48000.0, 256);
}

juce::MemoryBlock randomState(std::uint32_t seed)
{
    TorvakProcessor p;
    randomiseParameters(p, seed);
    return stateOf(p);
}
} // namespace

TEST(TorvakThreads, AudioRunsWhileTheMessageThreadSavesLoadsAutomatesAndOpensTheEditor)
{
    TorvakProcessor p;
    prepareWithSideChain(p);
    const juce::MemoryBlock states[] = { randomState(1), randomState(2), randomState(3) };
    juce::Random rng(4);
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    AudioThread audio(p, 4, 256);
    // Between rounds: the editor's timers, the parameter tree's flushes.
    runRoundsWhileAudioRuns(audio, editor, [&](int round) {
        moveRandomParameters(p, rng, 8);
        switch (round % 4)
        {
            case 0: saveThenLoad(p, states[rng.nextInt(3)]); break;
            case 1: p.applyPreset(rng.nextInt(9)); break;
            case 2: toggleEditor(p, editor); break;
            default: break;
        }
    });
}

TEST(TorvakThreads, EditorOpensAndClosesAHundredTimesAndResizesWhileAudioRuns)
{
    TorvakProcessor p;
    prepareWithSideChain(p);
    openAndCloseEditorWhileAudioRuns(p, 4, 256, "torvak", [](juce::AudioProcessorEditor& editor, int i) {
        if (i % 10 == 5) // closed with its preset menu open
            openMenuWith(editor, "PRESETS");
    });
}
