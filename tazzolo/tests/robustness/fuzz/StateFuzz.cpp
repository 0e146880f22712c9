// Fuzz target: any bytes as a state blob, and the same bytes as the XML text inside one.
// Whatever loads, the session is a complete session tree, the clock ticks through it and
// the audio path stays finite; a refused blob leaves the session exactly as it was.
#include "plugin/TazzoloProcessor.h"
#include "plugin/TazzoloStateCheck.h"

#include "vantor_test/FuzzChecks.h"

#include <cmath>
#include <cstdint>

namespace
{
struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    TazzoloProcessor processor;
    juce::MemoryBlock baseline;
    juce::AudioBuffer<float> block { 2, 64 };
    juce::MidiBuffer midi;

    Rig()
    {
        processor.prepareToPlay(48000.0, 64);
        processor.addCoffee(2);
        processor.state.setProperty(taz::pNotes, "take 3 & 4\nbridge", nullptr);
        processor.getOrMake(taz::tTodos).appendChild(
            juce::ValueTree(taz::tItem).setProperty(taz::pText, "tune", nullptr), nullptr);
        processor.getStateInformation(baseline);
    }

    void feed(const void* data, int size)
    {
        processor.setStateInformation(baseline.getData(), (int) baseline.getSize());
        const auto before = processor.state.toXmlString();
        processor.setStateInformation(data, size);
        const bool loaded = taz::isOwnState(taz::readStateTree(data, size));
        VANTOR_FUZZ_CHECK(loaded || processor.state.toXmlString() == before);
        VANTOR_FUZZ_CHECK(processor.state.hasType(taz::kState));
        for (const auto* list : { &taz::tTodos, &taz::tLinks, &taz::tKanban })
            VANTOR_FUZZ_CHECK(processor.state.getChildWithName(*list).isValid());
        const float gain = processor.trimGain.load();
        VANTOR_FUZZ_CHECK(std::isfinite(gain) && gain >= 0.0f);

        if (loaded)
        {
            // A running clock through whatever the session holds, then one block of audio.
            const double now = processor.lastTickMs;
            processor.tick(now + 1000.0);
            processor.state.setProperty(taz::pRunning, true, nullptr);
            processor.tick(now + 2000.0);
            processor.tick(now + 3000.0);
            block.clear();
            block.setSample(0, 0, 0.5f);
            processor.processBlock(block, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    VANTOR_FUZZ_CHECK(std::isfinite(block.getSample(ch, i)));
        }
        vantor::fuzz::checkStateReader(taz::readStateTree, data, size);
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
