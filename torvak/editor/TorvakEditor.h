#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TorvakProcessor;

class TorvakEditor : public juce::AudioProcessorEditor
{
public:
    explicit TorvakEditor(TorvakProcessor& p);
    ~TorvakEditor() override;

    void paint(juce::Graphics& g) override;

private:
    TorvakProcessor& processor;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TorvakEditor)
};
