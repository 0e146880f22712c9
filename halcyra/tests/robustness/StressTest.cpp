// The threads meeting: the audio thread processes at full speed while the message thread
// saves and loads state, moves every parameter, applies presets, stores the conversation
// and opens, uses and closes the chat window. Run under ThreadSanitizer by
// scripts/sanitize.sh tsan, and under AddressSanitizer by scripts/sanitize.sh asan.
#include "plugin/HalcyraProcessor.h"

#include "editor/EditorHarness.h"
#include "vantor_test/EditorStress.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
juce::MemoryBlock randomState(std::uint32_t seed)
{
    HalcyraProcessor p;
    randomiseParameters(p, seed);
    p.setNotes("U|state " + juce::String(seed) + "\nS|ok");
    return stateOf(p);
}

HalcyraEditor& chat(juce::AudioProcessorEditor& e) { return dynamic_cast<HalcyraEditor&>(e); }
} // namespace

TEST(HalcyraThreads, AudioRunsWhileTheMessageThreadSavesLoadsAutomatesChatsAndOpensTheWindow)
{
    HalcyraProcessor p;
    p.prepareToPlay(48000.0, 256);
    const juce::MemoryBlock states[] = { randomState(1), randomState(2), randomState(3) };
    juce::Random rng(4);
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    AudioThread audio(p, 2, 256);
    // Between rounds: the window's timers and the bot's delayed lines.
    runRoundsWhileAudioRuns(audio, editor, [&](int round) {
        moveRandomParameters(p, rng, 8);
        switch (round % 5)
        {
            case 0: saveThenLoad(p, states[rng.nextInt(3)]); break;
            case 1: p.applyPreset(rng.nextInt(9)); break;
            case 2: toggleEditor(p, editor); break;
            case 3:
                if (editor != nullptr)
                    HalcyraEditorAccess::send(chat(*editor), "round " + juce::String(round));
                else
                    p.setNotes("U|round " + juce::String(round));
                break;
            default: break;
        }
    });
}

TEST(HalcyraThreads, WindowOpensAndClosesAHundredTimesWhileAudioRuns)
{
    HalcyraProcessor p;
    p.prepareToPlay(48000.0, 256);
    openAndCloseEditorWhileAudioRuns(p, 2, 256, "halcyra", [](juce::AudioProcessorEditor& editor, int i) {
        if (i % 10 == 3) // closed while the bot is still typing its answer
            HalcyraEditorAccess::send(chat(editor), "u there?");
        if (i % 10 == 5) // closed with a menu open
        {
            ASSERT_TRUE(focusWindow(editor));
            auto& e = chat(editor);
            e.mouseUp(halcyratest::mouseAt(e, HalcyraEditorAccess::menuRect(e, i % 4).getCentre()));
            EXPECT_TRUE(pumpUntil(menuIsUp, 2000));
        }
        if (i % 10 == 7) // closed with the snake game running
            HalcyraEditorAccess::launchSnake(chat(editor));
    });
}
