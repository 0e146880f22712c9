// The threads meeting: the audio thread processes at full speed while the message thread
// saves and loads the session, moves the trim, asks for chimes, drains the tuner's capture
// ring, reads the levels, runs the session clock and opens, uses and closes the window.
// Run under ThreadSanitizer by scripts/sanitize.sh tsan, and under AddressSanitizer by
// scripts/sanitize.sh asan.
#include "plugin/TazzoloProcessor.h"

#include "vantor_test/AudioThread.h"
#include "vantor_test/EditorStress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>
#include <vector>

using namespace vantor::test;

namespace
{
juce::MemoryBlock sessionState(int coffees)
{
    TazzoloProcessor p;
    p.addCoffee(coffees);
    p.state.setProperty(taz::pNotes, "notes " + juce::String(coffees), nullptr);
    p.getOrMake(taz::tTodos).appendChild(juce::ValueTree(taz::tItem).setProperty(taz::pText, "a", nullptr), nullptr);
    juce::MemoryBlock b;
    p.getStateInformation(b);
    return b;
}
} // namespace

TEST(TazzoloThreads, AudioRunsWhileTheMessageThreadDrivesEverySharedValueAndTheWindow)
{
    TazzoloProcessor p;
    p.prepareToPlay(48000.0, 256);
    const juce::MemoryBlock states[] = { sessionState(1), sessionState(2) };
    juce::Random rng(4);
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<float> tuner(4096);
    int drained = 0;
    bool levelsFinite = true;

    AudioThread audio(p, 2, 256);
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * stressSeconds();
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < end; ++round)
    {
        p.setTrim(rng.nextFloat() * 24.0 - 18.0);
        p.requestChime(60 + rng.nextInt(24));
        drained += p.readTuner(tuner.data(), (int) tuner.size());
        for (const auto* level : { &p.peakL, &p.peakR, &p.rmsL, &p.rmsR })
            levelsFinite = levelsFinite && std::isfinite(level->load());
        switch (round % 5)
        {
            case 0:
            {
                juce::MemoryBlock saved;
                p.getStateInformation(saved);
                p.setStateInformation(states[round % 2].getData(), (int) states[round % 2].getSize());
                break;
            }
            case 1: p.tick(p.lastTickMs + 1000.0); break;
            case 2:
                if (editor != nullptr)
                    editor.reset();
                else
                    editor = openEditor(p);
                break;
            case 3: p.startPause(); break;
            default: p.addCoffee(1); break;
        }
        pumpMessages(2); // the window's 12 Hz timer, the tuner's reads, change messages
    }
    editor.reset();
    audio.stop();
    EXPECT_GT(audio.blocks(), 100u);
    EXPECT_GT(drained, 0);
    EXPECT_TRUE(levelsFinite);
    EXPECT_TRUE(audio.outputFinite());
}

TEST(TazzoloThreads, WindowOpensAndClosesAHundredTimesAndResizesWhileAudioRuns)
{
    TazzoloProcessor p;
    p.prepareToPlay(48000.0, 256);
    p.state.setProperty(taz::pMin, false, nullptr); // the full view, with its size limits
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
        {
            resizeThroughRange(*editor, i == 0 ? "tazzolo-stress" : juce::String());
            auto* minimise = findButton(*editor, "Minimize");
            ASSERT_NE(minimise, nullptr);
            minimise->onClick(); // the compact view has limits of its own
            resizeThroughRange(*editor);
            minimise->onClick();
        }
        if (i % 10 == 5) // closed with the theme menu open
        {
            auto* theme = findButton(*editor, "Theme");
            ASSERT_NE(theme, nullptr);
            ASSERT_TRUE(focusWindow(*editor));
            theme->onClick();
            EXPECT_TRUE(pumpUntil(menuIsUp, 2000));
        }
        editor.reset();
        pumpMessages(2);
    }
    pumpMessages(50);
    audio.stop();
    EXPECT_EQ(p.getActiveEditor(), nullptr);
    EXPECT_EQ(desktop.getNumComponents(), windowsBefore) << [&] { // no window or menu left behind
        juce::String names;
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            names << typeid(*desktop.getComponent(i)).name() << " ";
        return names;
    }();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), defaultLook);
    EXPECT_TRUE(audio.outputFinite());
}
