#pragma once
// What a product's renderer tells the shared render code: how to make its processor, its
// presets, and anything its command line needs beyond the processor's own parameters.
// Compiled into each renderer against that product's JUCE.
#include "Setting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantor::render
{
struct Product
{
    std::string id;      // the command-line name: "torvak"
    std::string name;    // "Torvak"
    std::string example; // one command line for --help
    std::string notes;   // extra lines for --help, each ending in "\n"

    std::function<std::unique_ptr<juce::AudioProcessor>()> create;

    std::vector<std::string> presets; // factory preset names, in the product's order
    std::function<void(juce::AudioProcessor&, int)> applyPreset;
    // The player's own presets, in the folder the product's windows save them to
    // (vantor/UserPresets.h); a product without presets has none.
    bool userPresets = false;

    // What --param sets; when empty, the processor's parameters.
    std::function<std::vector<Setting>(juce::AudioProcessor&)> settings;
    std::string settingsHeading; // printed above --list-params when set

    // Why the processor would refuse a state blob (the product's own check), as a short
    // phrase for the user; empty when it takes the blob.
    std::function<std::string(juce::AudioProcessor&, const juce::MemoryBlock&)> stateRefusal;
    std::string sidechainSwitch; // the switch without which the side-chain is not heard, if any
};

// Every ranged parameter of the processor as a setting, in the processor's order.
std::vector<Setting> parameterSettings(juce::AudioProcessor& processor);

// The whole renderer: parses argv (the product first), renders, reports. Returns the exit code.
int runRenderer(int argc, char** argv, const Product& product);
} // namespace vantor::render
