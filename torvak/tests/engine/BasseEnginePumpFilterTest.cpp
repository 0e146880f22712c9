#include "BasseEngineTestUtil.h"

#include "vantor_test/Measure.h"
#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace torvak_test;

namespace
{
// Renders the same quiet sine through a pumped and an unpumped engine. The pump's gain
// multiplies the wet signal after everything else and before a clipper that a quiet
// signal never reaches, so the ratio of the two outputs is the pump gain itself.
struct PumpGainProbe
{
    BasseEngine pumped, plain;
    std::vector<double> gain; // NaN where the plain output is too small to divide by
    std::vector<float> phaseAfterBlock;

    explicit PumpGainProbe(double fs = kFs)
    {
        pumped.prepare(fs, kBlock, 2);
        plain.prepare(fs, kBlock, 2);
    }

    void run(BasseParams p, int samples, juce::AudioBuffer<float>* side = nullptr, int block = kBlock)
    {
        juce::AudioBuffer<float> a(2, samples);
        vantor::test::fillSine(a, kFs, 330.0, 0.02f);
        auto b = a;
        render(pumped, p, a, side, block);
        p.pump = 0.0f;
        render(plain, p, b, side, block);
        gain.clear();
        for (int i = 0; i < samples; ++i)
        {
            const float den = b.getSample(0, i);
            gain.push_back(std::abs(den) > 2.0e-4f ? (double) a.getSample(0, i) / den : std::nan(""));
        }
    }
};
} // namespace

TEST(BasseEnginePump, DepthZeroLeavesTheGainAtOneAndThePhaseStill)
{
    const auto renderAt = [](double bpm) {
        BasseEngine e;
        e.prepare(kFs, kBlock, 2);
        BasseEngineProbe probe { e };
        BasseParams p;
        p.pump = 0.0f;
        p.bpm = bpm;
        p.playing = false;
        auto b = riff(2, 0.5);
        render(e, p, b);
        EXPECT_EQ(probe.pumpPhase(), 0.0f);
        return b;
    };
    EXPECT_EQ(vantor::test::maxAbsDiff(renderAt(60.0), renderAt(200.0)), 0.0f);
}

TEST(BasseEnginePump, TempoPumpDipsEightTimesASecondAt120QuarterDivision)
{
    PumpGainProbe probe;
    BasseParams p;
    p.pump = 1.0f;
    p.pumpDiv = 4;
    p.bpm = 120.0;
    p.scReleaseMs = 400.0f; // shape 0.95 of a cycle
    probe.run(p, 96000);

    // The phase starts moving once the depth's fade-in passes 0.001, at sample 1.
    const double inc = 120.0 / 60.0 / kFs * 4.0; // 1/6000 of a cycle per sample
    int dips = 0;
    double lowest = 1.0, worst = 0.0, last = -1.0;
    for (int i = 47000; i < 95000; ++i) // one second, past the fade-in
    {
        const double g = probe.gain[(size_t) i];
        if (std::isnan(g))
            continue;
        if (last >= 0.0 && g < last - 0.3)
            ++dips;
        last = g;
        lowest = std::min(lowest, g);
        const double phase = std::fmod(i * inc, 1.0);
        if (phase > 4 * inc && phase < 1.0 - 4 * inc) // away from the wrap, where a sample matters
            worst = std::max(worst, std::abs(g - (1.0 - 0.8 * std::exp(-phase / 0.95))));
    }
    EXPECT_EQ(dips, 8);
    EXPECT_LT(worst, 1.0e-3);
    EXPECT_NEAR(lowest, 0.2, 2.0e-3);
}

TEST(BasseEnginePump, LocksToTheHostBeatGridWhilePlaying)
{
    struct Case
    {
        bool playing, external;
        double ppq;
        int div;
        double expectedStart; // negative: not locked, runs on
    } cases[] = {
        { true, false, 2.3, 2, 0.6 },  { true, false, 5.1, 4, 0.4 }, { true, false, 7.0, 8, 0.0 },
        { false, false, 2.3, 2, -1.0 }, { true, true, 2.3, 2, -1.0 }, { true, false, -1.0, 2, -1.0 },
    };
    for (const auto& c : cases)
    {
        BasseEngine e;
        e.prepare(kFs, kBlock, 2);
        BasseEngineProbe probe { e };
        BasseParams p;
        p.pump = 1.0f;
        auto warm = riff(2, 0.1); // past the depth's fade-in, free running
        render(e, p, warm);
        const float before = probe.pumpPhase();

        p.pumpDiv = c.div;
        p.playing = c.playing;
        p.scExternal = c.external;
        p.ppq = c.ppq;
        juce::AudioBuffer<float> one(2, 1);
        one.clear();
        e.setParams(p);
        e.process(one, nullptr);
        const double inc = 120.0 / 60.0 / kFs * c.div;
        const double expected = c.expectedStart >= 0.0 ? c.expectedStart + inc : before + inc;
        EXPECT_NEAR(probe.pumpPhase(), expected, 1.0e-5) << "ppq " << c.ppq << " div " << c.div;
    }
}

TEST(BasseEnginePump, SideChainLevelSetsTheDuck)
{
    struct Case
    {
        float level;
        double expectedGain;
    } cases[] = { { 0.5f, 1.0 - 0.8 }, { 0.1f, 1.0 - 0.8 * 0.4 }, { 0.25f, 1.0 - 0.8 } };
    for (const auto& c : cases)
    {
        PumpGainProbe probe;
        BasseParams p;
        p.pump = 1.0f;
        p.scExternal = true;
        juce::AudioBuffer<float> side(2, 48000);
        vantor::test::fillSquare(side, kFs, 50.0, c.level); // held peak level
        probe.run(p, 48000, &side);
        double g = 0.0;
        int n = 0;
        for (int i = 38400; i < 48000; ++i)
            if (! std::isnan(probe.gain[(size_t) i]))
            {
                g += probe.gain[(size_t) i];
                ++n;
            }
        EXPECT_NEAR(g / n, c.expectedGain, 2.0e-3) << c.level;
    }
}

TEST(BasseEnginePump, FallsBackToTheTempoPastTheSideChainOrWithoutOne)
{
    for (int sideLength : { 0, 100, -1 })
    {
        BasseEngine e;
        e.prepare(kFs, kBlock, 2);
        BasseEngineProbe probe { e };
        BasseParams p;
        p.pump = 1.0f;
        p.scExternal = true;
        juce::AudioBuffer<float> side(2, std::max(0, sideLength));
        side.clear();
        auto b = riff(2, 0.1);
        const int blocks = (b.getNumSamples() + kBlock - 1) / kBlock;
        // A side-chain of 100 samples per block drives the first 100 samples of each
        // block; the rest of the block runs on the tempo.
        juce::ScopedNoDenormals noDenormals;
        for (int k = 0; k < blocks; ++k)
        {
            const int at = k * kBlock, n = std::min(kBlock, b.getNumSamples() - at);
            juce::AudioBuffer<float> view(b.getArrayOfWritePointers(), 2, at, n);
            e.setParams(p);
            e.process(view, sideLength < 0 ? nullptr : &side);
        }
        const float tempoSamples = sideLength < 0 ? (float) b.getNumSamples()
                                                  : (float) (b.getNumSamples() - blocks * sideLength);
        // The phase only moves in tempo mode and once the depth passes 0.001.
        const double inc = 120.0 / 60.0 / kFs * 4.0;
        EXPECT_GT(probe.pumpPhase(), 0.5 * inc * tempoSamples) << sideLength;
        EXPECT_LE(probe.pumpPhase(), inc * tempoSamples + 1.0e-4) << sideLength;
        EXPECT_EQ(probe.scEnv(), 0.0f);
    }
}

TEST(BasseEngineFilter, CutoffFollowsTheEnvelopeWithinItsLimits)
{
    struct Case
    {
        double fs;
        float cutoff, env, level, expected;
    } cases[] = {
        { 44100.0, 8000.0f, 1.0f, 0.9f, 19845.0f }, // four octaves up, held at 0.45 fs
        { 48000.0, 100.0f, -1.0f, 0.9f, 30.0f },    // four octaves down, held at 30 Hz
        { 48000.0, 1200.0f, 1.0f, 0.0f, 1200.0f },  // silence leaves the knob's cutoff
        { 48000.0, 500.0f, 0.5f, 0.9f, 2000.0f },   // half the amount: two octaves
    };
    for (const auto& c : cases)
    {
        BasseEngine e;
        e.prepare(c.fs, kBlock, 2);
        BasseEngineProbe probe { e };
        BasseParams p;
        p.filterOn = true;
        p.cutoffHz = c.cutoff;
        p.envAmt = c.env;
        juce::AudioBuffer<float> b(2, (int) (c.fs * 0.3));
        b.clear();
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill(b.getWritePointer(ch), c.level, b.getNumSamples());
        render(e, p, b);
        EXPECT_NEAR(probe.filterCutoff(), c.expected, c.expected * 1.0e-4f) << c.cutoff << " " << c.env;
    }
}
