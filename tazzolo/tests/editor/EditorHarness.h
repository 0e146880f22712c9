#pragma once
// Shared pieces of the window tests: a processor with its editor in a real window on the
// X display, state blobs, synthetic mouse events and pixel probes.
#include "editor/TazzoloEditor.h"
#include "editor/TazzoloPalette.h"
#include "plugin/TazzoloProcessor.h"

#include "vantor_test/Artefacts.h"
#include "vantor_test/GuiTest.h"
#include "vantor_test/MessagePump.h"
#include "vantor_test/MouseEvents.h"
#include "vantor_test/ProcessorState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace taztest
{
using vantor::test::loadState;
using vantor::test::tolerateXErrors;

// A processor (whose tree a test may prepare first) and its editor in a window.
struct OpenEditor
{
    explicit OpenEditor(std::function<void(TazzoloProcessor&)> prepare = {})
        : processor(std::make_unique<TazzoloProcessor>())
    {
        tolerateXErrors();
        // Tests drive the clock and the editor timer themselves.
        processor->stopTimer();
        if (prepare)
            prepare(*processor);
        editor.reset(static_cast<TazzoloEditor*>(processor->createEditor()));
        editor->stopTimer();
        window = std::make_unique<juce::DocumentWindow>("Tazzolo", juce::Colours::black, 0);
        window->setUsingNativeTitleBar(true);
        window->setContentNonOwned(editor.get(), true);
        window->setTopLeftPosition(40, 40);
        window->setVisible(true);
        vantor::test::pumpMessages(10);
    }

    ~OpenEditor()
    {
        window->clearContentComponent();
        window.reset();
        editor.reset();
        vantor::test::pumpMessages(5);
    }

    TazzoloEditor& e() { return *editor; }
    juce::ValueTree& state() { return processor->state; }
    // The change messages the processor has sent reach the editor.
    void deliverChanges() { vantor::test::pumpMessages(15); }
    void expand()
    {
        editor->setMinimized(false);
        vantor::test::pumpMessages(5);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
    }
    // The window as it is drawn, children included.
    juce::Image shot() { return vantor::test::snapshot(*editor); }

    std::unique_ptr<TazzoloProcessor> processor;
    std::unique_ptr<TazzoloEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};

// Sets a tree's switches before the editor is made, e.g. a session saved expanded.
inline std::function<void(TazzoloProcessor&)> withProperties(std::initializer_list<std::pair<const char*, juce::var>> props)
{
    std::vector<std::pair<juce::Identifier, juce::var>> list;
    for (const auto& p : props)
        list.emplace_back(p.first, p.second);
    return [list](TazzoloProcessor& p) {
        for (const auto& kv : list)
            p.state.setProperty(kv.first, kv.second, nullptr);
    };
}

using vantor::test::mouseAt;

// Colour distance, the largest of the channel differences.
inline int colourDistance(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()));
}

// Runs of pixels along a row (x from x0 to x1) within tolerance of a colour.
inline int runsOfColour(const juce::Image& img, int y, int x0, int x1, juce::Colour c, int tolerance)
{
    int runs = 0;
    bool inside = false;
    for (int x = x0; x <= x1; ++x)
    {
        const bool match = colourDistance(img.getPixelAt(x, y), c) <= tolerance;
        if (match && ! inside)
            ++runs;
        inside = match;
    }
    return runs;
}
} // namespace taztest
