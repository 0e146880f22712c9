#include "editor/TazzoloEditor.h"

#include "plugin/TazzoloProcessor.h"

TazzoloEditor::TazzoloEditor(TazzoloProcessor& p) : AudioProcessorEditor(p), proc(p)
{
    setSize(500, 640);
}

TazzoloEditor::~TazzoloEditor() = default;

void TazzoloEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xffe6d8bb));
    g.setColour(juce::Colour(0xff33271b));
    g.setFont(juce::Font(34.0f, juce::Font::bold));
    g.drawText("Tazzolo", getLocalBounds().removeFromTop(getHeight() / 2).withTrimmedTop(40),
               juce::Justification::centred);
}
