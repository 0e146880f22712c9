// Input no player would send, and sample rates far from 48 kHz: the output stays finite
// and bounded, and no state of the chain takes in what it cannot get rid of.
#include "BasseEngineTestUtil.h"

#include "vantor_test/Measure.h"
#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace torvak_test;

namespace
{
bool allFinite(const std::vector<float>& v)
{
    for (float x : v)
        if (! std::isfinite(x))
            return false;
    return true;
}

BasseParams stagesWithSideChain()
{
    auto p = everyStageAtMaximum();
    p.scExternal = true;
    p.filterMode = 1;
    p.mix = 0.7f; // the dry path too
    return p;
}

// Every setting at the low end of its parameter's range, switches off.
BasseParams everyParameterAtMinimum()
{
    BasseParams p;
    p.mix = p.blend = p.dirt = p.bassDrive = p.sub = p.growl = p.bassComp = p.gtrFuzz = p.gtrOct = p.bite = 0.0f;
    p.driveTrim = p.compTrim = p.cabTrim = 0.25f;
    p.crossHz = 60.0f;
    p.bodyDb = p.presDb = -6.0f;
    p.scAttackMs = 0.5f;
    p.scReleaseMs = 20.0f;
    p.outDb = -12.0f;
    p.gritDrive = p.gritChar = p.gritMix = 0.0f;
    p.cutoffHz = 30.0f;
    p.reso = 0.0f;
    p.envAmt = -1.0f;
    p.chorusDepth = p.chorusRate = p.chorusMix = 0.0f;
    p.phaserRate = p.phaserDepth = p.phaserMix = 0.0f;
    p.pumpDiv = 1;
    p.monoLow = false;
    return p;
}

// And at the high end, the filter in its last mode and the tempo pump at its fastest.
BasseParams everyParameterAtMaximum()
{
    auto p = everyStageAtMaximum();
    p.crossHz = 500.0f;
    p.scAttackMs = 50.0f;
    p.scReleaseMs = 400.0f;
    p.outDb = 12.0f;
    p.filterMode = 2;
    p.pumpDiv = 8;
    return p;
}

void prepareWithBuiltInCab(BasseEngine& e, double fs = kFs)
{
    e.prepare(fs, kBlock, 2);
    e.loadCabIR(juce::File());
}
} // namespace

// A sample that is not a number is silence: the output is exactly that of the same input
// with a 0 there, so it is finite at that very sample and no state ever holds the value.
TEST(BasseEngineHostileAudio, SamplesThatAreNotNumbersAreSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Where
    {
        const char* name;
        bool channel0, channel1, key;
        int at, count;
    } wheres[] = {
        { "one sample, channel 0", true, false, false, 3001, 1 },
        { "one sample, both channels", true, true, false, 511, 1 },
        { "a block and more, channel 1", false, true, false, 4000, 700 },
        { "the side-chain key", false, false, true, 2000, 300 },
    };
    for (const auto& p : { BasseParams {}, everyStageAtMaximum(), stagesWithSideChain() })
        for (float bad : { nan, inf, -inf })
            for (const auto& w : wheres)
            {
                SCOPED_TRACE(testing::Message() << w.name << ", value " << bad << ", mix " << p.mix);
                auto in = riff(2, 0.5), zeroed = in;
                juce::AudioBuffer<float> key(2, in.getNumSamples()), zeroedKey;
                vantor::test::fillSquare(key, kFs, 4.0, 0.5f);
                zeroedKey = key;
                for (int i = w.at; i < w.at + w.count; ++i)
                {
                    for (int ch : { 0, 1 })
                        if (ch == 0 ? w.channel0 : w.channel1)
                        {
                            in.setSample(ch, i, bad);
                            zeroed.setSample(ch, i, 0.0f);
                        }
                    if (w.key)
                    {
                        key.setSample(1, i, bad);
                        zeroedKey.setSample(1, i, 0.0f);
                    }
                }
                BasseEngine e, reference;
                prepareWithBuiltInCab(e);
                prepareWithBuiltInCab(reference);
                render(e, p, in, &key);
                render(reference, p, zeroed, &zeroedKey);
                ASSERT_TRUE(vantor::test::allFinite(in));
                EXPECT_EQ(vantor::test::maxAbsDiff(in, zeroed), 0.0f);
                EXPECT_TRUE(allFinite(BasseEngineProbe { e }.everyState()));
            }
}

// Finite input far beyond full scale (up to the largest float) leaves every state finite,
// keeps the output bounded, and the chain plays normally and falls silent afterwards.
TEST(BasseEngineHostileAudio, HugeFiniteInputLeavesEveryStateFinite)
{
    const float largest = std::numeric_limits<float>::max();
    struct Input
    {
        const char* name;
        float level;
        double squareHz; // 0: a constant level (DC)
    } inputs[] = {
        { "DC at full scale", 1.0f, 0.0 },
        { "full-scale square", 1.0f, 55.0 },
        { "DC at 1e6", 1.0e6f, 0.0 },
        { "1e30 square", 1.0e30f, 110.0 },
        { "the largest float, alternating", largest, 24000.0 },
        { "minus the largest float", -largest, 0.0 },
    };
    for (const auto& p : { BasseParams {}, everyStageAtMaximum(), stagesWithSideChain(), everyParameterAtMinimum() })
        for (const auto& in : inputs)
        {
            SCOPED_TRACE(testing::Message() << in.name << ", mix " << p.mix);
            BasseEngine e;
            prepareWithBuiltInCab(e);
            juce::AudioBuffer<float> loud(2, 24000);
            if (in.squareHz > 0.0)
                vantor::test::fillSquare(loud, kFs, in.squareHz, in.level);
            else
                for (int ch = 0; ch < 2; ++ch)
                    juce::FloatVectorOperations::fill(loud.getWritePointer(ch), in.level, loud.getNumSamples());
            auto key = loud;
            render(e, p, loud, &key);
            ASSERT_TRUE(vantor::test::allFinite(loud));
            ASSERT_TRUE(allFinite(BasseEngineProbe { e }.everyState()));
            // Once the first ramps are done: the wet signal within 1, the dry one within the
            // input limit.
            const float gain = std::pow(10.0f, p.outDb / 20.0f);
            EXPECT_LE(vantor::test::peak(loud, kRamp), gain * ((1.0f - p.mix) * basse::kInputLimit + p.mix) * 1.0001f);

            auto after = riff(2, 0.5);
            render(e, p, after);
            ASSERT_TRUE(vantor::test::allFinite(after));
            EXPECT_LE(vantor::test::peak(after), gain * 1.0001f);
            juce::AudioBuffer<float> silence(2, (int) (3 * kFs));
            silence.clear();
            render(e, p, silence);
            EXPECT_LT(vantor::test::peak(silence, silence.getNumSamples() - 4800), 1.0e-5f);
        }
}

// A compressor never raises a loud signal, whatever its amount and trim, from the first
// block after prepare (where the ratio ramps up from 0) on.
TEST(BasseEngineHostileAudio, TheCompressorNeverRaisesALoudSignal)
{
    for (float trim : { 0.25f, 0.4f, 0.5f, 0.625f, 1.0f, 2.0f, 4.0f })
        for (float amount : { 0.0f, 0.5f, 1.0f })
            for (float level : { 1.0f, 4.0f })
            {
                BasseEngine e;
                prepareWithBuiltInCab(e);
                BasseEngineProbe probe { e };
                BasseParams p;
                p.compTrim = trim;
                p.bassComp = amount;
                juce::AudioBuffer<float> b(2, 16);
                float most = 0.0f;
                for (int i = 0; i < 600; ++i) // 200 ms in blocks of 16
                {
                    vantor::test::fillSine(b, kFs, 110.0, level, vantor::test::kTwoPi * 110.0 * 16 * i / kFs);
                    e.setParams(p);
                    e.process(b, nullptr);
                    most = std::max(most, probe.compGain());
                }
                EXPECT_LE(most, 1.0f) << "trim " << trim << ", amount " << amount << ", level " << level;
            }
}

// Every filter is designed below Nyquist at every rate, so the output is finite and
// bounded from 8 to 384 kHz with every parameter at its minimum, default and maximum.
TEST(BasseEngineHostileAudio, EverySampleRateGivesFiniteBoundedOutput)
{
    const double rates[] = { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000 };
    struct Setting
    {
        const char* name;
        BasseParams p;
    } settings[] = {
        { "minimum", everyParameterAtMinimum() },
        { "default", BasseParams {} },
        { "maximum", everyParameterAtMaximum() },
        { "cabinet trim and bite at maximum alone",
          [] {
              BasseParams p;
              p.cabTrim = 4.0f;
              p.bite = 1.0f;
              return p;
          }() },
    };
    for (double fs : rates)
        for (const auto& s : settings)
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz, " << s.name);
            BasseEngine e;
            prepareWithBuiltInCab(e, fs);
            const int n = (int) (0.3 * fs);
            juce::AudioBuffer<float> b(2, 3 * n), part(2, n);
            vantor::test::fillBassRiff(part, fs, 0.8f);
            b.copyFrom(0, 0, part, 0, 0, n);
            b.copyFrom(1, 0, part, 1, 0, n);
            vantor::test::fillSquare(part, fs, 55.0, 1.0f);
            b.copyFrom(0, n, part, 0, 0, n);
            b.copyFrom(1, n, part, 1, 0, n);
            vantor::test::fillNoise(part, 1.0f, 3);
            b.copyFrom(0, 2 * n, part, 0, 0, n);
            b.copyFrom(1, 2 * n, part, 1, 0, n);
            auto key = b;
            render(e, s.p, b, &key);
            EXPECT_TRUE(vantor::test::allFinite(b));
            EXPECT_TRUE(allFinite(BasseEngineProbe { e }.everyState()));
            // |(1 - m) x + m z| G with |x| <= 1 and the soft clip's |z| <= 1.
            EXPECT_LE(vantor::test::peak(b), std::pow(10.0f, s.p.outDb / 20.0f) * 1.0001f);
            EXPECT_EQ(e.getCabIrTaps().size(), (size_t) BasseEngine::kSynthCabTaps);
        }
}
