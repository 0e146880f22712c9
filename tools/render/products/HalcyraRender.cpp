// vantor-render-halcyra: the render tool's Halcyra renderer.
#include "Product.h"

#include "plugin/HalcyraProcessor.h"

int main(int argc, char** argv)
{
    vantor::render::Product p;
    p.id = "halcyra";
    p.name = "Halcyra";
    p.example = "vantor-render halcyra guitar.wav guitar-dream.wav --preset \"Underwater\" --param shimmer=40 --tail 8";
    p.create = [] { return std::make_unique<HalcyraProcessor>(); };
    for (const auto& preset : HalcyraProcessor::factoryPresets())
        p.presets.emplace_back(preset.name);
    p.applyPreset = [](juce::AudioProcessor& a, int i) { static_cast<HalcyraProcessor&>(a).applyPreset(i); };
    p.stateRoot = "PARAMS";
    return vantor::render::runRenderer(argc, argv, p);
}
