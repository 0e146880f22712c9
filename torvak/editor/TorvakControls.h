#pragma once
// The board's small controls beside the knobs: lamp switches, stepped selectors, the
// cabinet lamp and the preset name in the top bar.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace torvak
{
// A rotary knob as every view has it: drag both ways, no text box, the value in a pop-up
// while dragging and on hover, its face kept as a cached image between changes.
void configureKnob(juce::Slider& knob, juce::LookAndFeel& look, juce::Component* popupParent);

// A switch with a lamp: lit (neon) while its parameter is on, dark while off. In a panel's
// header the lamp sits left of the stage's name; in a cell it sits above its caption.
class LampSwitch : public juce::Button
{
public:
    enum class Style
    {
        header,
        cell
    };
    LampSwitch(const juce::String& caption, Style style);
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    Style style;
};

// One lit segment per choice of a choice parameter; a click on a segment chooses it as one
// complete host gesture.
class StepSelector : public juce::Component
{
public:
    explicit StepSelector(juce::RangedAudioParameter& parameter);
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

    int getIndex() const noexcept { return index; }
    int getNumSegments() const noexcept { return items.size(); }
    juce::Rectangle<int> segmentBounds(int segment) const;

private:
    juce::StringArray items;
    int index = 0;
    juce::ParameterAttachment attachment;
};

// Which cabinet the guitar rig plays through: lit for the user's cab.wav, dark for the
// built-in voicing, amber when a cab.wav was there but refused. Its caption names the
// state; hovering tells the file and its length, or why it was refused.
class CabLamp : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum class Kind
    {
        builtIn,
        user,
        refused
    };
    void show(Kind kind, const juce::String& caption, const juce::String& tooltip);
    Kind getKind() const noexcept { return kind; }
    const juce::String& getCaption() const noexcept { return caption; }
    void paint(juce::Graphics& g) override;

private:
    Kind kind = Kind::builtIn;
    juce::String caption { "BUILT-IN" };
};

// The current preset's name in the top bar; a click opens the preset menu.
class PresetName : public juce::Component
{
public:
    void setText(const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

    std::function<void()> onClick;

private:
    juce::String text;
};
} // namespace torvak
