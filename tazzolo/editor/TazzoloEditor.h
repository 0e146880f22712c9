#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

class TazzoloProcessor;

// Placeholder window: shows the product and keeps the processor openable in hosts and in
// the standalone shell until the companion window replaces it.
class TazzoloEditor : public juce::AudioProcessorEditor
{
public:
    explicit TazzoloEditor(TazzoloProcessor&);
    ~TazzoloEditor() override;

    void paint(juce::Graphics&) override;

private:
    TazzoloProcessor& proc;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TazzoloEditor)
};
