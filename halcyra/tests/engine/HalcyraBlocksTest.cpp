#include "HalcyraEngineProbe.h"

#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// process() runs each stage over chunks of the block, keeps the reverb network's taps and
// writes apart in sub-blocks, skips idle stages and uses its own power function. These
// tests hold it to the chain worked sample by sample through the per-sample stages.

namespace
{
using halcyra::test::everyStage;
using halcyra::test::extreme;

// Everything that can stop does: a ramp down to each stage's threshold and back up.
HalcyraParams quiet()
{
    HalcyraParams p;
    p.chorus = p.staticAmt = p.shimmer = p.reverse = 0.0f;
    p.mix = 0.3f;
    p.size = p.floatAmt = 0.0f;
    p.noise = 1;
    p.slow = 0.5f;
    p.wobble = 0.0f;
    p.glue = p.warmth = 0.0f;
    return p;
}

struct Case
{
    const char* name;
    double rate;
    int channels, block;
    std::vector<HalcyraParams> records; // each for 5 blocks in turn
};

struct Result
{
    double maxDiff = 0.0, rmsDiff = 0.0, rms = 0.0;
};

Result compare(const Case& c, double seconds)
{
    HalcyraEngine blocks(c.rate, c.channels), samples(c.rate, c.channels);
    blocks.prepare(c.rate, c.block, c.channels);
    samples.prepare(c.rate, c.block, c.channels);
    HalcyraEngineProbe probe { samples };

    const int n = (int) (seconds * c.rate);
    juce::AudioBuffer<float> a(c.channels, n);
    vantor::test::fillBassRiff(a, c.rate, 0.7f);
    juce::AudioBuffer<float> noise(c.channels, n);
    vantor::test::fillNoise(noise, 0.2f, 9);
    for (int ch = 0; ch < c.channels; ++ch)
        a.addFrom(ch, 0, noise, ch, 0, n);
    juce::AudioBuffer<float> b(a);

    juce::ScopedNoDenormals noDenormals;
    for (int start = 0, k = 0; start < n; start += c.block, ++k)
    {
        const int len = std::min(c.block, n - start);
        const auto& p = c.records[(size_t) (k / 5) % c.records.size()];
        juce::AudioBuffer<float> va(a.getArrayOfWritePointers(), c.channels, start, len);
        juce::AudioBuffer<float> vb(b.getArrayOfWritePointers(), c.channels, start, len);
        blocks.setParams(p);
        blocks.process(va);
        samples.setParams(p);
        probe.processSampleBySample(vb);
    }

    Result r;
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < n; ++i)
        {
            const double x = a.getSample(ch, i), y = b.getSample(ch, i);
            r.maxDiff = std::max(r.maxDiff, std::abs(x - y));
            r.rmsDiff += (x - y) * (x - y);
            r.rms += y * y;
        }
    r.rmsDiff = std::sqrt(r.rmsDiff / (n * c.channels));
    r.rms = std::sqrt(r.rms / (n * c.channels));
    return r;
}
} // namespace

TEST(HalcyraBlocks, ProcessMatchesTheChainSampleBySample)
{
    const Case cases[] = {
        { "factory sound", 48000, 2, 512, { HalcyraParams {} } },
        { "every stage, odd blocks", 48000, 2, 333, { everyStage() } },
        { "extremes at 44.1 kHz", 44100, 2, 480, { extreme() } },
        { "stages stopping and starting", 48000, 2, 256, { HalcyraParams {}, everyStage(), quiet(), extreme(), quiet() } },
        { "mono", 44100, 1, 441, { everyStage(), quiet(), HalcyraParams {} } },
        { "96 kHz, long blocks", 96000, 2, 1024, { extreme(), quiet(), everyStage() } },
        { "6 kHz, smallest room: short network sub-blocks", 6000, 2, 512, { quiet(), everyStage() } },
        { "tiny blocks", 48000, 2, 7, { everyStage(), quiet() } },
    };
    for (const auto& c : cases)
    {
        const auto r = compare(c, 6.0);
        ASSERT_GT(r.rms, 0.01) << c.name;
        // Apart from rounding, only the CRT stage's steps (1/2048 at 12 bits, times the
        // squash make-up) where the power functions' last bits tip a value over one.
        EXPECT_LT(r.maxDiff, 2.0e-3) << c.name;
        EXPECT_LT(r.rmsDiff, 1.0e-5) << c.name;
    }
}

TEST(HalcyraBlocks, RampsFilledSideBySideStepExactlyAsTheFrameworksDo)
{
    // Several ramps at once, new targets at odd moments (some equal to the old one), chunks
    // of every size: each value equal to what the framework's own ramp gives sample by sample.
    using Ramp = HalcyraEngineProbe::Ramp;
    using Plain = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    constexpr int kRamps = 10;
    juce::Random rng(5);
    for (int rampLength : { 2400, 7, 1, 0 })
    {
        Ramp ramps[kRamps];
        Plain plain[kRamps];
        for (int r = 0; r < kRamps; ++r)
        {
            ramps[r].reset(rampLength);
            plain[r].reset(rampLength);
        }
        std::vector<float> values[kRamps];
        int order[kRamps];
        for (int r = 0; r < kRamps; ++r)
            order[r] = r;
        for (int chunk = 0; chunk < 400; ++chunk)
        {
            for (int r = 0; r < kRamps; ++r)
                if (rng.nextInt(3) == 0)
                {
                    const float target = rng.nextInt(4) == 0 ? plain[r].getTargetValue() : rng.nextFloat() * 100.0f - 50.0f;
                    ramps[r].setTargetValue(target);
                    plain[r].setTargetValue(target);
                }
            // Only some of the ramps now and then, in a changing order.
            std::swap(order[rng.nextInt(kRamps)], order[rng.nextInt(kRamps)]);
            const int count = chunk % 5 == 0 ? 1 + rng.nextInt(kRamps) : kRamps;
            const int n = 1 + rng.nextInt(300);
            Ramp* pointers[kRamps];
            float* outs[kRamps];
            for (int k = 0; k < kRamps; ++k)
            {
                values[order[k]].assign((size_t) n, 0.0f);
                pointers[k] = &ramps[order[k]];
                outs[k] = values[order[k]].data();
            }
            Ramp::fill(pointers, outs, count, n);
            for (int k = 0; k < kRamps; ++k)
            {
                const int r = order[k];
                for (int i = 0; i < n; ++i)
                {
                    const float expected = plain[r].getNextValue();
                    if (k < count)
                        ASSERT_EQ(values[r][(size_t) i], expected)
                            << "ramp " << r << ", length " << rampLength << ", chunk " << chunk << ", sample " << i;
                    else
                        ramps[r].getNextValue();
                }
            }
        }
    }
}
