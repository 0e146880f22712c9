// vantor-render-halcyra: the render tool's Halcyra renderer.
#include "Product.h"

#include "plugin/HalcyraProcessor.h"
#include "plugin/HalcyraStateCheck.h"

// Fills a Product with Halcyra's names, factory presets and callbacks, then hands it with the
// unchanged arguments to runRenderer, whose result becomes the exit code.
int main(int argc, char** argv)
{
    vantor::render::Product p;
    p.id = "halcyra";
    p.name = "Halcyra";
    p.example = "vantor-render halcyra guitar.wav guitar-dream.wav --preset \"Underwater\" --param shimmer=40 --tail 8";
    p.create = [] { return std::make_unique<HalcyraProcessor>(); };
    // Names are added in factoryPresets() order and must stay so, because
    // HalcyraProcessor::applyPreset takes a position in that list.
    for (const auto& preset : HalcyraProcessor::factoryPresets())
        p.presets.emplace_back(preset.name);
    p.applyPreset = [](juce::AudioProcessor& a, int i) { static_cast<HalcyraProcessor&>(a).applyPreset(i); };
    p.userPresets = true;
    p.stateRefusal = [](juce::AudioProcessor& a, const juce::MemoryBlock& b) {
        const auto tree = halcyra::readStateTree(b.getData(), (int) b.getSize());
        return halcyra::whyNotOwnState(tree, static_cast<HalcyraProcessor&>(a).apvts).toStdString();
    };
    return vantor::render::runRenderer(argc, argv, p);
}
