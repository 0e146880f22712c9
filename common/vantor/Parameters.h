#pragma once
// What the products with host parameters share: building the layout, factory presets as
// complete sounds, and which state trees are parameter trees of theirs.
#include "vantor/StateReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

inline void addBool(ParameterLayout& l, const char* id, const char* name, bool def)
{
    l.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID { id, 1 }, name, def));
}

inline void addChoice(ParameterLayout& l, const char* id, const char* name, const juce::StringArray& items, int def)
{
    l.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { id, 1 }, name, items, def));
}

// Message thread. Every parameter returns to its default first, so a preset is a complete
// sound; the host hears of every change.
inline void applyPreset(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& params,
                        const Preset& preset)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            ranged->setValueNotifyingHost(ranged->getDefaultValue());

    for (const auto& [id, value] : preset.values)
        if (auto* param = params.getParameter(id))
            param->setValueNotifyingHost(param->convertTo0to1(value));
}

// A parameter tree of ours: the root tag, at least one entry, and every entry one of our
// parameters with a finite value. Properties on the root are the caller's to check.
inline bool isParameterTreeOf(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& params)
{
    if (! tree.hasType(params.state.getType()) || tree.getNumChildren() == 0)
        return false;
    for (const auto& entry : tree)
        if (! entry.hasType("PARAM") || params.getParameter(entry["id"].toString()) == nullptr
            || ! isFiniteNumber(entry["value"]))
            return false;
    return true;
}
} // namespace vantor
