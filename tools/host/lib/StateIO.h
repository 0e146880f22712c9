#pragma once
// A plug-in's state blob, as bytes and as files.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vantor::host
{
// Both call exchangeParameterValues, so call them while the plug-in is not prepared.
juce::MemoryBlock saveState(juce::AudioPluginInstance& plugin);
void restoreState(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob);

// Writes through a temporary file beside the target, so a failed write never leaves a
// truncated blob under the requested name. Throws HostError.
void saveStateToFile(juce::AudioPluginInstance& plugin, const juce::File& file);
void loadStateFromFile(juce::AudioPluginInstance& plugin, const juce::File& file);

// Replaces `file` with `bytes` through a temporary file and a rename. Throws HostError.
void writeFileAtomically(const juce::File& file, const void* data, size_t size);
} // namespace vantor::host
