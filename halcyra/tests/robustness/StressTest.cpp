// The threads meeting: the audio thread processes at full speed while the message thread
// saves and loads state, moves every parameter, applies presets, stores the conversation
// and opens, uses and closes the chat window. Run under ThreadSanitizer by
// scripts/sanitize.sh tsan, and under AddressSanitizer by scripts/sanitize.sh asan.
#include "plugin/HalcyraProcessor.h"

#include "editor/EditorHarness.h"
#include "vantor_test/AudioThread.h"
#include "vantor_test/EditorStress.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
juce::MemoryBlock randomState(std::uint32_t seed)
{
    HalcyraProcessor p;
    juce::Random rng((juce::int64) seed);
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost(rng.nextFloat());
    p.setNotes("U|state " + juce::String(seed) + "\nS|ok");
    juce::MemoryBlock b;
    p.getStateInformation(b);
    return b;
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
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * stressSeconds();
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < end; ++round)
    {
        auto& params = p.getParameters();
        for (int i = 0; i < 8; ++i)
            params[rng.nextInt(params.size())]->setValueNotifyingHost(rng.nextFloat());
        switch (round % 5)
        {
            case 0:
            {
                juce::MemoryBlock saved;
                p.getStateInformation(saved);
                const auto& next = states[rng.nextInt(3)];
                p.setStateInformation(next.getData(), (int) next.getSize());
                break;
            }
            case 1: p.applyPreset(rng.nextInt(9)); break;
            case 2:
                if (editor != nullptr)
                    editor.reset();
                else
                    editor = openEditor(p);
                break;
            case 3:
                if (editor != nullptr)
                    HalcyraEditorAccess::send(chat(*editor), "round " + juce::String(round));
                else
                    p.setNotes("U|round " + juce::String(round));
                break;
            default: break;
        }
        pumpMessages(2); // the window's timers and the bot's delayed lines
    }
    editor.reset();
    audio.stop();
    EXPECT_GT(audio.blocks(), 100u);
    EXPECT_TRUE(audio.outputFinite());
}

TEST(HalcyraThreads, WindowOpensAndClosesAHundredTimesWhileAudioRuns)
{
    HalcyraProcessor p;
    p.prepareToPlay(48000.0, 256);
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    const auto* defaultLook = &juce::LookAndFeel::getDefaultLookAndFeel();

    AudioThread audio(p, 2, 256);
    for (int i = 0; i < 100; ++i)
    {
        auto editor = openEditor(p);
        ASSERT_NE(editor, nullptr);
        pumpMessages(3);
        if (i % 10 == 0)
            resizeThroughRange(*editor, i == 0 ? "halcyra-stress" : juce::String());
        if (i % 10 == 3) // closed while the bot is still typing its answer
            HalcyraEditorAccess::send(chat(*editor), "u there?");
        if (i % 10 == 5) // closed with a menu open
        {
            ASSERT_TRUE(focusWindow(*editor));
            auto& e = chat(*editor);
            e.mouseUp(halcyratest::mouseAt(e, HalcyraEditorAccess::menuRect(e, i % 4).getCentre()));
            EXPECT_TRUE(pumpUntil(menuIsUp, 2000));
        }
        if (i % 10 == 7) // closed with the snake game running
            HalcyraEditorAccess::launchSnake(chat(*editor));
        editor.reset();
        pumpMessages(2);
    }
    pumpMessages(50);
    audio.stop();
    EXPECT_EQ(p.getActiveEditor(), nullptr);
    EXPECT_EQ(desktop.getNumComponents(), windowsBefore); // no window or menu left behind
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), defaultLook);
    EXPECT_TRUE(audio.outputFinite());
}
