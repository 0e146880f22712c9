#pragma once
// What the products with host parameters share: building the layout, factory presets as
// complete sounds, and which state trees are parameter trees of theirs.
#include "vantor/StateReader.h"
#include "vantor/UserPresets.h"
#include "vantor/ValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>
#include <utility>
#include <vector>

namespace vantor
{
using ParameterLayout = juce::AudioProcessorValueTreeState::ParameterLayout;

// A factory preset: the values it sets, in each parameter's own units; everything else
// goes back to its default.
struct Preset
{
    const char* name;
    std::vector<std::pair<const char*, float>> values; // parameter ID, plain value
};

inline juce::NormalisableRange<float> percentRange() { return { 0.0f, 100.0f, 0.1f, 1.0f }; }

inline void addFloat(ParameterLayout& l, const char* id, const char* name, juce::NormalisableRange<float> range,
                     float def)
{
    l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { id, 1 }, name, range, def));
}

// The same, with the value written and read as `text` says (units, decimals).
inline void addFloat(ParameterLayout& l, const char* id, const char* name, juce::NormalisableRange<float> range,
                     float def, ValueText text)
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction([text](float v, int length) { return formatValue(v, text, length); })
                                .withValueFromStringFunction([text, def](const juce::String& s) { return parseValue(s, text, def); });
    l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { id, 1 }, name, range, def, attributes));
}

inline void addBool(ParameterLayout& l, const char* id, const char* name, bool def)
{
    l.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID { id, 1 }, name, def));
}

inline void addChoice(ParameterLayout& l, const char* id, const char* name, const juce::StringArray& items, int def)
{
    l.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { id, 1 }, name, items, def));
}

// Message thread. Every parameter returns to its default first, so a preset is a complete
// sound, and the host hears it as one move (vantor/UserPresets.h).
inline void applyPreset(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState&, const Preset& preset)
{
    applyPresetValues(processor, toValues(preset));
}

// Why a tree read from a stored state may not replace the parameters, as one line fit to
// show a user; empty when it may. Properties on the root are the caller's to check.
//
// The tree must have the parameter tree's root tag and name at least one of our
// parameters. Entries we do not know are passed over, so a newer build's state loads what
// this build knows; but as many products share the root tag (and a few generic IDs such as
// "mix"), a tree with unknown entries must also name at least half of our parameters,
// as every state of ours does (the framework writes every parameter) and no other
// product's does. Every entry that names one of ours must be a PARAM with a finite number:
// the framework takes any child carrying a parameter's ID for that parameter, and a
// damaged value says nothing else in the tree can be trusted either, so it refuses the
// whole tree rather than loading the rest.
inline juce::String whyNotParameterTreeOf(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    if (! tree.isValid())
        return "it holds no readable state";
    const auto root = params.state.getType().toString();
    if (! tree.hasType(params.state.getType()))
        return "it holds a " + tree.getType().toString() + " tree, not " + root;
    const auto product = params.processor.getName();
    std::set<juce::String> ours;
    int unknown = 0;
    for (const auto& entry : tree)
    {
        const auto id = entry["id"].toString();
        if (params.getParameter(id) == nullptr)
        {
            ++unknown;
            continue;
        }
        if (! entry.hasType("PARAM"))
            return "its " + entry.getType().toString() + " entry carries the ID of the parameter " + id;
        if (! isFiniteNumber(entry["value"]))
            return "its value for " + id + " is not a finite number";
        ours.insert(id);
    }
    const auto total = params.processor.getParameters().size();
    if (ours.empty())
        return "none of its parameters is " + product + "'s";
    if (unknown > 0 && (int) ours.size() * 2 < total)
        return "it holds parameters " + product + " does not have and only " + juce::String((int) ours.size())
               + " of its " + juce::String(total) + ": another product's state";
    return {};
}

inline bool isParameterTreeOf(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    return whyNotParameterTreeOf(tree, params).isEmpty();
}
} // namespace vantor
