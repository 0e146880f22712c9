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

// The layout the plug-in accepts for the request, if any: the request itself or, for
// buses whose channels have no speaker positions (LV2 ports outside any group), the
// same channel counts as discrete channels. The plug-in must not be prepared.
std::optional<juce::AudioProcessor::BusesLayout> acceptedLayout(juce::AudioPluginInstance& plugin,
                                                                const LayoutRequest& request);

bool layoutSupported(juce::AudioPluginInstance& plugin, const LayoutRequest& request);

// True when the request deactivates a bus of a VST3. The format leaves bus activation to
// the host: the plug-in's wrapper takes any deactivation (and substitutes silence if the
// processor itself refuses it), so the answer says nothing about the processor.
bool deactivationIsHostChoice(const juce::AudioPluginInstance& plugin, const LayoutRequest& request);

juce::String describeLayout(const LayoutRequest& request);
} // namespace vantor::host
