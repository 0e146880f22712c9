#pragma once
// Asking a plug-in whether it takes a bus layout.
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vantor::host
{
struct LayoutRequest
{
    juce::AudioChannelSet mainIn = juce::AudioChannelSet::stereo();
    juce::AudioChannelSet mainOut = juce::AudioChannelSet::stereo();
    // The second input bus; unset leaves it as it is.
    std::optional<juce::AudioChannelSet> sidechain;
};

// The plug-in's current layout with the requested buses replaced; nothing when the
// request names a bus the plug-in does not have (a disabled request for a missing bus is
// fine: a missing bus counts as disabled).
std::optional<juce::AudioProcessor::BusesLayout> buildLayout(const juce::AudioPluginInstance& plugin,
                                                             const LayoutRequest& request);

// Whether the plug-in accepts the layout. The plug-in must not be prepared.
bool layoutSupported(juce::AudioPluginInstance& plugin, const LayoutRequest& request);

juce::String describeLayout(const LayoutRequest& request);
} // namespace vantor::host
