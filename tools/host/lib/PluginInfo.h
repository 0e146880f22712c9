#pragma once
// What a hosted plug-in says about itself, and setting its parameters the way a user
// names them.
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace vantor::host
{
class PluginLoader;

struct BusInfo
{
    bool isInput = true;
    int index = 0;
    juce::String name;
    juce::AudioChannelSet defaultLayout;
    juce::AudioChannelSet currentLayout;
    bool enabledByDefault = false;
    bool enabled = false;
};

struct ParamInfo
{
    int index = 0;
    juce::String id;       // the format's own ID: a VST3 ParamID in decimal, an LV2 port symbol or URI
    juce::String stringId; // the plug-in's own string ID where it can be recovered, else empty
    juce::String name;
    juce::String label;
    float defaultValue = 0.0f; // normalised
    juce::String defaultText;
    float value = 0.0f; // normalised, current
    juce::String valueText;
    int numSteps = 0;
    bool continuous = true; // numSteps is the framework's "any value" count
    juce::String textAt0, textAt1;
    bool discrete = false, boolean = false, automatable = true, bypass = false;
};

struct PluginIdentity
{
    juce::String name, vendor, version, category, format, identifier;
    bool isInstrument = false, acceptsMidi = false, producesMidi = false, hasEditor = false;
    double tailSeconds = 0.0;
    int latencySamples = 0;
};

struct PluginInfo
{
    PluginIdentity identity;
    std::vector<BusInfo> buses;
    std::vector<ParamInfo> params;
    juce::StringArray programs;
    int currentProgram = 0;
};

PluginIdentity identify(juce::AudioPluginInstance& plugin);
std::vector<BusInfo> listBuses(juce::AudioPluginInstance& plugin);
std::vector<ParamInfo> listParameters(juce::AudioPluginInstance& plugin);
// Programs as the plug-in publishes them (for a VST3 through its unit information too).
juce::StringArray listPrograms(juce::AudioPluginInstance& plugin);
// `loader`, when given, fills in what the framework's description lacks (an LV2 release).
PluginInfo describePlugin(juce::AudioPluginInstance& plugin, PluginLoader* loader = nullptr);

// The plug-in's own string parameter IDs by parameter index, where they can be found.
// A VST3 built with the framework numbers each parameter by the hash of its string ID,
// so every word of the plug-in's state is tried against the numbers; an LV2 parameter's
// ID is its symbol or the last part of its URI.
std::map<int, juce::String> recoverStringIds(juce::AudioPluginInstance& plugin);

// A parameter by the format's ID, the recovered string ID or the exact display name
// (the first match, in that order). Throws HostError when nothing matches.
juce::AudioProcessorParameter& findParameter(juce::AudioPluginInstance& plugin, const juce::String& key,
                                             const std::map<int, juce::String>& stringIds);

// The normalised value for a user's text: the parameter's own text-to-value, checked so
// that a typo or an out-of-range number is an error instead of a silent 0 or 1. A number
// given to a switch or list whose texts are words is taken as the step index.
float normalisedFromText(juce::AudioProcessorParameter& param, const juce::String& text);

// One "ID=VALUE" assignment; `normalised` takes VALUE as a 0..1 value.
struct ParamAssignment
{
    juce::String key, value;
    bool normalised = false;
};
ParamAssignment parseAssignment(const juce::String& text, bool normalised);

// An LV2 plug-in exchanges parameter values with its host only while it runs (as atom
// messages in its audio callback): values set by the host reach it, and values it
// restores from a state reach the host, at its next block. This runs it for two blocks
// of silence so both sides agree: with `hostValuesWin` after the host set values, else
// after the plug-in restored a state. It does nothing for other formats. Call it while
// the plug-in is not prepared (it prepares and releases it).
void exchangeParameterValues(juce::AudioPluginInstance& plugin, bool hostValuesWin);

// Applies assignments in order (delivering them to an LV2 plug-in); returns the
// parameter and normalised value each one set.
std::vector<std::pair<juce::AudioProcessorParameter*, float>>
applyAssignments(juce::AudioPluginInstance& plugin, const std::vector<ParamAssignment>& assignments);

juce::String channelSetName(const juce::AudioChannelSet& set);
// "mono", "stereo", "disabled"/"off"/"0", or a channel count (the framework's usual set
// for it: 3 is L C R). Throws HostError on anything else.
juce::AudioChannelSet parseChannelSet(const juce::String& text);

juce::String formatInfo(const PluginInfo& info);
juce::String infoToJson(const PluginInfo& info);
} // namespace vantor::host
