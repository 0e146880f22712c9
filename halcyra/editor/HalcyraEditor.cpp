#include "HalcyraEditor.h"

#include "plugin/HalcyraProcessor.h"

HalcyraEditor::HalcyraEditor(HalcyraProcessor& p) : AudioProcessorEditor(p), processor(p)
{
    setSize(452, 344);
}

HalcyraEditor::~HalcyraEditor() = default;

void HalcyraEditor::paint(juce::Graphics& g)
{
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff9fd3ff), 0.0f, 0.0f, juce::Colour(0xffe8c6ff), 0.0f,
                                           (float) getHeight(), false));
    g.fillAll();
    g.setColour(juce::Colour(0xff1b1f5e));
    g.setFont(juce::Font(36.0f, juce::Font::bold));
    g.drawText("Halcyra", getLocalBounds(), juce::Justification::centred);
}
