#include "engine/FastMath.h"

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
        double from, to;
        std::function<double(double)> approx, exact;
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
    };
    for (const auto& c : cases)
    {
        double worstAbs = 0, worstRel = 0;
        const int n = 200000;
        for (int i = 0; i <= n; ++i)
        {
            const double x = c.from + (c.to - c.from) * i / n;
            const double a = c.approx(x), e = c.exact(x);
            worstAbs = std::max(worstAbs, std::abs(a - e));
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
    for (int i = -20000; i <= 20000; ++i)
    {
        const float v = fast::tanh((float) i * 0.001f);
        ASSERT_GE(v, prev) << i;
        ASSERT_LE(std::abs(v), 1.0f);
        prev = v;
    }
}
