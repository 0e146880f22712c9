/*
 * Holds the engine's fast arithmetic to a reference: the standard library for the functions and
 * rounding, juce::Random for the random steps. The functions are swept over a range and judged by
 * their worst error, while rounding and random values must match exactly.
 */
#include "engine/FastMath.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace fast = halcyra::fast;

TEST(FastMath, StaysCloseToTheLibraryOverTheRangesTheEngineUses)
{
    const double pi = 3.14159265358979323846;
    struct Case
    {
        const char* name;
        // Both functions get the swept value. In the last row it is an exponent, so the sweep
        // spreads evenly over the octaves instead of crowding at the top.
        double from, to;
        std::function<double(double)> approx, exact;
        // A bound of 0 means that error is not checked for the row.
        double maxAbs, maxRel;
    } cases[] = {
        { "sinCycle", -3.0, 3.0, [](double x) { return fast::sinCycle((float) x); },
          [&](double x) { return std::sin(2 * pi * (float) x); }, 5e-6, 0 },
        { "sinPhase", 0.0, 0.9999999, [](double x) { return fast::sinPhase((float) x); },
          [&](double x) { return std::sin(2 * pi * (float) x); }, 5e-6, 0 },
        { "sinHalfCycle", 0.0, 1.0, [](double x) { return fast::sinHalfCycle((float) x); },
          [&](double x) { return std::sin(pi * (float) x); }, 1e-6, 0 },
        { "tanh", -20.0, 20.0, [](double x) { return fast::tanh((float) x); },
          [](double x) { return std::tanh((float) x); }, 1.5e-4, 0 },
        { "exp2", -126.0, 127.0, [](double x) { return fast::exp2((float) x); },
          [](double x) { return std::exp2((float) x); }, 0, 3e-7 },
        { "log2 near 1", 0.5, 2.0, [](double x) { return fast::log2((float) x); },
          [](double x) { return std::log2((float) x); }, 2e-7, 0 },
        { "log2 2^-100..2^-1", -100.0, -1.0, [](double x) { return fast::log2((float) std::exp2(x)); },
          [](double x) { return std::log2((float) std::exp2(x)); }, 0, 2e-7 },
    };
    for (const auto& c : cases)
    {
        double worstAbs = 0, worstRel = 0;
        const int n = 200000;
        for (int i = 0; i <= n; ++i)
        {
            // Both ends are included. The exact functions cast x to float as well, so rounding the
            // input does not count as an error of the approximation.
            const double x = c.from + (c.to - c.from) * i / n;
            const double a = c.approx(x), e = c.exact(x);
            worstAbs = std::max(worstAbs, std::abs(a - e));
            // The floor avoids dividing by zero, but the ratio still explodes where the exact
            // value crosses zero. Rows with such crossings, like the sines, therefore set only the
            // absolute bound.
            worstRel = std::max(worstRel, std::abs(a - e) / std::max(1e-30, std::abs(e)));
        }
        if (c.maxAbs > 0)
        {
            EXPECT_LT(worstAbs, c.maxAbs) << c.name;
        }
        if (c.maxRel > 0)
        {
            EXPECT_LT(worstRel, c.maxRel) << c.name;
        }
    }
    // The saturator must never overshoot or fold back.
    float prev = -2.0f;
    // Steps of 0.001 from -20 to 20. The starting value of -2 lies below the permitted range, so
    // the first comparison cannot fail on it.
    for (int i = -20000; i <= 20000; ++i)
    {
        const float v = fast::tanh((float) i * 0.001f);
        // Equal neighbours are allowed, since the curve goes flat at its ends.
        ASSERT_GE(v, prev) << i;
        ASSERT_LE(std::abs(v), 1.0f);
        prev = v;
    }
}

TEST(FastMath, PowerMatchesTheLibraryWhereTheGlueUsesIt)
{
    // The glue stage raises 0.15 / env (env from 0.15 up to far above full scale) to
    // 0.6 x glue.
    double worst = 0.0;
    // x runs from 1 down to 0.0001 and y from 0 to 0.6. The smallest result is about 0.004, so
    // dividing by the exact value is sound.
    for (int i = 0; i <= 4000; ++i)
        for (int k = 0; k <= 60; ++k)
        {
            const float env = 0.15f * std::pow(10.0f, (float) i / 1000.0f); // up to 1500
            const float x = 0.15f / env, y = 0.01f * (float) k;
            const double exact = std::pow((double) x, (double) y);
            worst = std::max(worst, std::abs(fast::pow(x, y) - exact) / exact);
        }
    EXPECT_LT(worst, 1e-6);
}

TEST(FastMath, RoundsHalfAwayFromZeroLikeTheLibrary)
{
    // Halves, their float neighbours (where a sum with 0.5 would round up), and a sweep.
    const float tricky[] = { 0.5f, 1.5f, 2.5f, 0.49999997f, 0.50000006f, 1.4999999f, 8388607.5f, 16777215.0f,
                             0.0f, 3.0f, 1.0e-30f, 32767.5f, 2047.4999f };
    // Both signs, as halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
    for (float v : tricky)
        for (float s : { 1.0f, -1.0f })
            EXPECT_EQ(fast::roundHalfAway(s * v), std::round(s * v)) << s * v;
    for (int i = -400000; i <= 400000; ++i)
    {
        const float v = (float) i * 0.0123f;
        ASSERT_EQ(fast::roundHalfAway(v), std::round(v)) << v;
    }
}

TEST(FastMath, RandomStepsGiveTheFrameworkGeneratorsValues)
{
    for (juce::int64 seed : { (juce::int64) 0x48616c63, (juce::int64) 1, (juce::int64) 0xffffffffffff, (juce::int64) 123456789012345 })
    {
        juce::Random reference(seed);
        auto s = (std::uint64_t) seed;
        for (int i = 0; i < 20000; ++i)
        {
            // Jumps of one to four steps land where that many calls do.
            const int k = 1 + i % 4;
            // A fresh generator starts from the current state for each jump, so trying k steps
            // does not move the reference along.
            juce::Random probe((juce::int64) s);
            for (int j = 0; j < k; ++j)
                probe.nextInt();
            ASSERT_EQ(fast::random::ahead(s, k), (std::uint64_t) probe.getSeed()) << seed << " " << i;

            // And the values read at each step are the framework's.
            s = fast::random::ahead(s, 1);
            // s moves one step per round, and each of these calls also takes one step of the
            // reference. Mixing the three kinds shows that they stay in line with one another.
            switch (i % 3)
            {
                case 0: ASSERT_EQ(fast::random::intOf(s), reference.nextInt()); break;
                case 1: ASSERT_EQ(fast::random::floatOf(s), reference.nextFloat()); break;
                default: ASSERT_EQ(fast::random::boolOf(s), reference.nextBool()); break;
            }
        }
    }
}
