// What no input and no setting may do to the engine: leave a value in any state that is not
// finite, or take the chain's output past its limiters' ceiling (0.86, before the volume).
#include "HalcyraEngineProbe.h"

#include "vantor_test/Measure.h"
#include "vantor_test/SampleRateChecks.h"
#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using halcyra::test::everyStage;
using halcyra::test::extreme;
using halcyra::test::render;

namespace
{
constexpr float kCeiling = 0.86f;
constexpr float kRounding = 1.0e-6f; // of the limiters' division
constexpr float kFloatMax = std::numeric_limits<float>::max();

// Bursts of a 110 Hz square at amp: 50 ms on, 150 ms off, from the first sample.
void fillSquareBursts(juce::AudioBuffer<float>& b, double rate, float amp)
{
    // Both patterns come from absolute time, not from the start of a burst. The 0.2 s period holds
    // 22 whole cycles of 110 Hz, so up to rounding the bursts start at the same phase, and each
    // lasts 5.5 cycles.
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double t = i / rate;
        const bool on = std::fmod(t, 0.2) < 0.05, high = std::fmod(t * 110.0, 1.0) < 0.5;
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample(c, i, on ? (high ? amp : -amp) : 0.0f);
    }
}

// The limiters sit before the volume, so the ceiling on the final output scales with it: at 12 dB,
// 0.86 * 3.98 is about 3.42.
float volumeGain(const HalcyraParams& p) { return juce::Decibels::decibelsToGain(p.outDb); }
} // namespace

TEST(HalcyraSafety, SamplesThatAreNotFinitePlayAsSilenceAndLeaveNoTrace)
{
    // One sample on the left, a run across a block boundary on the right, and a run longer
    // than a chunk on both: the output must be exactly that of silence in their place, from
    // the first of them on.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const double sr = 48000.0;
    const int n = 24000;
    for (const auto& p : { HalcyraParams {}, everyStage(), extreme() })
        for (int channels : { 1, 2 })
            for (float bad : { nan, inf, -inf })
            {
                juce::AudioBuffer<float> silenced(channels, n);
                vantor::test::fillBassRiff(silenced, sr, 0.6f);
                juce::AudioBuffer<float> poisoned(silenced);
                // Writes to both buffers at the same places, zero in one and bad in the other, so
                // a difference between the outputs can come only from how the bad samples are
                // handled.
                auto spoil = [&](int ch, int from, int count) {
                    for (int i = from; i < from + count; ++i)
                    {
                        silenced.setSample(ch, i, 0.0f);
                        poisoned.setSample(ch, i, bad);
                    }
                };
                spoil(0, 1000, 1);
                // With one channel this is channel 0 again. Samples 2040 to 2059 straddle 2048,
                // the end of the fourth block of 512.
                spoil(channels - 1, 2040, 20);
                for (int ch = 0; ch < channels; ++ch)
                    spoil(ch, 9000, 300);

                HalcyraEngine a(sr, channels), b(sr, channels);
                a.prepare(sr, 512, channels);
                b.prepare(sr, 512, channels);
                render(a, p, poisoned);
                render(b, p, silenced);
                const auto where = std::to_string(bad) + ", " + std::to_string(channels) + " channel(s)";
                // Finiteness comes first: a NaN compares false with everything and could slip
                // through a search for the largest difference.
                ASSERT_TRUE(vantor::test::allFinite(poisoned)) << where;
                EXPECT_EQ(vantor::test::maxAbsDiff(poisoned, silenced), 0.0f) << where;
                // The last spoilt sample is 9299, so from 12000 on the music must be back. If both
                // engines had fallen silent, the two checks above would still pass.
                EXPECT_GT(vantor::test::rms(poisoned, 0, 12000), 0.01) << where;
            }
}

TEST(HalcyraSafety, AbsurdlyLoudInputKeepsEveryStateFinite)
{
    const double sr = 48000.0;
    struct Case
    {
        const char* name;
        std::function<float(int)> sample;
    } cases[] = {
        { "largest float, held", [](int) { return kFloatMax; } },
        { "lowest float, held", [](int) { return -kFloatMax; } },
        { "largest floats, alternating", [](int i) { return i % 2 == 0 ? kFloatMax : -kFloatMax; } },
        { "1e30", [](int) { return 1.0e30f; } },
        { "full-scale square", [](int i) { return (i / 218) % 2 == 0 ? 1.0f : -1.0f; } },
        { "full-scale DC", [](int) { return 1.0f; } },
    };
    HalcyraParams dry; // 1.5 x the input reaches the limiter
    // 1.5 times the largest float overflows to infinity, so this record passes only if that
    // infinity is prevented, or caught before it reaches a state or the output.
    dry.mix = 0.0f;
    for (const auto& c : cases)
        for (const auto& p : { HalcyraParams {}, dry, everyStage(), extreme() })
        {
            HalcyraEngine e(sr, 2);
            e.prepare(sr, 512, 2);
            const HalcyraEngineProbe probe { e };
            juce::AudioBuffer<float> loud(2, 24000);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < loud.getNumSamples(); ++i)
                    loud.setSample(ch, i, c.sample(i));
            render(e, p, loud);
            ASSERT_TRUE(vantor::test::allFinite(loud)) << c.name;
            EXPECT_LE(vantor::test::peak(loud), kCeiling * volumeGain(p) + kRounding) << c.name;
            // An empty string is the pass. With the largest float as the bound, finite values are
            // accepted whatever their size, so this asks only that no state has stopped being
            // finite; an infinity kept in a feedback path would outlast the input.
            EXPECT_EQ(probe.stateOutside(kFloatMax), "") << c.name;

            // And ordinary music afterwards.
            juce::AudioBuffer<float> after(2, 24000);
            vantor::test::fillBassRiff(after, sr, 0.6f);
            // The same engine goes on without a new prepare(), so whatever the loud input left in
            // its states meets the music, and the result must still be finite.
            render(e, p, after);
            ASSERT_TRUE(vantor::test::allFinite(after)) << c.name;
            EXPECT_EQ(probe.stateOutside(kFloatMax), "") << c.name;
        }
}

TEST(HalcyraSafety, SquareBurstsNeverTakeTheChainPastTheLimiterCeiling)
{
    // The chain's output is what reaches the volume: the soft clip's with the CRT stage off,
    // the CRT stage's with it on. Bursts start from silence, where the envelopes lag.
    const double sr = 48000.0;
    // For each mix there is one record without the CRT stage and 11 * 3 * 2 * 2 = 132 with it, so
    // 266 in all; with two amplitudes that makes 532 renders.
    std::vector<HalcyraParams> records;
    for (float mix : { 0.0f, 0.9f })
    {
        HalcyraParams off;
        off.mix = mix;
        records.push_back(off);
        for (int squash = 0; squash <= 10; ++squash)
            for (float bits : { 4.0f, 12.0f, 16.0f })
                for (float rate : { 6000.0f, 48000.0f })
                    for (bool mono : { false, true })
                    {
                        HalcyraParams on = off;
                        on.crt = true;
                        on.squash = 0.1f * (float) squash;
                        on.crtBits = bits;
                        on.crtRate = rate;
                        on.crtMono = mono;
                        records.push_back(on);
                    }
    }
    for (const auto& p : records)
        for (float amp : { 1.0f, 4.0f })
        {
            HalcyraEngine e(sr, 2);
            e.prepare(sr, 512, 2);
            juce::AudioBuffer<float> buf(2, 12000); // two bursts
            fillSquareBursts(buf, sr, amp);
            render(e, p, buf);
            const float pk = vantor::test::peak(buf);
            const auto what = "mix " + std::to_string(p.mix) + (p.crt ? ", CRT squash " + std::to_string(p.squash)
                                                                           + " bits " + std::to_string(p.crtBits)
                                                                           + " rate " + std::to_string(p.crtRate)
                                                                           + (p.crtMono ? " mono" : "")
                                                                     : ", CRT off")
                              + ", amplitude " + std::to_string(amp);
            // There is no volume factor here: outDb stays at its default, and the bound needs that
            // default to be no higher than 0 dB.
            EXPECT_LE(pk, kCeiling + kRounding) << what;
            // Held at the ceiling, not far below it: the bursts' dry part alone would pass it.
            if (p.mix == 0.0f)
            {
                // At 4 bits the levels are 0.125 apart, and neither 0.75 nor 0.875 lies between
                // 0.8 and the ceiling, so both bounds can be met only if the level is held once
                // more after the rounding.
                EXPECT_GT(pk, 0.8f) << what;
            }
        }
}

namespace
{
// One control at one end of its range (the CRT stage's with the stage on).
struct End
{
    std::string name;
    std::function<void(HalcyraParams&)> set;
};

// Lists the defaults, then for each end one entry that moves all controls together and one entry
// per control. Each is meant for a fresh default record, so a single-control entry leaves the rest
// alone, apart from the last four, which switch the CRT stage on too.
std::vector<End> everyControlAtEachEnd()
{
    using P = HalcyraParams;
    // The order counts for the combined entries: "crt" switches the stage off at the bottom end,
    // but "crtbits" and the rows after it come later and switch it on again, so "all at minimum"
    // runs with the CRT stage on.
    const std::vector<std::pair<const char*, std::function<void(P&, bool)>>> controls = {
        { "haze", [](P& p, bool top) { p.haze = top ? 1.0f : 0.0f; } },
        { "float", [](P& p, bool top) { p.floatAmt = top ? 1.0f : 0.0f; } },
        { "mood", [](P& p, bool top) { p.mood = top ? 3 : 0; } },
        { "static", [](P& p, bool top) { p.staticAmt = top ? 1.0f : 0.0f; } },
        { "crt", [](P& p, bool top) { p.crt = top; } },
        { "slow", [](P& p, bool top) { p.slow = top ? 1.0f : 0.0f; } },
        { "noise", [](P& p, bool top) { p.noise = top ? 3 : 0; } },
        { "chorus", [](P& p, bool top) { p.chorus = top ? 1.0f : 0.0f; } },
        { "mix", [](P& p, bool top) { p.mix = top ? 1.0f : 0.0f; } },
        { "out", [](P& p, bool top) { p.outDb = top ? 12.0f : -24.0f; } },
        { "hazedrive", [](P& p, bool top) { p.hazeDrive = top ? 1.0f : 0.0f; } },
        { "hicut", [](P& p, bool top) { p.hiCut = top ? 1.0f : 0.0f; } },
        { "smear", [](P& p, bool top) { p.smear = top ? 1.0f : 0.0f; } },
        { "size", [](P& p, bool top) { p.size = top ? 1.0f : 0.0f; } },
        { "decay", [](P& p, bool top) { p.decay = top ? 1.0f : 0.0f; } },
        { "shimmer", [](P& p, bool top) { p.shimmer = top ? 1.0f : 0.0f; } },
        { "reverse", [](P& p, bool top) { p.reverse = top ? 1.0f : 0.0f; } },
        { "predelay", [](P& p, bool top) { p.predelayMs = top ? 120.0f : 0.0f; } },
        { "statictone", [](P& p, bool top) { p.staticTone = top ? 1.0f : 0.0f; } },
        { "crtbits", [](P& p, bool top) { p.crt = true, p.crtBits = top ? 16.0f : 4.0f; } },
        { "crtrate", [](P& p, bool top) { p.crt = true, p.crtRate = top ? 48000.0f : 6000.0f; } },
        { "squash", [](P& p, bool top) { p.crt = true, p.squash = top ? 1.0f : 0.0f; } },
        { "mono", [](P& p, bool top) { p.crt = true, p.crtMono = top; } },
    };
    std::vector<End> ends { { "defaults", [](P&) {} } };
    for (bool top : { false, true })
    {
        // The table is captured by copy because it is local to this function, while the entries
        // outlive it.
        ends.push_back({ top ? "all at maximum" : "all at minimum", [controls, top](P& p) {
                            for (const auto& c : controls)
                                c.second(p, top);
                        } });
        // The setter is copied into a new capture of the same name, as C++17 does not allow a
        // structured binding to be captured directly.
        for (const auto& [name, set] : controls)
            ends.push_back({ std::string(name) + (top ? " at maximum" : " at minimum"),
                             [set = set, top](P& p) { set(p, top); } });
    }
    return ends;
}

class HalcyraAtEveryRate : public ::testing::TestWithParam<double>
{
};
} // namespace

TEST_P(HalcyraAtEveryRate, EveryControlAtEitherEndKeepsStatesAndOutputFiniteAndBounded)
{
    // Loud music with full-scale bursts in it, for at least 16384 samples and 50 ms.
    const double sr = GetParam();
    // 16384 samples cover 50 ms up to 327680 Hz; only above that does the second term win.
    const int n = std::max(16384, (int) (0.05 * sr));
    juce::AudioBuffer<float> input(2, n), bursts(2, n);
    vantor::test::fillBassRiff(input, sr, 0.9f);
    fillSquareBursts(bursts, sr, 1.0f);
    // The first half is the riff alone; from n / 2 on the bursts are added to it, so the input can
    // exceed full scale. At 48 kHz this second half holds one whole burst of 2400 samples.
    for (int ch = 0; ch < 2; ++ch)
        input.addFrom(ch, n / 2, bursts, ch, 0, n - n / 2);

    const auto ends = everyControlAtEachEnd();
    // One entry for the defaults and 24 for each end make 49. A new row in the table needs the 23
    // raised with it.
    ASSERT_EQ(ends.size(), 1 + 2 * (1 + 23u));
    for (const auto& end : ends)
    {
        HalcyraParams p;
        end.set(p);
        HalcyraEngine e(sr, 2);
        e.prepare(sr, 512, 2);
        const HalcyraEngineProbe probe { e };
        juce::AudioBuffer<float> buf(input);
        render(e, p, buf);
        ASSERT_TRUE(vantor::test::allFinite(buf)) << end.name;
        EXPECT_LE(vantor::test::peak(buf), kCeiling * volumeGain(p) + kRounding) << end.name;
        // Nothing that feeds back may grow: every state stays within a few times full scale.
        EXPECT_EQ(probe.stateOutside(16.0f), "") << end.name;
    }
}

// Test names must be unique and the cast drops any fraction, so two rates with the same whole part
// would clash.
INSTANTIATE_TEST_SUITE_P(Rates, HalcyraAtEveryRate, ::testing::ValuesIn(vantor::test::runnableSampleRates()),
                         [](const ::testing::TestParamInfo<double>& rate) { return std::to_string((int) rate.param) + "Hz"; });
