#pragma once
// The state fuzz targets' rig: any bytes as a state blob, and the same bytes as the XML text
// inside one, fed to a processor that starts each time from the same non-default state.
// Whatever loads leaves the processor in a state its product's own checks accept and the
// sound that follows finite; a refused blob leaves the state exactly as it was; and the
// product's reader agrees with the framework's.
//
// A product describes itself with a traits type:
//   using Processor = ...;
//   static void setUp(Processor&);                      // before the baseline is taken
//   static juce::String text(Processor&);               // the whole state, for comparing
//   static juce::ValueTree read(const void*, int);      // the product's state reader
//   static bool isOwn(Processor&, const juce::ValueTree&);  // may that tree replace the state
//   static void checkState(Processor&);                 // after every load, refused or not
//   static void play(Processor&, juce::AudioBuffer<float>&, juce::MidiBuffer&);  // after a load
// ParameterProduct below supplies all but read and isOwn for products whose state is their
// parameter tree.
#include "FuzzChecks.h"
#include "ProcessorState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vantor::fuzz
{
template <typename Product>
struct StateFuzzRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    typename Product::Processor processor;
    juce::MemoryBlock baseline;
    juce::AudioBuffer<float> block { 2, 64 };
    juce::MidiBuffer midi;

    StateFuzzRig()
    {
        processor.prepareToPlay(48000.0, 64);
        Product::setUp(processor);
        processor.getStateInformation(baseline);
    }

    void feed(const void* data, int size)
    {
        processor.setStateInformation(baseline.getData(), (int) baseline.getSize());
        const auto before = Product::text(processor);
        processor.setStateInformation(data, size);
        const bool loaded = Product::isOwn(processor, Product::read(data, size));
        VANTOR_FUZZ_CHECK(loaded || Product::text(processor) == before);
        Product::checkState(processor);

        if (loaded)
        {
            Product::play(processor, block, midi);
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    VANTOR_FUZZ_CHECK(std::isfinite(block.getSample(ch, i)));
        }
        checkStateReader(Product::read, data, size);
    }
};

// The body of a state fuzz target's LLVMFuzzerTestOneInput.
template <typename Product>
int feedStateBlob(const std::uint8_t* data, std::size_t size)
{
    static StateFuzzRig<Product> rig;
    rig.feed(data, (int) size);
    const auto wrapped = wrapAsXmlText(data, size);
    rig.feed(wrapped.getData(), (int) wrapped.getSize());
    return 0;
}

// A product whose state is its parameter tree (`apvts`): the baseline has every parameter
// at a random value, every parameter stays finite and in its range whatever loads, and the
// sound after a load is a sine through one block.
template <typename ProcessorType>
struct ParameterProduct
{
    using Processor = ProcessorType;

    static void setUp(Processor& p) { vantor::test::randomiseParameters(p, 1u); }

    static juce::String text(Processor& p) { return p.apvts.copyState().toXmlString(); }

    static void checkState(Processor& p)
    {
        for (auto* param : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
            VANTOR_FUZZ_CHECK(ranged != nullptr);
            const float v = p.apvts.getRawParameterValue(ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();
            VANTOR_FUZZ_CHECK(std::isfinite(v) && v >= range.start && v <= range.end);
        }
    }

    static void play(Processor& p, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample(ch, i, 0.5f * std::sin(0.05f * (float) i));
        p.processBlock(block, midi);
    }
};
} // namespace vantor::fuzz
