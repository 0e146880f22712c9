/*
 * Checks the engine's inlined and vectorised signal routines against slower references: JUCE
 * filters and smoothed values, the standard maths library, recursions and sums in double
 * precision, or gains and delays known in advance. A typical test feeds one signal to the fast
 * routine and to its reference, then compares them sample by sample or keeps the worst error seen.
 * Where two computations should be identical the tests demand equality; elsewhere the tolerance
 * follows the reference's own error, the signal's size or a count of ulps. Noise comes from
 * generators with fixed seeds, so a failure repeats with the same input.
 */
#include "engine/BasseStages.h"
#include "engine/BlockFilters.h"
#include "engine/DotKernels.h"

#include "vantor_test/Measure.h"
#include "vantor_test/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using Coefs = juce::dsp::IIR::Coefficients<float>;
using ArrayCoefs = juce::dsp::IIR::ArrayCoefficients<float>;

// Distance in units in the last place between two floats of the same sign.
long ulpDistance(float a, float b)
{
    // The bit patterns are copied into integers with memcpy because reading a float through an
    // integer pointer is undefined behaviour.
    std::int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    // Positive floats already sort like their bit patterns, but negative ones sort backwards.
    // Subtracting from the minimum turns them round: -0.0 has the pattern min and becomes 0, and
    // the smallest negative denormal, min + 1, becomes -1. Neighbouring floats then differ by 1,
    // even across zero.
    if (ia < 0)
        ia = std::numeric_limits<std::int32_t>::min() - ia;
    if (ib < 0)
        ib = std::numeric_limits<std::int32_t>::min() - ib;
    return std::labs((long) ia - (long) ib);
}
} // namespace

TEST(BasseStages, InlinedSectionMatchesTheFrameworkFilterBitForBit)
{
    const double fs = 44100.0;
    const std::array<float, 6> designs[] = {
        ArrayCoefs::makeLowPass(fs, 4600.0f),          ArrayCoefs::makeBandPass(fs, 780.0f, 0.9f),
        ArrayCoefs::makeHighPass(fs, 220.0f),          ArrayCoefs::makePeakFilter(fs, 95.0f, 0.8f, 2.2f),
        ArrayCoefs::makeLowPass(fs, 19000.0f, 0.9f),  ArrayCoefs::makePeakFilter(fs, 900.0f, 0.7f, 0.5f),
    };
    // The generator is seeded inside this loop, so each design hears the same noise and can be
    // studied alone. Both filters get their own coefficient object, built from the same six
    // numbers, and JUCE divides these by a0 when it stores them.
    for (const auto& d : designs)
    {
        juce::dsp::IIR::Filter<float> reference(new Coefs(d));
        basse::Biquad section;
        section.coefficients = new Coefs(d);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int i = 0; i < 4000; ++i)
        {
            // The second 2000 samples are silence, so the comparison also covers the filters
            // ringing out on their state alone, where values become very small.
            const float x = i < 2000 ? u(rng) : 0.0f;
            ASSERT_EQ(section.processSample(x), reference.processSample(x)) << "sample " << i;
        }
        // Snapping flushes tiny state values to zero. One more silent sample then shows whether
        // both filters flushed the same state, since with zero input the output depends on the
        // state only.
        reference.snapToZero();
        section.snapToZero();
        EXPECT_EQ(section.processSample(0.0f), reference.processSample(0.0f));
    }
}

TEST(BasseStages, EightSampleStepsFollowTheFrameworkFilters)
{
    // Every design the chain runs in steps, over a long noisy run with silent stretches,
    // in blocks that leave partial steps. The error is measured against the framework
    // filter in double precision, next to the float framework filter's own.
    const double fs = 48000.0;
    const std::array<float, 6> designs[] = {
        ArrayCoefs::makeLowPass(fs, 4600.0f),         ArrayCoefs::makeLowPass(fs, 2800.0f),
        ArrayCoefs::makeBandPass(fs, 780.0f, 0.9f),   ArrayCoefs::makeHighPass(fs, 220.0f),
        ArrayCoefs::makeLowPass(fs, 75.0f),           ArrayCoefs::makeLowPass(fs, 130.0f),
        ArrayCoefs::makePeakFilter(fs, 95.0f, 0.8f, 2.2f), ArrayCoefs::makePeakFilter(fs, 900.0f, 0.7f, 0.5f),
        ArrayCoefs::makeLowPass(fs, 19000.0f, 0.9f), ArrayCoefs::makeLowPass(fs, 1500.0f, 0.9f),
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // In 200000 samples the silent stretches are 40000 to 59999, 100000 to 119999 and 160000 to
    // 179999. Elsewhere the noise level swells slowly between 0 and 1, so the filters see loud,
    // quiet and dying signals in one run.
    std::vector<float> x(200000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (i / 20000) % 3 == 2 ? 0.0f : u(rng) * (0.5f + 0.5f * std::sin(0.0001f * (float) i));
    for (const auto& design : designs)
    {
        Coefs::Ptr coefs = new Coefs(design);
        // The pointer refers to storage inside coefs, which stays alive to the end of this
        // iteration, so the double-precision loop below can go on reading d.
        const float* d = coefs->getRawCoefficients(); // b0 b1 b2 a1 a2, normalised
        basse::BlockBiquad block;
        block.design(d);
        juce::dsp::IIR::Filter<float> single(coefs);
        double s1 = 0.0, s2 = 0.0;
        double errBlock = 0.0, errSingle = 0.0, level = 0.0;
        // With both vector forms (the AVX one and the SSE pair), which must agree exactly
        // here: the same operations in the same order, without fused multiply-adds.
        float b1 = 0.0f, b2 = 0.0f, p1 = 0.0f, p2 = 0.0f;
        std::vector<float> out(x.size()), outPair(x.size());
        // 61 is seven steps of eight plus five samples, so each full block ends in a partial step;
        // the last block holds 42, five steps and two samples. The state variables sit outside
        // this loop, so a block continues where the one before stopped.
        for (size_t at = 0; at < x.size(); at += 61)
        {
            const int len = (int) std::min<size_t>(61, x.size() - at);
            const float* in = x.data() + at;
            float* o = out.data() + at;
            float* op = outPair.data() + at;
            block.run<1, basse::block::V8>(&b1, &b2, &in, &o, len);
            block.run<1, basse::block::Pair>(&p1, &p2, &in, &op, len);
        }
        // Equality is asserted before the error is measured, so the bound below, computed from out
        // alone, holds for the pair form as well.
        ASSERT_EQ(out, outPair);
        for (size_t i = 0; i < x.size(); ++i)
        {
            // The same section in double precision.
            const double xi = x[i];
            // The order matters: y needs the old s1, s1 needs the new y and the old s2, and s2 is
            // replaced last. Updating s2 first would feed the wrong sample's state into s1.
            const double y = d[0] * xi + s1;
            s1 = d[1] * xi - d[3] * y + s2;
            s2 = d[2] * xi - d[4] * y;
            errBlock = std::max(errBlock, std::abs(out[i] - y));
            errSingle = std::max(errSingle, std::abs(single.processSample(x[i]) - y));
            level = std::max(level, std::abs(y));
        }
        // The block form may be up to four times as far from the double result as the plain float
        // filter. The term scaled by the output's peak keeps the bound above zero for a design
        // where the float filter happens to be nearly exact.
        EXPECT_LT(errBlock, 4.0 * errSingle + 1.0e-6 * level);
    }

    // The one-pole followers, from the fastest to the slowest the chain uses.
    for (float c : { 0.2f, 0.12f, 0.03f, 0.0037f, 0.0012f })
    {
        basse::BlockOnePole block;
        block.design(c);
        std::vector<float> out(x.size()), outPair(x.size());
        float state = 0.0f, statePair = 0.0f, single = 0.0f;
        double exact = 0.0, errBlock = 0.0, errSingle = 0.0;
        for (size_t at = 0; at < x.size(); at += 61)
        {
            const int len = (int) std::min<size_t>(61, x.size() - at);
            block.run<basse::block::V8>(state, x.data() + at, out.data() + at, len);
            block.run<basse::block::Pair>(statePair, x.data() + at, outPair.data() + at, len);
        }
        ASSERT_EQ(out, outPair) << c;
        for (size_t i = 0; i < x.size(); ++i)
        {
            // c is the same float in both recursions, so only the rounding of the state and of the
            // products separates exact from single, not a different coefficient.
            exact += (x[i] - exact) * c;
            single += (x[i] - single) * c;
            errBlock = std::max(errBlock, std::abs(out[i] - exact));
            errSingle = std::max(errSingle, std::abs(single - exact));
        }
        EXPECT_LT(errBlock, 4.0 * errSingle + 1.0e-7) << c;
    }
}

TEST(BasseStages, RampsHandOutExactlyTheFrameworksValues)
{
    // Runs of values against one framework smoothed value per ramp, bit for bit, through
    // restarts mid-ramp, repeated targets (which restart nothing), ramps that end inside
    // a run, and a reset.
    using Plain = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    basse::Ramp a, b, c;
    Plain pa, pb, pc;
    basse::Ramp* ramps[] = { &a, &b, &c };
    Plain* plain[] = { &pa, &pb, &pc };
    for (int i = 0; i < 3; ++i)
    {
        // 0.03 s at 48 kHz makes each ramp 1440 samples long, which is what the run lengths below
        // are chosen against.
        ramps[i]->reset(48000.0, 0.03);
        plain[i]->reset(48000.0, 0.03);
    }
    // Ramp a restarts at the third and fourth steps, after 128 and then 37 samples. The fourth and
    // fifth runs use up 65 of its 1440 samples, so it ends 1375 samples into the run of 1500. The
    // other two ramps also end inside that run.
    struct Step
    {
        float targets[3];
        int len;
    } steps[] = {
        { { 1.0f, -0.3f, 20000.0f }, 64 }, { { 1.0f, -0.3f, 20000.0f }, 64 }, // the same targets again
        { { 0.25f, -0.3f, 30.0f }, 37 },   { { 0.7f, 0.9f, 30.0f }, 1 },      { { 0.7f, 0.9f, 8000.0f }, 64 },
        { { 0.7f, 0.9f, 8000.0f }, 1500 }, { { 0.0f, 0.9f, 1.0f }, 3 },       { { 1.0e-7f, 0.1f, 1.0f }, 2000 },
    };
    std::vector<float> out[3];
    for (const auto& st : steps)
    {
        for (int i = 0; i < 3; ++i)
        {
            ramps[i]->setTargetValue(st.targets[i]);
            plain[i]->setTargetValue(st.targets[i]);
            out[i].assign((size_t) st.len, 0.0f);
        }
        basse::Ramp::take<3>({ &a, &b, &c }, { out[0].data(), out[1].data(), out[2].data() }, st.len);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < st.len; ++j)
                ASSERT_EQ(out[i][(size_t) j], plain[i]->getNextValue()) << "ramp " << i << " sample " << j;
        // Matching values are not enough: a ramp that ended one sample early or late could still
        // print the same numbers, so the smoothing flags must agree after each run too.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(ramps[i]->isSmoothing(), plain[i]->isSmoothing());
    }
    // Setting current and target together ends any ramp, so the output is flat and the tenth value
    // can be compared with the framework's first. The buffer still has 2000 places from the last
    // step, enough for these ten.
    a.setCurrentAndTargetValue(0.5f);
    pa.setCurrentAndTargetValue(0.5f);
    basse::Ramp::take<1>({ &a }, { out[0].data() }, 10);
    EXPECT_EQ(out[0][9], pa.getNextValue());
}

TEST(BasseStages, TanhAndExpStayWithinAFewUlps)
{
    long worstTanh = 0, worstExp = 0;
    // x is scaled by 7 for the exponential, so its argument reaches about 84, short of the 88.7 or
    // so where a float exponential overflows to infinity.
    for (float x = -12.0f; x <= 12.0f; x += 0.000731f)
    {
        worstTanh = std::max(worstTanh, ulpDistance(basse::tanh(x), std::tanh(x)));
        if (x >= 0.0f)
            worstExp = std::max(worstExp, ulpDistance(basse::expNonNegative(x * 7.0f), std::exp(x * 7.0f)));
    }
    // These points lie off the sweep's grid: nearly zero, closely around 0.625, and far out where
    // the float result is 1. Comparing x with -x demands exact odd symmetry, which a few ulps of
    // tolerance alone would not ensure.
    for (float x : { 1.0e-30f, 1.0e-6f, 0.6249f, 0.625f, 0.6251f, 20.0f, 1.0e6f })
    {
        worstTanh = std::max(worstTanh, ulpDistance(basse::tanh(x), std::tanh(x)));
        EXPECT_EQ(basse::tanh(-x), -basse::tanh(x)) << x;
    }
    EXPECT_LE(worstTanh, 3);
    EXPECT_LE(worstExp, 3);
    EXPECT_EQ(basse::tanh(0.0f), 0.0f);
    EXPECT_EQ(basse::tanh(50.0f), 1.0f);
    // NaN has to come through; a clamp written with comparisons could turn it into an ordinary
    // number and hide it.
    EXPECT_TRUE(std::isnan(basse::tanh(std::numeric_limits<float>::quiet_NaN())));
}

TEST(BasseStages, VectorisableFunctionsStayWithinAFewUlpsOfTheLibrary)
{
    // Each function over the range the chain feeds it; ulps against the library's own.
    struct Case
    {
        const char* name;
        // The limits keep results in the normal float range: exp gives about 1.6e-38 at -87 and
        // 1.7e38 at 88. The tangent stops at 81 degrees, where it is about 6.3, well before the
        // pole at 90.
        float lo, hi;
        float (*fast)(float);
        // The library functions are overloaded, so each is wrapped in a lambda without captures,
        // which converts to a plain function pointer and picks the float version.
        float (*exact)(float);
        long maxUlps;
    } cases[] = {
        { "exp", -87.0f, 88.0f, basse::exp, [](float x) { return std::exp(x); }, 3 },
        { "exp2", -30.0f, 30.0f, basse::exp2, [](float x) { return std::exp2(x); }, 3 },
        { "log", 1.0e-6f, 100.0f, basse::log, [](float x) { return std::log(x); }, 3 },
        { "tan", 0.0f, 0.45f * 3.14159265f, basse::tanFirstQuadrant, [](float x) { return std::tan(x); }, 4 },
    };
    for (const auto& c : cases)
    {
        long worst = 0;
        float worstAt = c.lo;
        for (int i = 0; i <= 200000; ++i)
        {
            // x is worked out from i each time instead of being summed up, so rounding does not
            // build up over the 200001 points.
            const float x = c.lo + (c.hi - c.lo) * (float) i / 200000.0f;
            const long d = ulpDistance(c.fast(x), c.exact(x));
            if (d > worst)
                worst = d, worstAt = x;
        }
        EXPECT_LE(worst, c.maxUlps) << c.name << " at " << worstAt;
    }
    // log near 1, where the answer is small (checked as an absolute error).
    for (float x = 0.999f; x < 1.001f; x += 1.0e-6f)
        ASSERT_NEAR(basse::log(x), std::log((double) x), 1.2e-7 * std::abs(std::log((double) x)) + 1.0e-12) << x;

    // sin(2 pi p) for the phases the LFOs produce, both channels' (p + 0.5 included).
    double worstSin = 0.0;
    for (int i = 0; i <= 300000; ++i)
    {
        const float p = 1.5f * (float) i / 300000.0f;
        // The error is absolute because the sine crosses zero, where a harmless offset would count
        // as a great many ulps. The reference uses the same rounded p, so the rounding of the
        // phase itself is not charged to the function.
        worstSin = std::max(worstSin, std::abs(basse::sinTwoPi(p) - std::sin(6.283185307179586 * (double) p)));
    }
    EXPECT_LT(worstSin, 2.0e-7);
}

TEST(BasseStages, SoftClipPassesBelowPointNineAndNeverReachesOne)
{
    struct Case
    {
        // Equal lo and hi demand the exact value, so 0.5 and 0.9 must pass unchanged. Both bounds
        // are inclusive, which lets a huge input round to 1.0 in float.
        float in, lo, hi;
    } cases[] = {
        { 0.5f, 0.5f, 0.5f }, { -0.8999f, -0.8999f, -0.8999f }, { 0.9f, 0.9f, 0.9f },
        { 1.0f, 0.928f, 0.930f }, { -4.0f, -1.0f, -0.9999f }, { 1.0e9f, 0.9999f, 1.0f },
    };
    for (const auto& c : cases)
    {
        const float out = basse::softClip(c.in);
        EXPECT_GE(out, c.lo) << c.in;
        EXPECT_LE(out, c.hi) << c.in;
    }
}

TEST(BasseStages, FullResonanceBandPassRingsButDecays)
{
    const float fs = 48000.0f;
    const auto c = basse::svfDesign(700.0f, fs, 1.0f);
    EXPECT_NEAR(c.damping, 0.06f, 1.0e-6f);
    float ic1 = 0.0f, ic2 = 0.0f;
    float peak = 0.0f, lateEnergy = 0.0f, tail = 0.0f;
    for (int i = 0; i < 96000; ++i)
    {
        // A single unit impulse excites the band-pass, mode 1, and ic1 and ic2 carry the ringing.
        // With damping 0.06 at 700 Hz the envelope falls by a factor e in roughly 7.6 ms, so it is
        // audible at 10 ms and gone long before sample 90000.
        const float y = basse::svfStep(ic1, ic2, i == 0 ? 1.0f : 0.0f, c, 1);
        ASSERT_TRUE(std::isfinite(y));
        peak = std::max(peak, std::abs(y));
        if (i > 480 && i < 960)
            lateEnergy += y * y; // still ringing 10 ms later
        if (i > 90000)
            tail = std::max(tail, std::abs(y));
    }
    EXPECT_GT(lateEnergy, 1.0e-4f);
    EXPECT_LT(peak, 1.0f);
    EXPECT_LT(tail, 1.0e-6f);
}

TEST(BasseStages, FilterModesSplitTheSpectrum)
{
    // Steady-state gain of each mode at a frequency well below, at and well above 1 kHz.
    const float fs = 48000.0f;
    const auto c = basse::svfDesign(1000.0f, fs, 0.0f);
    // Each call starts from zero state and measures only the second 4800 samples, after the
    // start-up transient. That window is 0.1 s, a whole number of cycles for each frequency used
    // here.
    const auto gainAt = [&](int mode, double hz) {
        float ic1 = 0.0f, ic2 = 0.0f;
        std::vector<float> y(9600);
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = basse::svfStep(ic1, ic2, (float) std::sin(vantor::test::kTwoPi * hz * (double) i / fs), c, mode);
        return vantor::test::toneAmplitude(y.data() + 4800, 4800, fs, hz);
    };
    EXPECT_NEAR(gainAt(0, 100.0), 1.0, 0.02);
    EXPECT_LT(gainAt(0, 10000.0), 0.02);
    EXPECT_NEAR(gainAt(1, 1000.0) * 1.41, 1.0, 0.03); // band-pass peak is 1 / damping
    EXPECT_LT(gainAt(1, 100.0), 0.1);
    EXPECT_NEAR(gainAt(2, 10000.0), 1.0, 0.02);
    EXPECT_LT(gainAt(2, 100.0), 0.02);
}

TEST(BasseStages, ChorusAtFullMixIsHalfDryPlusTheDelayedSignal)
{
    const float fs = 48000.0f;
    // At 48 kHz the line holds 1440 + 8 = 1448 samples, while the longest delay is 552.
    const int len = (int) std::floor(0.03 * fs) + 8;
    // Longest delay (depth 1, LFO at +1) still fits the line: 11.5 ms.
    EXPECT_NEAR(basse::chorusDelay(1.0f, 1.0f, fs), 0.0115f * fs, 1.0e-3f);
    EXPECT_NEAR(basse::chorusDelay(-1.0f, 0.0f, fs), 0.0005f * fs, 1.0e-4f);
    EXPECT_LT(basse::chorusDelay(1.0f, 1.0f, fs), (float) len);

    struct Case
    {
        float delay, mix;
    } cases[] = { { 100.25f, 1.0f }, { 552.0f, 1.0f }, { 30.5f, 0.5f } };
    for (const auto& c : cases)
    {
        std::vector<float> line((size_t) len, 0.0f);
        int pos = 0;
        std::vector<float> out(2000);
        // The run of 2000 samples is longer than the line, so an impulse left in its slot after
        // the line wrapped would show up again and fail the exact-zero check below.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = basse::chorusStep(line.data(), len, pos, i == 0 ? 1.0f : 0.0f, c.delay, c.mix);
        EXPECT_FLOAT_EQ(out[0], 1.0f - 0.5f * c.mix);
        // The impulse comes back `delay` samples later, split over the two neighbours.
        const int i = (int) std::floor(c.delay);
        // A delay of 100.25 gives i = 100 and f = 0.25, so 0.75 arrives at sample 100 and 0.25 at
        // 101. With delay 30.5 and mix 0.5 both neighbours get 0.25, and the dry impulse is 0.75.
        const float f = c.delay - (float) i;
        EXPECT_NEAR(out[(size_t) i], (1.0f - f) * c.mix, 1.0e-6f) << c.delay;
        EXPECT_NEAR(out[(size_t) i + 1], f * c.mix, 1.0e-6f) << c.delay;
        float elsewhere = 0.0f;
        for (size_t j = 1; j < out.size(); ++j)
            if ((int) j != i && (int) j != i + 1)
                elsewhere = std::max(elsewhere, std::abs(out[j]));
        EXPECT_EQ(elsewhere, 0.0f);
    }
}

TEST(BasseStages, PhaserMixZeroIsTheInputAndFullMixIsAnAllPass)
{
    for (float depth : { 0.0f, 0.5f, 1.0f })
    {
        std::array<float, 4> state {};
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int i = 0; i < 500; ++i)
        {
            const float v = u(rng);
            // The coefficient moves on every sample and the state keeps running, yet with mix 0
            // the result must equal the input exactly, not just closely.
            ASSERT_EQ(basse::phaserStep(state, v, basse::phaserCoef(std::sin(0.01f * (float) i), depth), 0.0f), v);
        }
    }
    // Four all-passes keep the magnitude: a steady sine comes out (mix 1) at 1 + 0.5 of
    // the input only where the phases align, never above 1.5 and with its energy kept.
    std::array<float, 4> state {};
    const float coef = basse::phaserCoef(0.0f, 1.0f);
    std::vector<float> wet(9600);
    for (size_t i = 0; i < wet.size(); ++i)
    {
        const auto v = (float) std::sin(vantor::test::kTwoPi * 440.0 * (double) i / 48000.0);
        // At full mix the output is half the input plus the chain, so taking away 0.5 * v leaves
        // the chain, whose steady amplitude must be 1.
        wet[i] = basse::phaserStep(state, v, coef, 1.0f) - 0.5f * v; // the all-pass chain alone
    }
    EXPECT_NEAR(vantor::test::toneAmplitude(wet.data() + 4800, 4800, 48000.0, 440.0), 1.0, 0.01);
}

TEST(BasseStages, EveryConvolutionKernelGivesTheDirectSum)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int n : { 16, 624, 1024 })
        for (int count : { 1, 31, 64 })
        {
            // The sums read x only up to index n + count - 2; the extra kFirRun samples leave room
            // behind the last one.
            std::vector<float> t((size_t) n), x((size_t) (n + count + basse::kFirRun));
            for (auto& v : t)
                v = u(rng);
            for (auto& v : x)
                v = u(rng);
            // x stays within 1 in size, so the sum of the absolute taps bounds any result. Scaling
            // the tolerance by it keeps the test fair when large terms cancel to a small sum.
            double scale = 0.0;
            for (float v : t)
                scale += std::abs((double) v);
            for (int k = 0; k < basse::numDotKernelSets(); ++k)
            {
                const auto& set = basse::dotKernelSet(k);
                // One extra element holds 7, a value that must survive, to catch a kernel that
                // writes more than count results.
                std::vector<float> out((size_t) count + 1, 7.0f);
                set.fir(t.data(), n, x.data(), out.data(), count);
                for (int j = 0; j < count; ++j)
                {
                    double ref = 0.0;
                    // The taps are not reversed: output j is the sum of t[i] * x[j + i]. A caller
                    // wanting a convolution has to supply one of the two in reverse. For j = 0
                    // this is the plain dot product, so the same sum checks dot.
                    for (int i = 0; i < n; ++i)
                        ref += (double) t[(size_t) i] * x[(size_t) (j + i)];
                    ASSERT_NEAR(out[(size_t) j], ref, scale * 1.0e-6) << set.name << " n=" << n << " j=" << j;
                    if (j == 0)
                    {
                        EXPECT_NEAR(set.dot(t.data(), x.data(), n), ref, scale * 1.0e-6) << set.name;
                    }
                }
                EXPECT_EQ(out[(size_t) count], 7.0f) << set.name << ": wrote past the run";
            }
        }
    EXPECT_STREQ(basse::dotKernels().name, basse::dotKernelSet(0).name);
}
