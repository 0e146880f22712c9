#pragma once
// An editor's life as a host gives it: created, put on the desktop in a window of its own,
// painted, resized, and closed again, many times over, while audio runs.
#include "Artefacts.h"
#include "GuiTest.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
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
} // namespace vantor::test
