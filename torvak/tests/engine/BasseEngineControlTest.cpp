/*
 * Checks how BasseEngine turns parameters into control values: the output fade-in, clamped
 * coefficients, tone filter redesigns, and compressor and level targets. Each test prepares an
 * engine first, since the coefficients depend on the sample rate, then passes settings through
 * setParams. Where a test depends on filter redesign or on audio, it also calls process. The
 * expected coefficients are recomputed here from their formulas and compared with engine internals
 * read through BasseEngineProbe.
 */
#include "BasseEngineProbe.h"

#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kFs = 48000.0;

// Per-sample coefficient of a one-pole smoother with this time constant at kFs: 8 ms is 384
// samples, so 1 - exp(-1/384), about 0.0026.
float onePole(double seconds) { return (float) (1.0 - std::exp(-1.0 / (seconds * kFs))); }

// Renders a constant 0.5 through the pass-through chain and returns channel 0.
std::vector<float> renderConstant(BasseEngine& e, const BasseParams& p, int samples)
{
    juce::AudioBuffer<float> b(2, samples);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(b.getWritePointer(c), 0.5f, samples);
    e.setParams(p);
    e.process(b, nullptr);
    return { b.getReadPointer(0), b.getReadPointer(0) + samples };
}
} // namespace

TEST(BasseEngineControl, FadesInOnceAfterTheFirstPrepareOnly)
{
    BasseEngine e;
    e.prepare(kFs, 512, 2);
    BasseParams p;
    p.mix = 0.0f; // dry path: output = input x output gain, whatever the chain does
    const int ramp = (int) std::floor(0.03 * kFs); // 1440 samples
    auto out = renderConstant(e, p, ramp + 100);
    // The ramp has already taken one step at the first sample, so sample k has gain (k + 1) /
    // 1440: index 719 gives exactly half, and index 1439 is the first at full level.
    EXPECT_NEAR(out[0], 0.5f / (float) ramp, 1.0e-4f);
    EXPECT_NEAR(out[(size_t) ramp / 2 - 1], 0.25f, 1.0e-3f);
    EXPECT_LT(out[(size_t) ramp - 2], 0.5f);
    EXPECT_NEAR(out[(size_t) ramp - 1], 0.5f, 1.0e-5f);
    EXPECT_NEAR(out.back(), 0.5f, 1.0e-6f);

    e.prepare(kFs, 512, 2);
    out = renderConstant(e, p, 64);
    EXPECT_NEAR(out[0], 0.5f, 1.0e-6f) << "a second prepare must not fade in again";
}

TEST(BasseEngineControl, ClampsAndFloorsControlValues)
{
    BasseEngine e;
    e.prepare(kFs, 512, 2);
    // The probe holds a reference, so it reads the engine's current values after each setParams.
    BasseEngineProbe probe { e };
    const auto crossFor = [](double hz) { return (float) (1.0 - std::exp(-2.0 * M_PI * hz / kFs)); };

    // The first row passes through unchanged; the others cross limits: crossover 60 to 800 Hz,
    // attack from 0.5 ms, release from 5 ms, division from 1. Tempos of 0, 1 and -10 fall back to
    // 120. The release time also sets the pump shape, which ends at 0.15 and 0.95.
    struct Case
    {
        float crossHz, expectHz, atkMs, expectAtkS, relMs, expectRelS, expectShape;
        double bpm, expectBpm;
        int div, expectDiv;
    } cases[] = {
        { 500, 500, 8, 0.008f, 180, 0.18f, 0.72f, 140, 140, 4, 4 },
        { 20, 60, 0.5f, 0.0005f, 20, 0.02f, 0.15f, 0, 120, 0, 1 },
        { 2000, 800, 0.1f, 0.0005f, 400, 0.4f, 0.95f, 1, 120, 8, 8 },
        { 420, 420, 50, 0.05f, 3, 0.005f, 0.15f, -10, 120, -2, 1 },
    };
    for (const auto& c : cases)
    {
        BasseParams p;
        p.crossHz = c.crossHz;
        p.scAttackMs = c.atkMs;
        p.scReleaseMs = c.relMs;
        p.bpm = c.bpm;
        p.pumpDiv = c.div;
        e.setParams(p);
        EXPECT_NEAR(probe.crossCoef(), crossFor(c.expectHz), 1.0e-6f) << c.crossHz;
        EXPECT_NEAR(probe.scAttack(), onePole(c.expectAtkS), 1.0e-6f) << c.atkMs;
        EXPECT_NEAR(probe.scRelease(), onePole(c.expectRelS), 1.0e-6f) << c.relMs;
        EXPECT_NEAR(probe.pumpShape(), c.expectShape, 1.0e-6f) << c.relMs;
        EXPECT_EQ(probe.bpm(), c.expectBpm);
        EXPECT_EQ(probe.pumpDiv(), c.expectDiv);
    }

    // The same settings again after a prepare at another rate: that rate's coefficients.
    BasseParams p;
    p.crossHz = 500.0f;
    p.scAttackMs = 8.0f;
    p.scReleaseMs = 180.0f;
    // Sets these values at the old rate first, so the later identical call would expose
    // coefficients kept because no parameter had changed.
    e.setParams(p);
    e.prepare(2.0 * kFs, 512, 2);
    e.setParams(p);
    EXPECT_NEAR(probe.crossCoef(), (float) (1.0 - std::exp(-2.0 * M_PI * 500.0 / (2.0 * kFs))), 1.0e-6f);
    EXPECT_NEAR(probe.scAttack(), (float) (1.0 - std::exp(-1.0 / (0.008 * 2.0 * kFs))), 1.0e-6f);
    EXPECT_NEAR(probe.scRelease(), (float) (1.0 - std::exp(-1.0 / (0.18 * 2.0 * kFs))), 1.0e-6f);
}

TEST(BasseEngineControl, ToneFiltersRedesignOnlyPastTheirThresholds)
{
    BasseEngine e;
    e.prepare(kFs, 512, 2);
    BasseEngineProbe probe { e };
    BasseParams p;
    p.bassDrive = 0.0f; // body = "Body dB" alone
    p.bodyDb = 3.0f;
    juce::AudioBuffer<float> b(2, 16);
    b.clear();
    e.setParams(p);
    e.process(b, nullptr);
    EXPECT_FLOAT_EQ(probe.lastBodyDb(), 3.0f);
    const float at3 = probe.bodyMagnitude(95.0);
    EXPECT_NEAR(at3, std::pow(10.0f, 3.0f / 20.0f), 1.0e-3f);

    p.bodyDb = 3.04f; // small moves accumulate until they pass 0.05 dB
    e.setParams(p);
    e.process(b, nullptr);
    EXPECT_FLOAT_EQ(probe.lastBodyDb(), 3.0f);
    // Only 0.04 dB from the previous request but 0.08 dB from the last design, so the threshold
    // must be measured from the designed value.
    p.bodyDb = 3.08f;
    e.setParams(p);
    e.process(b, nullptr);
    EXPECT_FLOAT_EQ(probe.lastBodyDb(), 3.08f);

    // Lowest bite and cab trim: 425 Hz asked for, the design is held at 1500 Hz.
    p.bite = 0.0f;
    p.cabTrim = 0.25f;
    e.setParams(p);
    EXPECT_FLOAT_EQ(probe.cabHz(), 425.0f);
    e.process(b, nullptr);
    EXPECT_NEAR(probe.cabLpMagnitude(1500.0), 0.9f, 0.02f); // Q 0.9 at its corner
    // A filter designed at 425 Hz would give about 0.9 here, so this tells the two corners apart.
    EXPECT_GT(probe.cabLpMagnitude(425.0), 0.98f);
}

TEST(BasseEngineControl, CompressorAndLevelTargets)
{
    BasseEngine e;
    e.prepare(kFs, 512, 2);
    BasseEngineProbe probe { e };
    BasseParams p;
    struct Case
    {
        // The rows fit ratio = (1.6 + 3.4 x amount) x trim and threshold = -4 - 18 x amount - 3 x
        // (trim - 1): amount 0.5 with trim 2 gives 6.6 and -16.
        float amount, trim, ratio, thresh;
    } cases[] = { { 0, 1, 1.6f, -4 }, { 1, 1, 5.0f, -22 }, { 0, 0.25f, 0.4f, -1.75f }, { 0.5f, 2, 6.6f, -16 } };
    for (const auto& c : cases)
    {
        p.bassComp = c.amount;
        p.compTrim = c.trim;
        e.setParams(p);
        EXPECT_NEAR(probe.ratioTarget(), c.ratio, 1.0e-5f);
        EXPECT_NEAR(probe.threshTarget(), c.thresh, 1.0e-5f);
    }
    p.outDb = -120.0f;
    e.setParams(p);
    // Exactly zero, not the 1e-6 that -120 dB works out to, so the lowest setting is true silence.
    EXPECT_EQ(probe.outGainTarget(), 0.0f);
    p.outDb = 12.0f;
    e.setParams(p);
    EXPECT_NEAR(probe.outGainTarget(), 3.981072f, 1.0e-5f);
}
