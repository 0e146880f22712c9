// vantor-render-torvak: the render tool's Torvak renderer.
#include "Product.h"

#include "plugin/TorvakProcessor.h"
#include "plugin/TorvakStateCheck.h"

// Describes Torvak to the shared renderer: identity, help notes, factory presets and callbacks go
// into a Product, and runRenderer does the rest and supplies the exit code.
int main(int argc, char** argv)
{
    vantor::render::Product p;
    p.id = "torvak";
    p.name = "Torvak";
    p.example = "vantor-render torvak bass.wav bass-amped.wav --preset \"SVT Growl\" --param dirt=70 --param fmode=BP";
    // The cabinet file's path is asked of the engine at run time, so the text names the place for
    // the current user.
    p.notes = "Torvak plays your own cabinet response when "
              + BasseEngine::userCabIrFile().getFullPathName().toStdString()
              + " exists.\nThe pump follows the side-chain with --sidechain SC.wav --param scext=on, otherwise a "
                "tempo of 120 BPM.\n";
    p.create = [] { return std::make_unique<TorvakProcessor>(); };
    for (const auto& preset : TorvakProcessor::factoryPresets())
        p.presets.emplace_back(preset.name);
    p.applyPreset = [](juce::AudioProcessor& a, int i) { static_cast<TorvakProcessor&>(a).applyPreset(i); };
    p.userPresets = true;
    p.stateRefusal = [](juce::AudioProcessor& a, const juce::MemoryBlock& b) {
        const auto tree = torvak::readStateTree(b.getData(), (int) b.getSize());
        return torvak::whyNotOwnState(tree, static_cast<TorvakProcessor&>(a).apvts).toStdString();
    };
    // This is the same parameter id that the notes above tell the user to switch on with --param
    // scext=on.
    p.sidechainSwitch = "scext";
    return vantor::render::runRenderer(argc, argv, p);
}
