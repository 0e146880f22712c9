// The threads meeting: the audio thread processes at full speed while the message thread
// saves and loads the session, moves the trim, asks for chimes, drains the tuner's capture
// ring, reads the levels, runs the session clock and opens, uses and closes the window.
// Run under ThreadSanitizer by scripts/sanitize.sh tsan, and under AddressSanitizer by
// scripts/sanitize.sh asan.
#include "plugin/TazzoloProcessor.h"

#include "vantor_test/EditorStress.h"

#include <gtest/gtest.h>

#include <cmath>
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
    return stateOf(p);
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
    // Between rounds: the window's 12 Hz timer, the tuner's reads, change messages.
    runRoundsWhileAudioRuns(audio, editor, [&](int round) {
        p.setTrim(rng.nextFloat() * 24.0 - 18.0);
        p.requestChime(60 + rng.nextInt(24));
        drained += p.readTuner(tuner.data(), (int) tuner.size());
        for (const auto* level : { &p.peakL, &p.peakR, &p.rmsL, &p.rmsR })
            levelsFinite = levelsFinite && std::isfinite(level->load());
        switch (round % 5)
        {
            case 0: saveThenLoad(p, states[round % 2]); break;
            case 1: p.tick(p.lastTickMs + 1000.0); break;
            case 2: toggleEditor(p, editor); break;
            case 3: p.startPause(); break;
            default: p.addCoffee(1); break;
        }
    });
    EXPECT_GT(drained, 0);
    EXPECT_TRUE(levelsFinite);
}

TEST(TazzoloThreads, WindowOpensAndClosesAHundredTimesAndResizesWhileAudioRuns)
{
    TazzoloProcessor p;
    p.prepareToPlay(48000.0, 256);
    p.state.setProperty(taz::pMin, false, nullptr); // the full view, with its size limits
    openAndCloseEditorWhileAudioRuns(p, 2, 256, "tazzolo", [](juce::AudioProcessorEditor& editor, int i) {
        if (i % 10 == 0) // after the full view's sizes, the compact view's: it has limits of its own
        {
            auto* minimise = findButton(editor, "Minimize");
            ASSERT_NE(minimise, nullptr);
            minimise->onClick();
            resizeThroughRange(editor);
            minimise->onClick();
        }
        if (i % 10 == 5) // closed with the theme menu open
            openMenuWith(editor, "Theme");
    });
}
