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

// A session with something on every page.
inline void furnish(TazzoloProcessor& p, int theme)
{
    auto& s = p.state;
    s.setProperty(taz::pTheme, theme, nullptr);
    s.setProperty(taz::pTrack, "Night Drive (mix 3)", nullptr);
    s.setProperty(taz::pWorked, 3723.0, nullptr);
    s.setProperty(taz::pMode, 1, nullptr);
    s.setProperty(taz::pRunning, true, nullptr);
    s.setProperty(taz::pLeft, 1032, nullptr);
    s.setProperty(taz::pPomos, 3, nullptr);
    s.setProperty(taz::pCoffee, 2, nullptr);
    s.setProperty(taz::pNotes, "Bridge: try the Rhodes an octave down.\nKick too boomy around 80 Hz.\n\nCheck the vocal rides.",
                  nullptr);
    auto todos = s.getChildWithName(taz::tTodos);
    for (const auto& [text, done] : { std::pair { "Comp the lead vocal", true }, { "Bounce stems for Alex", false },
                                      { "Fix the clicky edit at 2:14", false } })
        todos.appendChild(juce::ValueTree(taz::tItem).setProperty(taz::pText, text, nullptr).setProperty(taz::pDone, done, nullptr),
                          nullptr);
    auto links = s.getChildWithName(taz::tLinks);
    for (const auto& [label, url] : { std::pair { "Parallel compression walkthrough", "https://example.org/parallel" },
                                      { "", "https://example.org/reference-mixes" } })
        links.appendChild(juce::ValueTree(taz::tLink).setProperty(taz::pLabel, label, nullptr).setProperty(taz::pUrl, url, nullptr),
                          nullptr);
    auto kanban = s.getChildWithName(taz::tKanban);
    const char* cards[3][2] { { "Write bridge lyrics", "Re-amp guitars" }, { "Edit drums", nullptr }, { "Arrange intro", nullptr } };
    for (int c = 0; c < 3; ++c)
        for (const char* text : cards[c])
            if (text != nullptr)
                kanban.getChild(c).appendChild(juce::ValueTree(taz::tCard).setProperty(taz::pText, text, nullptr), nullptr);
}

using vantor::test::mouseAt;

// The pointer as the desktop delivers it to the window: a click, or a turn of the wheel, at a
// point of the editor (through everything in between: scrolling views, buttons).
inline void clickAt(OpenEditor& w, juce::Point<float> inEditor)
{
    auto* peer = w.window->getPeer();
    const auto p = w.window->getLocalPoint(w.editor.get(), inEditor);
    const auto now = juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto none = juce::ModifierKeys(), left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent(mouse, p, none, 0.0f, 0.0f, now);
    peer->handleMouseEvent(mouse, p, left, 1.0f, 0.0f, now + 1);
    peer->handleMouseEvent(mouse, p, none, 0.0f, 0.0f, now + 2);
}

inline void wheelAt(OpenEditor& w, juce::Point<float> inEditor, float deltaY)
{
    juce::MouseWheelDetails wheel { 0.0f, deltaY, false, false, false };
    w.window->getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse,
                                          w.window->getLocalPoint(w.editor.get(), inEditor),
                                          juce::Time::currentTimeMillis(), wheel);
}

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
