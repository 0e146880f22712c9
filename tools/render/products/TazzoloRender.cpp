// vantor-render-tazzolo: the render tool's Tazzolo renderer. Tazzolo has no parameters;
// its output trim, a value of its session, is what --param can set.
#include "Product.h"

#include "plugin/TazzoloProcessor.h"
#include "plugin/TazzoloStateCheck.h"

#include <cmath>

int main(int argc, char** argv)
{
    vantor::render::Product p;
    p.id = "tazzolo";
    p.name = "Tazzolo";
    p.example = "vantor-render tazzolo mix.wav mix-trimmed.wav --param trim=-3.5";
    p.notes = "Tazzolo passes audio through with its session's output trim; --state loads a session.\n";
    p.create = [] { return std::make_unique<TazzoloProcessor>(); };
    p.settingsHeading = "Tazzolo has no automatable parameters; this value of its session can be set:";
    p.settings = [](juce::AudioProcessor& a) {
        auto& taz = static_cast<TazzoloProcessor&>(a);
        vantor::render::Setting trim;
        trim.id = "trim";
        trim.name = "Trim dB";
        // The window's trim control: -24 to 24 dB in steps of 0.1 dB.
        trim.min = -24.0f;
        trim.max = 24.0f;
        trim.step = 0.1f;
        trim.defaultValue = 0.0f;
        trim.apply = [&taz](float dB) { taz.setTrim(std::round((double) dB * 10.0) / 10.0); };
        trim.current = [&taz] { return (float) (double) taz.state[taz::pTrim]; };
        return std::vector<vantor::render::Setting> { trim };
    };
    p.stateRefusal = [](juce::AudioProcessor&, const juce::MemoryBlock& b) {
        return taz::whyNotOwnState(taz::readStateTree(b.getData(), (int) b.getSize())).toStdString();
    };
    return vantor::render::runRenderer(argc, argv, p);
}
