// The random automation soak: a few seconds of it per product, and the judge itself on a
// processor whose faults are known.
#include "ProductParams.h"
#include "Soak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace vantor::conformance
{
namespace
{
// A gain and a one-pole low-pass, each optionally wrong the way a product could be.
class GainFilter : public juce::AudioProcessor
{
public:
    // An instance has one fault for life, so a soak's verdict can be put down to that fault alone.
    enum class Fault
    {
        none,
        gainJumps,       // the gain is not smoothed
        filterForgets,   // moving the cutoff clears the filter's memory
        ringsOnMove,     // a move starts a burst of its own
        nanOnMove,       // a move once makes a sample not a number
    };

    explicit GainFilter(Fault f)
        : AudioProcessor(BusesProperties()
                             .withInput("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
          fault(f)
    {
        // The processor takes ownership of both parameters; the raw pointers are kept for reading
        // their values.
        addParameter(gainDb = new juce::AudioParameterFloat({ "gain", 1 }, "Gain", -24.0f, 12.0f, 0.0f));
        addParameter(cutoff = new juce::AudioParameterFloat({ "cutoff", 1 }, "Cutoff",
                                                            { 200.0f, 12000.0f, 0.0f, 0.3f }, 4000.0f));
    }

    using AudioProcessor::processBlock;
    const juce::String getName() const override { return "GainFilter"; }
    void prepareToPlay(double rate, int) override
    {
        fs = rate;
        // A ramp of zero length makes setTargetValue take effect at once, which is the whole of
        // the gainJumps fault.
        gain.reset(rate, fault == Fault::gainJumps ? 0.0 : 0.03);
        // Starting at the current settings keeps the first block free of a ramp that no move
        // caused.
        gain.setCurrentAndTargetValue(juce::Decibels::decibelsToGain(gainDb->get()));
        hz.reset(rate, 0.02);
        hz.setCurrentAndTargetValue(cutoff->get());
        state[0] = state[1] = 0.0f;
        lastCutoff = cutoff->get();
    }
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        gain.setTargetValue(juce::Decibels::decibelsToGain(gainDb->get()));
        hz.setTargetValue(cutoff->get());
        // A cutoff move shows for one block, but a gain move counts in every block that begins
        // with its ramp unfinished, so ringsOnMove restarts its burst in each of those.
        const bool moved = cutoff->get() != lastCutoff || gain.isSmoothing();
        if (cutoff->get() != lastCutoff && fault == Fault::filterForgets)
            state[0] = state[1] = 0.0f;
        // Must come after both comparisons above, or a cutoff move would never be seen.
        lastCutoff = cutoff->get();
        if (moved && fault == Fault::ringsOnMove)
            burst = 0.3f;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Both smoothers advance once per sample, outside the channel loop; inside it the
            // ramps would run twice as fast and the channels would differ.
            const float g = gain.getNextValue();
            // One-pole coefficient, between 0 and 1: 4000 Hz at 48 kHz gives 1 - exp(-0.524),
            // about 0.41. The state therefore never overshoots its input.
            const float a = 1.0f - std::exp(-6.2831853f * hz.getNextValue() / (float) fs);
            for (int c = 0; c < 2; ++c)
            {
                auto* x = buffer.getWritePointer(c);
                state[c] += (x[i] - state[c]) * a;
                // The burst changes sign every sample, so at 0.3 it adds a step of nearly 0.6
                // between neighbours.
                x[i] = state[c] * g + burst * (i % 2 == 0 ? 1.0f : -1.0f);
            }
            // Halves the burst about every 138 samples, roughly 3 ms at 48 kHz.
            burst *= 0.995f;
        }
        // Written after the loop, so the bad sample reaches the output but not the filter state,
        // and later blocks are finite again.
        if (moved && fault == Fault::nanOnMove && ! poisoned)
        {
            buffer.setSample(0, 0, std::numeric_limits<float>::quiet_NaN());
            poisoned = true;
        }
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    Fault fault;
    juce::AudioParameterFloat* gainDb = nullptr;
    juce::AudioParameterFloat* cutoff = nullptr;
    juce::SmoothedValue<float> gain, hz;
    double fs = 48000.0;
    float state[2] {};
    float lastCutoff = 0.0f, burst = 0.0f;
    bool poisoned = false;
};
} // namespace

TEST(SoakJudge, FindsTheFaultsItIsMeantToFindAndNothingElse)
{
    struct Case
    {
        // The label names the case in failure messages; the two flags say whether clicks and a
        // non-finite sample must be reported.
        const char* what;
        GainFilter::Fault fault;
        bool clicks, nonFinite;
    };
    const Case cases[] = {
        { "smoothed gain and cutoff, filter keeping its memory", GainFilter::Fault::none, false, false },
        { "gain jumping to each new value", GainFilter::Fault::gainJumps, true, false },
        { "filter cleared whenever its cutoff moves", GainFilter::Fault::filterForgets, true, false },
        { "a burst of its own after every move", GainFilter::Fault::ringsOnMove, true, false },
        { "a sample that is not a number", GainFilter::Fault::nanOnMove, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoakTarget target;
        target.name = c.what;
        // The fault is copied into the factory, so every instance the soak creates has it, those
        // rendering static settings included.
        target.create = [f = c.fault] { return std::make_unique<GainFilter>(f); };
        // The filter can't raise the peak, so the top gain of 12 dB, about 3.98, is the limit for
        // inputs within 1; the factor leaves room for rounding.
        target.bound = juce::Decibels::decibelsToGain(12.0f) * 1.0001f;
        // The longer of the two ramps: gain takes 30 ms, cutoff 20 ms.
        target.rampSeconds = 0.03;
        SoakOptions options;
        // At the default mean gap of 0.5 s this gives about 40 events, enough for more than 10 to
        // stand alone and be judged.
        options.seconds = 20.0;
        const auto report = soak(target, options);
        // Without this, a judge that skipped every event would pass the faultless case.
        EXPECT_GT(report.judged, 10);
        // Compared both ways: a missed fault fails, and so does a click reported where none is
        // expected.
        EXPECT_EQ(report.clicks > 0, c.clicks) << report.summary();
        EXPECT_EQ(report.nonFiniteAt >= 0, c.nonFinite);
        EXPECT_LT(report.outOfBoundAt, 0);
    }
}

class ShortSoak : public testing::TestWithParam<const Product*>
{
};

TEST_P(ShortSoak, RandomAutomationStaysFiniteBoundedAndClickFree)
{
    SoakOptions options;
    // About 12 events at the default mean gap.
    options.seconds = 6.0;
    options.seed = 3;
    const auto report = runSoak(*GetParam(), options);
    std::cout << report.summary();
    // Zero clicks means nothing unless parameters moved and events were judged, so both are
    // checked first.
    EXPECT_GT(report.moves, 0);
    EXPECT_GT(report.judged, 0);
    // Both positions stay at -1 until a bad sample is found, so below zero means none.
    EXPECT_LT(report.nonFiniteAt, 0);
    EXPECT_LT(report.outOfBoundAt, 0);
    EXPECT_EQ(report.clicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Products, ShortSoak, testing::ValuesIn(productPointers()), productName);
} // namespace vantor::conformance
