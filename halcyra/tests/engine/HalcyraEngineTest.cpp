/*
 * Plays short synthetic signals through HalcyraEngine and checks the output against values worked
 * out by hand or against the output of another run. An engine is built and prepared before
 * parameters and audio reach it, since the first record after prepare() takes effect at once while
 * later ones ramp. Where block edges matter, as with ramps and stage switching, the test calls
 * setParams() and process() itself; elsewhere render() takes the whole buffer. With mix at zero
 * and the level below the limiter, the output is 1.5 times the input, so whatever else changes
 * comes from the stage under test.
 */
#include "HalcyraEngineProbe.h"

#include "vantor_test/Measure.h"
#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using halcyra::test::render;
using vantor::test::fillSine;

namespace
{
HalcyraParams dryOnly()
{
    HalcyraParams p;
    p.mix = 0.0f;
    return p;
}

// Distinct, slowly rising values on both channels (left and right differ).
void fillRising(juce::AudioBuffer<float>& b, float from, float step)
{
    // The right channel climbs at 0.8 of the left's slope from the same start, so the two are
    // equal at sample 0 and drift apart after it.
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample(c, i, from + step * (float) i * (c == 0 ? 1.0f : 0.8f));
}
} // namespace

TEST(HalcyraEngine, MonoBufferWritesOnlyChannelZeroAndMatchesEqualStereo)
{
    const double sr = 48000.0;
    const int n = 24000;
    HalcyraParams p;
    p.staticAmt = 0.4f;
    p.crt = true;

    // Two channels of memory, but the engine gets a one-channel view.
    juce::AudioBuffer<float> mem(2, n);
    vantor::test::fillBassRiff(mem, sr);
    mem.applyGain(1, 0, n, 0.0f);
    mem.addFromWithRamp(1, 0, mem.getReadPointer(0), n, 0.25f, 0.25f); // a marker the engine must not touch
    // This copy has its own samples, while monoView below points into mem. Rendering the view
    // therefore writes straight into mem, and marker keeps what channel 1 held before.
    const juce::AudioBuffer<float> marker(mem);
    juce::AudioBuffer<float> monoView(mem.getArrayOfWritePointers(), 1, n);
    HalcyraEngine mono(sr, 1);
    mono.prepare(sr, 512, 1);
    render(mono, p, monoView);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(mem.getSample(1, i), marker.getSample(1, i)) << i;

    // The missing right input is the left one: a stereo buffer with equal channels gives the
    // same left output.
    juce::AudioBuffer<float> stereo(2, n);
    vantor::test::fillBassRiff(stereo, sr);
    HalcyraEngine two(sr, 2);
    two.prepare(sr, 512, 2);
    render(two, p, stereo);
    // Exact equality, with static and the CRT stage both on: nothing that reaches the left output
    // may depend on the channel count.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(mem.getSample(0, i), stereo.getSample(0, i)) << i;
    EXPECT_GT(vantor::test::rms(mem, 0), 0.01);

    // Empty buffers are left alone.
    juce::AudioBuffer<float> noSamples(2, 0), noChannels(0, 64);
    two.process(noSamples);
    two.process(noChannels);
}

TEST(HalcyraEngine, MixZeroPassesOneAndAHalfTimesTheInputThroughLimiterAndClip)
{
    const double sr = 48000.0;
    struct Case
    {
        float amp;
        bool crt;
        float lo, hi; // steady-state output peak (second half)
    } cases[] = {
        { 0.1f, false, 0.15f, 0.15f },  // untouched: 1.5 x input
        { 0.1f, true, 0.15f, 0.15f },   // the CRT stage alone at 16 bits, full rate, no squash
        { 1.0f, false, 0.84f, 0.87f }, // full scale: limited towards 0.86
        { 2.0f, false, 0.84f, 0.87f },
    };
    for (const auto& c : cases)
    {
        HalcyraEngine e(sr, 2);
        e.prepare(sr, 512, 2);
        auto p = dryOnly();
        p.crt = c.crt;
        p.crtBits = 16;
        p.crtRate = 48000;
        p.squash = 0;
        p.crtMono = false;
        juce::AudioBuffer<float> in(2, 9600);
        fillSine(in, sr, 220.0, c.amp);
        juce::AudioBuffer<float> out(in);
        render(e, p, out);
        // Skipping the first 4800 samples leaves the limiter's onset out. The rest holds 22
        // periods of 220 Hz at about 218 samples each, so some sample lies within half a step of
        // the crest and the measured peak falls short by about 0.01 % at worst.
        const float pk = vantor::test::peak(out, 4800);
        EXPECT_GE(pk, c.lo - 1.0e-4f) << c.amp << (c.crt ? " crt" : "");
        EXPECT_LE(pk, c.hi + 1.0e-4f) << c.amp << (c.crt ? " crt" : "");
        if (c.amp < 0.5f)
        {
            // With the CRT stage on, the allowed error is half a 16-bit step, 0.5 / 32768 or about
            // 1.5e-5, the most that rounding to the nearest level can add.
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_NEAR(out.getSample(0, i), 1.5f * in.getSample(0, i), c.crt ? 0.5f / 32768.0f : 1.0e-6f) << i;
        }
    }
}

// The hold is a whole number of samples: 48000 / 22050 = 2.18 gives 2, 96000 / 22050 = 4.35 gives
// 4, and 44100 / 48000 = 0.92 gives 1, not 0.
TEST(HalcyraEngine, CrtHoldsEachValueForTheRateRatio)
{
    struct Case
    {
        double sr;
        float rate;
        int hold;
    } cases[] = {
        { 44100, 22050, 2 }, { 48000, 22050, 2 }, { 44100, 48000, 1 }, { 48000, 48000, 1 },
        { 48000, 6000, 8 },  { 96000, 22050, 4 }, { 44100, 11025, 4 }, { 48000, 1000, 8 }, // clamped to 6000
    };
    for (const auto& c : cases)
    {
        HalcyraEngine e(c.sr, 2);
        e.prepare(c.sr, 512, 2);
        auto p = dryOnly();
        p.crt = true;
        p.crtBits = 16;
        p.crtRate = c.rate;
        p.squash = 0;
        p.crtMono = false;
        juce::AudioBuffer<float> buf(2, 4000);
        // After the 1.5 gain the left channel climbs 2.25e-4 per sample, about seven 16-bit steps,
        // so neighbouring holds cannot round to the same value and merge into one run.
        fillRising(buf, -0.3f, 1.5e-4f);
        render(e, p, buf);

        // Runs of equal output values, from the first sample on.
        const float* y = buf.getReadPointer(0);
        std::set<int> runs;
        int run = 1;
        for (int i = 1; i < buf.getNumSamples(); ++i)
        {
            if (y[i] == y[i - 1])
                ++run;
            else
            {
                // A run is stored only when the next value begins, so the last one, which the
                // buffer's end may cut short, is left out. The first is counted, which makes the
                // hold start at sample 0.
                runs.insert(run);
                run = 1;
            }
        }
        EXPECT_EQ(runs, std::set<int> { c.hold }) << c.sr << " Hz, rate " << c.rate;
    }
}

TEST(HalcyraEngine, CrtBitsSetTheQuantisationStep)
{
    const double sr = 48000.0;
    struct Case
    {
        float bits;
        float levels;
    } cases[] = { { 12, 2048 }, { 4, 8 }, { 16, 32768 }, { 8, 128 }, { 2, 8 }, { 20, 32768 } };
    // levels is 2 to the power bits - 1, so 12 bits give 2048 steps per unit. The 2 and 20 bit
    // cases expect the results of 4 and 16 bits, the ends of the range.
    for (const auto& c : cases)
    {
        HalcyraEngine e(sr, 2);
        e.prepare(sr, 512, 2);
        auto p = dryOnly();
        p.crt = true;
        p.crtBits = c.bits;
        p.crtRate = 48000;
        p.squash = 0;
        p.crtMono = false;
        juce::AudioBuffer<float> buf(2, 6000);
        // From -0.05 the ramp reaches about 0.04, or -0.075 to 0.06 after the gain. At 4 bits that
        // is -0.6 to 0.48 of a step, which rounds to -1 and then 0: one change, enough to measure
        // the step.
        fillRising(buf, -0.05f, 1.5e-5f); // below one 16-bit step per sample
        render(e, p, buf);
        const float* y = buf.getReadPointer(0);
        float smallestStep = 1.0f;
        for (int i = 0; i < buf.getNumSamples(); ++i)
        {
            const float scaled = y[i] * c.levels;
            ASSERT_NEAR(scaled, std::round(scaled), 1.0e-3f) << "bits " << c.bits << " sample " << i;
            if (i > 0 && y[i] != y[i - 1])
                smallestStep = std::min(smallestStep, std::abs(y[i] - y[i - 1]));
        }
        EXPECT_FLOAT_EQ(smallestStep, 1.0f / c.levels) << "bits " << c.bits;
    }
}

TEST(HalcyraEngine, SquashAndCrtMonoActOnlyInsideTheCrtStage)
{
    const double sr = 48000.0;
    auto run = [&](bool crt, float squash, bool mono) {
        HalcyraEngine e(sr, 2);
        e.prepare(sr, 512, 2);
        HalcyraParams p;
        p.crt = crt;
        p.squash = squash;
        p.crtMono = mono;
        juce::AudioBuffer<float> buf(2, 24000);
        vantor::test::fillNoise(buf, 0.6f, 4);
        render(e, p, buf);
        return buf;
    };
    const auto ref = run(false, 0.5f, true);
    for (auto [squash, mono] : { std::pair { 0.0f, true }, { 1.0f, true }, { 0.5f, false }, { 1.0f, false } })
        EXPECT_EQ(vantor::test::maxAbsDiff(ref, run(false, squash, mono)), 0.0f) << squash << " " << mono;

    // With the stage on, both controls are heard.
    const auto on = run(true, 0.5f, true);
    EXPECT_GT(vantor::test::maxAbsDiff(on, run(true, 1.0f, true)), 0.01f);
    EXPECT_GT(vantor::test::maxAbsDiff(on, run(true, 0.5f, false)), 0.01f);
    const auto monoOut = run(true, 0.0f, true);
    for (int i = 0; i < monoOut.getNumSamples(); ++i)
        ASSERT_EQ(monoOut.getSample(0, i), monoOut.getSample(1, i)) << i;
}

TEST(HalcyraEngine, VolumeScalesTheOutputAndOnlyMutesFarBelowItsRange)
{
    const double sr = 48000.0;
    auto run = [&](float db) {
        HalcyraEngine e(sr, 2);
        e.prepare(sr, 512, 2);
        HalcyraParams p;
        p.outDb = db;
        juce::AudioBuffer<float> buf(2, 12000);
        fillSine(buf, sr, 330.0, 0.3f);
        render(e, p, buf);
        return buf;
    };
    const auto ref = run(0.0f);
    const double refRms = vantor::test::rms(ref, 0);
    ASSERT_GT(refRms, 0.01);
    for (float db : { -24.0f, -6.0f, 12.0f, -99.9f })
    {
        const auto out = run(db);
        // The tolerance is 0.1 % of the expected ratio, so -99.9 dB, a gain of about 1.01e-5, is
        // held to the same relative accuracy as 12 dB.
        EXPECT_NEAR(vantor::test::rms(out, 0) / refRms, std::pow(10.0, db / 20.0), 1.0e-3 * std::pow(10.0, db / 20.0))
            << db;
    }
    EXPECT_EQ(vantor::test::peak(run(-100.0f)), 0.0f);
    EXPECT_EQ(vantor::test::peak(run(-150.0f)), 0.0f);
}

TEST(HalcyraEngine, FirstRecordAfterPrepareSnapsLaterOnesRampOverFiftyMs)
{
    struct Case
    {
        double sr;
        int rampLen;
    } cases[] = { { 48000, 2400 }, { 44100, 2205 } };
    for (const auto& c : cases)
    {
        HalcyraEngine e(c.sr, 1);
        e.prepare(c.sr, 512, 1);
        auto p = dryOnly();
        p.outDb = -24.0f; // volume is the last stage, so the output shows its ramp exactly
        const float quiet = std::pow(10.0f, -24.0f / 20.0f);
        const int n = 4 * c.rampLen;
        juce::AudioBuffer<float> buf(1, n);
        buf.clear();
        for (int i = 0; i < n; ++i)
            buf.setSample(0, i, 0.2f);
        juce::AudioBuffer<float> first(buf.getArrayOfWritePointers(), 1, 0, 64);
        e.setParams(p);
        e.process(first);
        EXPECT_NEAR(buf.getSample(0, 0), 0.3f * quiet, 1.0e-6f) << "no ramp from the defaults";

        p.outDb = 0.0f;
        juce::AudioBuffer<float> rest(buf.getArrayOfWritePointers(), 1, 64, n - 64);
        e.setParams(p);
        e.process(rest);
        for (int k : { 1, c.rampLen / 4, c.rampLen / 2, c.rampLen - 1 })
        {
            // Sample 64 + k - 1 has taken k steps. At 48 kHz and k = 1200 the gain is 0.0631 +
            // 0.9369 * 0.5 = 0.5315, and dividing the output by 0.3 takes out the dry level.
            const float expected = quiet + (1.0f - quiet) * (float) k / (float) c.rampLen;
            EXPECT_NEAR(buf.getSample(0, 64 + k - 1) / 0.3f, expected, 1.0e-4f) << c.sr << " step " << k;
        }
        EXPECT_NEAR(buf.getSample(0, 64 + c.rampLen), 0.3f, 1.0e-6f);

        // A new prepare snaps again.
        e.prepare(c.sr, 512, 1);
        p.outDb = -24.0f;
        juce::AudioBuffer<float> again(1, 16);
        for (int i = 0; i < 16; ++i)
            again.setSample(0, i, 0.2f);
        // Had the volume kept its old 0 dB and ramped from there, the first sample would be near
        // 0.3; the snap puts it at 0.0189.
        e.setParams(p);
        e.process(again);
        EXPECT_NEAR(again.getSample(0, 0), 0.3f * quiet, 1.0e-6f);
    }
}

TEST(HalcyraEngine, StagesSwitchedOnAgainAfterSilencePlayNothingTheyHeld)
{
    // Music with the stage on, the stage off, three seconds of silence, the stage on again:
    // the output stays silent. The shortest reverb, so that its own tail has gone.
    struct Case
    {
        const char* stage;
        void (*set)(HalcyraParams&, bool on);
    } cases[] = {
        { "chorus", [](HalcyraParams& p, bool on) { p.chorus = on ? 1.0f : 0.0f; } },
        { "CRT stage at its longest hold", [](HalcyraParams& p, bool on) { p.crt = on, p.crtRate = 6000.0f; } },
        { "shimmer", [](HalcyraParams& p, bool on) { p.shimmer = on ? 1.0f : 0.0f; } },
    };
    const double sr = 48000.0;
    for (const auto& c : cases)
    {
        HalcyraParams p;
        p.floatAmt = p.decay = p.size = 0.0f;
        HalcyraEngine e(sr, 2);
        e.prepare(sr, 509, 2);
        // Both switches fall on multiples of the 509-sample block. The stage goes off at 41229,
        // while the one second of music still plays, and comes back at 191893, three seconds after
        // the music ends at 48000.
        const int offAt = 509 * 81, onAt = 509 * 377, n = onAt + (int) (0.2 * sr);
        juce::AudioBuffer<float> buf(2, n);
        buf.clear();
        juce::AudioBuffer<float> music(buf.getArrayOfWritePointers(), 2, 0, (int) sr);
        vantor::test::fillBassRiff(music, sr, 0.8f);
        for (int start = 0; start < n; start += 509)
        {
            c.set(p, start < offAt || start >= onAt);
            juce::AudioBuffer<float> view(buf.getArrayOfWritePointers(), 2, start, std::min(509, n - start));
            e.setParams(p);
            e.process(view);
        }
        ASSERT_GT(vantor::test::peak(buf), 0.05f) << c.stage;
        ASSERT_LT(vantor::test::peak(buf, onAt - 9600, 9600), 1.0e-4f) << c.stage << ": the silence before must be silent";
        EXPECT_LT(vantor::test::peak(buf, onAt), 1.0e-4f) << c.stage;
    }
}

TEST(HalcyraEngine, PreparedAgainAtAnotherRateItSoundsAsIfNew)
{
    // Nothing derived at the old rate survives prepare(): the output equals a new engine's.
    HalcyraParams p;
    p.shimmer = 0.5f;
    p.crt = true;
    p.staticAmt = 0.3f;
    auto render = [&](HalcyraEngine& e) {
        juce::AudioBuffer<float> buf(2, 20000);
        vantor::test::fillBassRiff(buf, 96000.0);
        halcyra::test::render(e, p, buf);
        return buf;
    };
    HalcyraEngine reused(48000.0, 2);
    reused.prepare(48000.0, 512, 2);
    // This output is dropped; the call is here to leave the engine with state from the old rate
    // before the second prepare().
    render(reused);
    reused.prepare(96000.0, 512, 2);
    HalcyraEngine fresh(96000.0, 2);
    fresh.prepare(96000.0, 512, 2);
    EXPECT_EQ(vantor::test::maxAbsDiff(render(reused), render(fresh)), 0.0f);
}
