#pragma once
// What the products with host parameters share: building the layout, factory presets as
// complete sounds, and which state trees are parameter trees of theirs.
#include "vantor/StateReader.h"
#include "vantor/ValueText.h"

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

// The complete sound of a preset: every ranged parameter of the processor with the
// normalised value the preset gives it (its own value, or the parameter's default).
inline std::vector<std::pair<juce::RangedAudioParameter*, float>>
    presetTargets(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& params, const Preset& preset)
{
    std::vector<std::pair<juce::RangedAudioParameter*, float>> targets;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            targets.emplace_back(ranged, ranged->getDefaultValue());

    for (const auto& [id, value] : preset.values)
        if (auto* param = params.getParameter(id))
            for (auto& target : targets)
                if (target.first == param)
                    target.second = param->convertTo0to1(value);
    return targets;
}

// Message thread. Every parameter returns to its default first, so a preset is a complete
// sound. The host hears it as one move: every parameter's gesture begins, each takes its
// one new value, then every gesture ends, so a host recording automation or undo gets one
// step rather than a jump to the default and on to the preset value for each.
inline void applyPreset(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& params,
                        const Preset& preset)
{
    const auto targets = presetTargets(processor, params, preset);
    for (auto& [param, value] : targets)
        param->beginChangeGesture();
    for (auto& [param, value] : targets)
        param->setValueNotifyingHost(value);
    for (auto& [param, value] : targets)
        param->endChangeGesture();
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
