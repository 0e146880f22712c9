// The threads meeting: the audio thread processes at full speed while the message thread
// saves and loads state, moves every parameter, applies presets and opens, resizes and
// closes the editor. Run under ThreadSanitizer by scripts/sanitize.sh tsan, and under
// AddressSanitizer by scripts/sanitize.sh asan.
#include "plugin/TorvakProcessor.h"

#include "vantor_test/AudioThread.h"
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
    juce::Random rng((juce::int64) seed);
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost(rng.nextFloat());
    juce::MemoryBlock b;
    p.getStateInformation(b);
    return b;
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
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * stressSeconds();
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < end; ++round)
    {
        auto& params = p.getParameters();
        for (int i = 0; i < 8; ++i)
            params[rng.nextInt(params.size())]->setValueNotifyingHost(rng.nextFloat());
        switch (round % 4)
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
            default: break;
        }
        pumpMessages(2); // the editor's timers, the parameter tree's flushes
    }
    editor.reset();
    audio.stop();
    EXPECT_GT(audio.blocks(), 100u);
    EXPECT_TRUE(audio.outputFinite());
}

TEST(TorvakThreads, EditorOpensAndClosesAHundredTimesAndResizesWhileAudioRuns)
{
    TorvakProcessor p;
    prepareWithSideChain(p);
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    const auto* defaultLook = &juce::LookAndFeel::getDefaultLookAndFeel();

    AudioThread audio(p, 4, 256);
    for (int i = 0; i < 100; ++i)
    {
        auto editor = openEditor(p);
        ASSERT_NE(editor, nullptr);
        pumpMessages(3);
        if (i % 10 == 0)
            resizeThroughRange(*editor, i == 0 ? "torvak-stress" : juce::String());
        if (i % 10 == 5) // closed with its preset menu open
        {
            auto* presets = findButton(*editor, "PRESETS");
            ASSERT_NE(presets, nullptr);
            ASSERT_TRUE(focusWindow(*editor));
            presets->onClick();
            EXPECT_TRUE(pumpUntil(menuIsUp, 2000));
        }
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
