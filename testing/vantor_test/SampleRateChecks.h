#pragma once
// A processor prepared at rates it must refuse and at the rates it must run, as the host
// calls it: set the rate, prepare, then blocks of loud noise.
#include "Measure.h"
#include "RealtimeGuard.h"
#include "Signals.h"
#include "vantor/SampleRates.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vantor::test
{
// Absurd rates a host might still hand over, and rates just outside the supported range.
inline std::vector<double> refusedSampleRates()
{
    return { 1.0, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             1.0e9, kMinSampleRate * 0.999, kMaxSampleRate * 1.001 };
}

// The standard rates and both ends of the supported range.
inline std::vector<double> runnableSampleRates()
{
    std::vector<double> r(kStandardSampleRates.begin(), kStandardSampleRates.end());
    r.push_back(kMinSampleRate);
    r.push_back(kMaxSampleRate);
    return r;
}

struct RateRun
{
    rt::Counts prepare;               // what prepareToPlay allocated and locked
    juce::AudioBuffer<float> in, out; // the blocks, one after another
};

// Prepares p at rate and processes `blocks` blocks of noise at `level` on every channel.
inline RateRun runAtRate(juce::AudioProcessor& p, double rate, int blocks = 8, float level = 0.8f, int block = 512)
{
    RateRun run;
    p.setRateAndBufferSizeDetails(rate, block);
    {
        rt::ScopedRealtimeCheck check;
        p.prepareToPlay(rate, block);
        run.prepare = check.counts();
    }
    const int chs = std::max(p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    run.in.setSize(chs, blocks * block);
    fillNoise(run.in, level, 5);
    run.out.makeCopyOf(run.in);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> view(run.out.getArrayOfWritePointers(), chs, b * block, block);
        p.processBlock(view, midi);
    }
    return run;
}

// At every runnable rate p's output is finite, within bound and not silent. Each refused rate
// comes straight after a working one: preparing at it allocates nothing (so no buffers are
// sized from it), the blocks return, and expectRefused judges what they gave.
inline void expectRatesHandled(juce::AudioProcessor& p, float bound,
                               const std::function<void(const RateRun&)>& expectRefused,
                               const std::vector<double>& runnable = runnableSampleRates())
{
    for (double rate : runnable)
    {
        SCOPED_TRACE("at " + std::to_string(rate) + " Hz");
        const auto run = runAtRate(p, rate);
        EXPECT_TRUE(allFinite(run.out));
        EXPECT_LE(peak(run.out), bound);
        EXPECT_GT(rms(run.out, 0, run.out.getNumSamples() / 2), 1.0e-3);
    }
    for (double rate : refusedSampleRates())
    {
        SCOPED_TRACE("refusing " + std::to_string(rate) + " Hz");
        runAtRate(p, 48000.0, 2);
        const auto run = runAtRate(p, rate);
        if (rt::guardAvailable())
        {
            EXPECT_EQ(run.prepare.allocations, 0u);
        }
        EXPECT_TRUE(allFinite(run.out));
        expectRefused(run);
    }
}

inline void expectSilence(const RateRun& run) { EXPECT_EQ(peak(run.out), 0.0f); }
} // namespace vantor::test
