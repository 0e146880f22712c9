#include "TorvakEditor.h"

#include "plugin/TorvakProcessor.h"

TorvakEditor::TorvakEditor(TorvakProcessor& p) : AudioProcessorEditor(p), processor(p)
{
    setSize(420, 426);
}

TorvakEditor::~TorvakEditor() = default;

void TorvakEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff0b0507));
    g.setColour(juce::Colour(0xffff2d55));
    g.setFont(juce::Font(40.0f, juce::Font::bold));
    g.drawText("TORVAK", getLocalBounds(), juce::Justification::centred);
}
