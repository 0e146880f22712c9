#pragma once
// A processor's state as a host keeps it: saved as a blob, loaded from one, and moved away
// from its defaults the way a user would before saving.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vantor::test
{
inline juce::MemoryBlock stateOf(juce::AudioProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation(b);
    return b;
}

inline void loadState(juce::AudioProcessor& p, const juce::MemoryBlock& b)
{
    p.setStateInformation(b.getData(), (int) b.getSize());
}

// Every parameter at a random value, as the host sets them.
inline void randomiseParameters(juce::AudioProcessor& p, juce::Random& rng)
{
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost(rng.nextFloat());
}

inline void randomiseParameters(juce::AudioProcessor& p, std::uint32_t seed)
{
    juce::Random rng((juce::int64) seed);
    randomiseParameters(p, rng);
}

// `count` parameters picked at random moved to random values, as automation does.
inline void moveRandomParameters(juce::AudioProcessor& p, juce::Random& rng, int count)
{
    auto& params = p.getParameters();
    for (int i = 0; i < count; ++i)
        params[rng.nextInt(params.size())]->setValueNotifyingHost(rng.nextFloat());
}

// Automation at its most hostile: about half the parameters moved, a third of those to
// each end of their range and the rest anywhere.
inline void automateTowardsExtremes(juce::AudioProcessor& p, juce::Random& rng)
{
    for (auto* param : p.getParameters())
    {
        const int pick = rng.nextInt(6);
        if (pick < 3)
            param->setValueNotifyingHost(pick == 0 ? 0.0f : pick == 1 ? 1.0f : rng.nextFloat());
    }
}

// Every parameter's normalised value, as the processor holds them, in creation order.
inline std::vector<float> normalisedValues(juce::AudioProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.getParameters())
        v.push_back(param->getValue());
    return v;
}

// Parameters set to plain values, as the host sets them; IDs the tree lacks are passed over.
inline void setPlainValues(juce::AudioProcessorValueTreeState& params,
                           std::initializer_list<std::pair<const char*, float>> plain)
{
    for (const auto& [id, v] : plain)
        if (auto* param = params.getParameter(id))
            param->setValueNotifyingHost(param->convertTo0to1(v));
}

// The plain values the engine reads from a parameter tree, in the processor's creation order.
inline std::vector<float> plainValues(juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& params)
{
    std::vector<float> v;
    for (auto* param : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(param))
            v.push_back(params.getRawParameterValue(withId->paramID)->load());
    return v;
}
} // namespace vantor::test
