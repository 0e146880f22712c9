// Fuzz target: any bytes as a state blob, and the same bytes as the XML text inside one.
// Whatever loads, every parameter stays finite and in its range, the sound that follows is
// finite, and a refused blob leaves the state exactly as it was.
#include "plugin/TorvakProcessor.h"
#include "plugin/TorvakStateCheck.h"

#include "vantor_test/FuzzChecks.h"

#include <cmath>
#include <cstdint>

namespace
{
struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    TorvakProcessor processor;
    juce::MemoryBlock baseline;
    juce::AudioBuffer<float> block { 2, 64 };
    juce::MidiBuffer midi;

    Rig()
    {
        processor.prepareToPlay(48000.0, 64);
        juce::Random rng(1);
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost(rng.nextFloat());
        processor.getStateInformation(baseline);
    }

    juce::String text() { return processor.apvts.copyState().toXmlString(); }

    void feed(const void* data, int size)
    {
        processor.setStateInformation(baseline.getData(), (int) baseline.getSize());
        const auto before = text();
        processor.setStateInformation(data, size);
        const bool loaded = torvak::isOwnState(torvak::readStateTree(data, size), processor.apvts);
        VANTOR_FUZZ_CHECK(loaded || text() == before);

        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
            const float v = processor.apvts.getRawParameterValue(ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();
            VANTOR_FUZZ_CHECK(std::isfinite(v) && v >= range.start && v <= range.end);
        }
        if (loaded)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample(ch, i, 0.5f * std::sin(0.05f * (float) i));
            processor.processBlock(block, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    VANTOR_FUZZ_CHECK(std::isfinite(block.getSample(ch, i)));
        }
        vantor::fuzz::checkStateReader(torvak::readStateTree, data, size);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Rig rig;
    rig.feed(data, (int) size);
    const auto wrapped = vantor::fuzz::wrapAsXmlText(data, size);
    rig.feed(wrapped.getData(), (int) wrapped.getSize());
    return 0;
}
