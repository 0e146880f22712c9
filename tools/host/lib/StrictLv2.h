#pragma once
// An LV2 plug-in run by our own few lines on lilv instead of the framework's LV2 host, the
// way the strictest hosts run one: every port it requires is connected, every port it marks
// lv2:connectionOptional is connected to nothing (a null pointer), whatever its kind. The
// framework's host always connects control ports and leaves only the audio ports of a
// disabled bus unconnected; this shows what a plug-in does when a host takes its
// description at its word.
//
// The required audio ports make the buses (one per port group, in port order), all
// enabled and fixed; required control inputs hold their defaults, input events are empty.
// The plug-in has no parameters, programs, state or editor here: the point is to run it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vantor::host
{
// `lv2Path`: the folders to look in, joined with ':'. Throws HostError when no plug-in
// there has the URI, it needs a feature this host does not offer, a port it requires is of
// a kind this host cannot feed, or it fails to instantiate.
std::unique_ptr<juce::AudioPluginInstance> createStrictLv2(const juce::String& uri, const juce::String& lv2Path,
                                                           double sampleRate, int blockSize);

// The symbols of the ports a plug-in made by createStrictLv2 runs with unconnected (its
// optional ones), in port order; nothing for any other plug-in.
juce::StringArray portsLeftUnconnected(const juce::AudioPluginInstance& plugin);
} // namespace vantor::host
