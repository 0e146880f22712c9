#pragma once
// An editor's life as a host gives it: created, put on the desktop in a window of its own,
// painted, resized, and closed again, many times over, while audio runs.
#include "Artefacts.h"
#include "AudioThread.h"
#include "GuiTest.h"
#include "ProcessorState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vantor::test
{
// Seconds a stress test runs for: VANTOR_STRESS_SECONDS, or the default.
inline double stressSeconds(double fallback = 3.0)
{
    const auto v = juce::SystemStats::getEnvironmentVariable("VANTOR_STRESS_SECONDS", {});
    return v.isNotEmpty() ? v.getDoubleValue() : fallback;
}

// The first button whose text or accessible title is `name`, anywhere under `root`.
inline juce::Button* findButton(juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (auto* b = dynamic_cast<juce::Button*>(child))
            if (b->getButtonText() == name || b->getTitle() == name)
                return b;
        if (auto* found = findButton(*child, name))
            return found;
    }
    return nullptr;
}

// The processor's editor, made the way hosts make it, on the desktop.
inline std::unique_ptr<juce::AudioProcessorEditor> openEditor(juce::AudioProcessor& p)
{
    tolerateXErrors();
    std::unique_ptr<juce::AudioProcessorEditor> e(p.createEditorIfNeeded());
    if (e != nullptr)
    {
        e->setTopLeftPosition(40, 40);
        e->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        e->setVisible(true);
    }
    return e;
}

// Gives an editor's window the input focus, as clicking it would: a menu closes at once in a
// process none of whose windows has the focus. True when it got it.
inline bool focusWindow(juce::Component& window)
{
    pumpUntil([&] { return window.isShowing() && window.getPeer() != nullptr; }, 1000);
    pumpMessages(30);
    window.grabKeyboardFocus();
    const bool focused = pumpUntil([&] { return window.getPeer()->isFocused(); }, 2000);
    pumpMessages(30);
    return focused;
}

// Whether a pop-up menu (or another modal component) is up.
inline bool menuIsUp() { return juce::Component::getCurrentlyModalComponent() != nullptr; }

// Clicks the editor's button `name`, with the editor's window focused, and waits for the
// menu it opens.
inline void openMenuWith(juce::Component& editor, const juce::String& name)
{
    auto* button = findButton(editor, name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(focusWindow(editor));
    button->onClick();
    EXPECT_TRUE(pumpUntil(menuIsUp, 2000)) << name;
}

// Sizes from nothing to far past any screen; a resizable editor is asked for each the way a
// host asks (its limits apply), a fixed one keeps its own. Each is painted once; with a
// name, the paintings at 320 x 240 and at the largest size are kept as artefacts.
inline void resizeThroughRange(juce::AudioProcessorEditor& e, const juce::String& artefactName = {})
{
    const std::pair<int, int> sizes[] = { { 1, 1 },       { 60, 400 },   { 210, 213 },   { 320, 240 },
                                          { 500, 640 },   { 900, 798 },  { 1100, 1300 }, { 1600, 400 },
                                          { 2400, 1800 }, { 400, 1600 }, { 0, 0 } };
    const auto original = e.getBounds();
    if (e.isResizable())
        for (const auto& [w, h] : sizes)
        {
            e.setBoundsConstrained(original.withSize(w, h));
            const auto painted = e.createComponentSnapshot(e.getLocalBounds());
            if (artefactName.isNotEmpty() && ((w == 320 && h == 240) || (w == 2400 && h == 1800)))
                savePng(painted, artefactName + "-asked-" + juce::String(w) + "x" + juce::String(h));
        }
    e.setBounds(original);
    juce::ignoreUnused(e.createComponentSnapshot(e.getLocalBounds()));
}

// Opens the processor's editor when it is closed, closes it when it is open.
inline void toggleEditor(juce::AudioProcessor& p, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    if (editor != nullptr)
        editor.reset();
    else
        editor = openEditor(p);
}

// What a host does to switch projects: saves the state, then loads another.
inline void saveThenLoad(juce::AudioProcessor& p, const juce::MemoryBlock& next)
{
    juce::ignoreUnused(stateOf(p));
    loadState(p, next);
}

// The message thread's side of a stress test: round(n) over and over for stressSeconds(),
// each followed by the messages it set off (editor timers, parameter flushes, change
// messages), while `audio` runs. Then the editor closes and the audio stops, having run
// all along with finite output.
template <typename Round>
void runRoundsWhileAudioRuns(AudioThread& audio, std::unique_ptr<juce::AudioProcessorEditor>& editor, Round&& round)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * stressSeconds();
    for (int n = 0; juce::Time::getMillisecondCounterHiRes() < end; ++n)
    {
        round(n);
        pumpMessages(2);
    }
    editor.reset();
    audio.stop();
    EXPECT_GT(audio.blocks(), 100u);
    EXPECT_TRUE(audio.outputFinite());
}

// The editor opened and closed a hundred times while audio runs (`numChannels` of noise in
// blocks of `blockSize`, which the processor is prepared for). Every tenth time, from the
// first, it is resized through every size (painted as `artefactName`-stress the first
// time); whileOpen(editor, i) does what else the i-th opening does before it closes. Then
// nothing is left behind: no editor, window or menu, the default look and feel as it was,
// and the audio finite all along.
template <typename WhileOpen>
void openAndCloseEditorWhileAudioRuns(juce::AudioProcessor& p, int numChannels, int blockSize,
                                      const juce::String& artefactName, WhileOpen&& whileOpen)
{
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    const auto* defaultLook = &juce::LookAndFeel::getDefaultLookAndFeel();

    AudioThread audio(p, numChannels, blockSize);
    for (int i = 0; i < 100; ++i)
    {
        auto editor = openEditor(p);
        ASSERT_NE(editor, nullptr);
        pumpMessages(3);
        if (i % 10 == 0)
            resizeThroughRange(*editor, i == 0 ? artefactName + "-stress" : juce::String());
        whileOpen(*editor, i);
        if (::testing::Test::HasFatalFailure())
            return;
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
} // namespace vantor::test
