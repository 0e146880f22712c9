#pragma once
// Shared pieces of the editor tests: a processor with its editor in a real window, a
// message pump, and read access to the editor's layout and animation state.
#include "editor/TorvakEditor.h"
#include "editor/TorvakPedalView.h"
#include "plugin/TorvakProcessor.h"

#include "vantor_test/GuiTest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

struct TorvakEditorAccess
{
    static float& scale(TorvakEditor& e) { return e.scale; }
    static int view(TorvakEditor& e) { return e.view; }
    static bool compact(TorvakEditor& e) { return e.compact; }
    static float& breath(TorvakEditor& e) { return e.breath; }
    static float& flicker(TorvakEditor& e) { return e.flicker; }
    static float& lampPhase(TorvakEditor& e) { return e.lampPhase; }
    static int flickerCountdown(TorvakEditor& e) { return e.flickerCountdown; }
    static int flickerStep(TorvakEditor& e) { return e.flickerStep; }
    static int flickerLength(TorvakEditor& e) { return e.flickerLength; }
    static juce::Image& background(TorvakEditor& e) { return e.background; }
    static juce::Image& overlay(TorvakEditor& e) { return e.overlay; }
    static TorvakEditor::Board& board(TorvakEditor& e) { return e.board; }
    static juce::TextButton& viewButton(TorvakEditor& e) { return e.viewButton; }
    static juce::TextButton& compactButton(TorvakEditor& e) { return e.compactButton; }
    static juce::TextButton& presetsButton(TorvakEditor& e) { return e.presetsButton; }
    static juce::TextButton& pedalsButton(TorvakEditor& e) { return e.pedalsButton; }
    static torvak::PresetName& presetName(TorvakEditor& e) { return e.presetName; }
    static torvak::PedalView& pedals(TorvakEditor& e) { return *e.pedals; }
    static std::array<TorvakEditor::Knob*, 11> knobs(TorvakEditor& e) { return e.allKnobs(); }

    static TorvakEditor::Knob* knob(TorvakEditor& e, const juce::String& label)
    {
        for (auto* k : e.allKnobs())
            if (k->label == label)
                return k;
        return nullptr;
    }

    static juce::StringArray visibleKnobs(TorvakEditor& e)
    {
        juce::StringArray labels;
        for (auto* k : e.allKnobs())
            if (k->isVisible())
                labels.add(k->label);
        return labels;
    }
};

namespace torvaktest
{
using vantor::test::pumpMessages;
using vantor::test::tolerateXErrors;

// Pumps until the condition holds or the time runs out; returns the condition.
template <typename Condition>
bool pumpUntil(Condition&& done, int timeoutMs = 3000)
{
    return vantor::test::pumpUntil(std::forward<Condition>(done), timeoutMs);
}

// A processor and its editor, the editor shown in its own window as a host shows it.
struct OpenEditor
{
    explicit OpenEditor(bool onDesktop = true)
    {
        processor = std::make_unique<TorvakProcessor>();
        editor = std::make_unique<TorvakEditor>(*processor);
        if (onDesktop)
        {
            tolerateXErrors();
            // Park the real pointer off the window, so no knob shows its hover pop-up.
            juce::Desktop::setMousePosition({ 1590, 1190 });
            window = std::make_unique<juce::DocumentWindow>("Torvak", juce::Colours::black, 0);
            window->setUsingNativeTitleBar(true);
            window->setContentNonOwned(editor.get(), true);
            window->setResizable(true, false);
            window->setTopLeftPosition(40, 40);
            window->setVisible(true);
            // Give the window the input focus, as clicking it would; a menu closes at once
            // in a process none of whose windows has the focus.
            pumpUntil([this] { return window->isShowing() && window->getPeer() != nullptr; }, 1000);
            pumpMessages(50);
            window->grabKeyboardFocus();
            pumpUntil([this] { return window->getPeer()->isFocused(); }, 2000);
            pumpMessages(100); // let the focus events of this and earlier windows settle
        }
    }

    ~OpenEditor()
    {
        closeWindow();
        pumpMessages(10);
    }

    // Closing the window destroys the editor, not the processor.
    void closeWindow()
    {
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        editor.reset();
    }

    // A left click in the middle of a control, sent through the window's peer as the
    // windowing system delivers it (the control takes the keyboard focus, as with a mouse).
    // Without a window it falls back to the button's own click message.
    void click(juce::Button& b)
    {
        auto* peer = window != nullptr ? window->getPeer() : nullptr;
        if (peer == nullptr)
        {
            b.triggerClick();
            pumpMessages(20);
            return;
        }
        // On a loaded machine a press is now and then lost, most likely to one of the window's
        // own X events (a resize from the click before) delivered between these. A press the
        // button never saw is tried again; what the click does is still the test's to check.
        struct Clicked : juce::Button::Listener
        {
            bool fired = false;
            void buttonClicked(juce::Button*) override { fired = true; }
        } clicked;
        juce::Component::SafePointer<juce::Button> button(&b);
        b.addListener(&clicked);
        for (int attempt = 0; attempt < 3 && ! clicked.fired && button != nullptr; ++attempt)
        {
            const auto at = window->getLocalPoint(&b, b.getLocalBounds().getCentre().toFloat());
            const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
            const auto none = juce::ModifierKeys();
            const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
            auto now = [] { return (juce::int64) juce::Time::getMillisecondCounter(); };
            peer->handleMouseEvent(mouse, at, none, 0.0f, 0.0f, now());
            pumpMessages(10);
            peer->handleMouseEvent(mouse, at, left, 1.0f, 0.0f, now());
            pumpMessages(10);
            peer->handleMouseEvent(mouse, at, none, 0.0f, 0.0f, now());
            pumpMessages(30);
        }
        if (button != nullptr)
            button->removeListener(&clicked);
    }

    std::unique_ptr<TorvakProcessor> processor;
    std::unique_ptr<TorvakEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};

inline juce::Image paintBoardOnly(TorvakEditor& e, float scale = 1.0f)
{
    auto& board = TorvakEditorAccess::board(e);
    juce::Image img(juce::Image::ARGB, juce::roundToInt((float) board.getWidth() * scale),
                    juce::roundToInt((float) board.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g(img);
    g.addTransform(juce::AffineTransform::scale(scale));
    e.paintBoard(g);
    return img;
}
} // namespace torvaktest
