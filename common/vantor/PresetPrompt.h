#pragma once
// The small dialog that asks for a preset's name (save, rename) or confirms a deletion. It
// lies over the product's window as a child component, so it never blocks the message
// thread and goes with the window; each product paints it in its own style.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantor
{
class PresetPrompt : public juce::Component
{
public:
    // Called with the text on OK: returns why it cannot be done (the prompt stays open and
    // shows it) or an empty text (the prompt closes).
    using Action = std::function<juce::String(const juce::String&)>;

    // withText false: a confirmation without a name field.
    PresetPrompt(const juce::String& title, const juce::String& message, const juce::String& okText,
                 const juce::String& initialText, bool withText, Action onOk)
        : titleText(title), messageText(message), hasText(withText), action(std::move(onOk))
    {
        ok.setButtonText(okText);
        for (auto* b : { &ok, &cancel })
            addAndMakeVisible(*b);
        ok.onClick = [this] { confirm(); };
        cancel.onClick = [this] { close(); };
        if (hasText)
        {
            text.setText(initialText, false);
            text.setSelectAllWhenFocused(true);
            text.setInputRestrictions(48);
            text.onReturnKey = [this] { confirm(); };
            text.onEscapeKey = [this] { close(); };
            addAndMakeVisible(text);
        }
        setWantsKeyboardFocus(true);
    }

    // Gives the name field (or the dialog) the keyboard once it is on screen.
    void focus()
    {
        if (hasText && text.isShowing())
            text.grabKeyboardFocus();
        else if (isShowing())
            grabKeyboardFocus();
    }

    void confirm()
    {
        const auto why = action(hasText ? text.getText() : juce::String());
        if (why.isEmpty())
            close();
        else
            setProblem(why);
    }

    void close()
    {
        // The owner deletes the prompt; nothing of it is touched afterwards.
        if (onClose)
            juce::MessageManager::callAsync([done = onClose] { done(); });
        setVisible(false);
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key == juce::KeyPress::escapeKey)
            close();
        else if (key == juce::KeyPress::returnKey)
            confirm();
        else
            return false;
        return true;
    }

    void setProblem(const juce::String& why)
    {
        problem = why;
        repaint();
    }

    juce::TextEditor& field() noexcept { return text; }
    const juce::String& problemText() const noexcept { return problem; }

    std::function<void()> onClose;

protected:
    // The dialog's panel in the prompt's bounds, and where its parts go.
    juce::Rectangle<int> panel() const { return getLocalBounds().withSizeKeepingCentre(260, hasText ? 132 : 112); }
    juce::Rectangle<int> messageArea() const { return panel().reduced(12).withTrimmedTop(22).withHeight(hasText ? 16 : 36); }
    juce::Rectangle<int> problemArea() const { return panel().reduced(12).withTrimmedBottom(28).removeFromBottom(16); }

    void resized() override
    {
        auto p = panel().reduced(12);
        auto buttons = p.removeFromBottom(22);
        cancel.setBounds(buttons.removeFromRight(72));
        buttons.removeFromRight(8);
        ok.setBounds(buttons.removeFromRight(72));
        if (hasText)
            text.setBounds(p.withTrimmedTop(42).withHeight(22));
    }

    juce::String titleText, messageText, problem;
    juce::TextEditor text;
    juce::TextButton ok, cancel { "Cancel" };

private:
    bool hasText;
    Action action;
};
} // namespace vantor
