#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class HalcyraProcessor;

// Fixed-size window of the product.
class HalcyraEditor : public juce::AudioProcessorEditor
{
public:
    explicit HalcyraEditor(HalcyraProcessor& p);
    ~HalcyraEditor() override;

    void paint(juce::Graphics& g) override;

private:
    HalcyraProcessor& processor;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HalcyraEditor)
};
