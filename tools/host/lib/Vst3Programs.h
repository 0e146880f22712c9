#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace vantor::host
{
// Program names a VST3 publishes through its unit information. The framework's host
// lists programs only for a plug-in with a program-change parameter, which a plug-in
// with a single program does not have, so its one program would go unseen.
juce::StringArray vst3ProgramNames(const juce::AudioPluginInstance& plugin);
} // namespace vantor::host
