#pragma once
// Which preset (factory or the player's own) the parameters hold. The stored state has only
// the parameter values, so the preset is recognised from them: each preset's complete sound
// (its values on top of the defaults) is compared with the values the parameters hold now.
// That also names the preset after a session or the program is reloaded, with no change to
// the state.
#include "vantor/UserPresets.h"

#include <vector>

namespace vantor
{
class PresetMatch
{
public:
    PresetMatch(juce::AudioProcessor& processor, const std::vector<PresetValues>& presets)
    {
        for (const auto& preset : presets)
        {
            std::vector<float> values;
            parameters.clear();
            for (const auto& [param, value] : presetTargets(processor, preset))
            {
                parameters.push_back(param);
                values.push_back(value);
            }
            targets.push_back(std::move(values));
        }
        if (presets.empty())
            for (auto* p : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
                    parameters.push_back(ranged);
    }

    // How many parameters differ from preset `index`'s sound.
    int differences(size_t index) const
    {
        int n = 0;
        for (size_t i = 0; i < parameters.size(); ++i)
            n += ! same(parameters[i]->getValue(), targets[index][i]);
        return n;
    }

    // The preset the parameters hold exactly, or -1.
    int exact() const
    {
        for (size_t k = 0; k < targets.size(); ++k)
            if (differences(k) == 0)
                return (int) k;
        return -1;
    }

    // The preset fewest parameters differ from (the first of equals), and how many differ.
    std::pair<int, int> nearest() const
    {
        std::pair<int, int> best { -1, (int) parameters.size() + 1 };
        for (size_t k = 0; k < targets.size(); ++k)
            if (const int d = differences(k); d < best.second)
                best = { (int) k, d };
        return best;
    }

    bool atDefaults() const
    {
        for (auto* p : parameters)
            if (! same(p->getValue(), p->getDefaultValue()))
                return false;
        return true;
    }

private:
    // A restored state passes each value through text and back; a hair's difference is
    // still the same setting.
    static bool same(float a, float b) noexcept { return std::abs(a - b) < 1.0e-4f; }

    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<std::vector<float>> targets; // normalised, per preset, in parameter order
};
} // namespace vantor
