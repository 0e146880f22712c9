#pragma once
// A small icon button of the controls strip: a hand cursor, a tint while the pointer is
// over it, and a click on release. Subclasses draw the icon.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class StripButton : public juce::Component
{
public:
    explicit StripButton(const juce::String& title)
    {
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        setTitle(title);
    }

    void mouseEnter(const juce::MouseEvent&) override
    {
        hovered = true;
        repaint();
    }
    void mouseExit(const juce::MouseEvent&) override
    {
        hovered = false;
        repaint();
    }
    void mouseUp(const juce::MouseEvent&) override
    {
        if (onClick)
            onClick();
    }

    std::function<void()> onClick;
    bool hovered = false;

protected:
    // The icon's square (the bounds less 2 pixels a side), tinted first while hovered.
    juce::Rectangle<float> iconArea(juce::Graphics& g, juce::Colour tint) const
    {
        const auto r = getLocalBounds().toFloat().reduced(2.0f);
        const juce::Rectangle<float> box(r.getX(), r.getY(), juce::jmax(r.getWidth(), 0.0f),
                                         juce::jmax(r.getHeight(), 0.0f));
        if (hovered)
        {
            g.setColour(tint.withAlpha(0.14f));
            g.fillRoundedRectangle(box, 4.0f);
        }
        return box;
    }
};
