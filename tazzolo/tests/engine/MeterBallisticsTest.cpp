// The output meter's motion between the processor's block levels and the needle.
#include <gtest/gtest.h>

#include "engine/MeterBallistics.h"

#include <cmath>

TEST(TazzoloMeter, SilenceAfterALoudPassageFallsAwayTickByTick)
{
    taz::MeterBallistics m;
    for (int i = 0; i < 100; ++i)
        m.tick(0.9f, 0.6f, 0.5f, 0.3f);
    EXPECT_NEAR(m.rmsSmoothL, 0.5f, 1e-6);
    EXPECT_NEAR(m.rmsSmoothR, 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(m.peakHoldL, 0.9f);
    EXPECT_EQ(m.peakText(), "PEAK -0.9 dBFS");

    float rms = m.rmsSmoothL, hold = m.peakHoldL;
    int firstInf = -1;
    for (int tick = 1; tick <= 80; ++tick)
    {
        m.tick(0.0f, 0.0f, 0.0f, 0.0f);
        rms *= 0.75f; // a quarter of the smoothed RMS goes each tick
        hold *= 0.9f; // and a tenth of the peak hold
        ASSERT_NEAR(m.rmsSmoothL, rms, rms * 1e-5 + 1e-12);
        ASSERT_NEAR(m.peakHoldL, hold, hold * 1e-5 + 1e-12);
        if (firstInf < 0 && m.peakText() == "PEAK -inf dBFS")
            firstInf = tick;
    }
    // The hold reaches -59.9 dBFS when 0.9 * 0.9^k falls to 10^(-59.9/20).
    const int expected = (int) std::ceil(std::log(std::pow(10.0, -59.9 / 20.0) / 0.9) / std::log(0.9));
    EXPECT_EQ(firstInf, expected);
    EXPECT_FLOAT_EQ(m.needlePos, -20.0f);
}

TEST(TazzoloMeter, RisingLevelsAreFollowedFasterThanFallingOnes)
{
    taz::MeterBallistics m;
    m.tick(1.0f, 0.2f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(m.rmsSmoothL, 0.6f);
    EXPECT_FLOAT_EQ(m.rmsSmoothR, 0.0f);
    m.tick(0.0f, 0.5f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(m.rmsSmoothL, 0.6f * 0.75f);
    EXPECT_FLOAT_EQ(m.rmsSmoothR, 0.3f);
    EXPECT_FLOAT_EQ(m.peakHoldL, 0.9f);
    EXPECT_FLOAT_EQ(m.peakHoldR, 0.5f); // a new peak above the decayed hold replaces it
}

TEST(TazzoloMeter, NeedleTargetAndPeakText)
{
    const auto dBFS = [](double db) { return (float) std::pow(10.0, db / 20.0); };
    const std::pair<float, float> targets[] = {
        // mean smoothed RMS, VU target
        { 0.0f, -20.0f },        { dBFS(-61.0), -20.0f }, { dBFS(-50.0), -20.0f }, { dBFS(-30.0), -12.0f },
        { dBFS(-18.0), 0.0f },   { dBFS(-16.0), 2.0f },   { dBFS(-3.0), 3.0f },   { 1.0f, 3.0f },
    };
    for (const auto& [rms, target] : targets)
    {
        taz::MeterBallistics m;
        m.rmsSmoothL = m.rmsSmoothR = rms;
        EXPECT_NEAR(m.needleTarget(), target, 1e-4) << rms;
    }
    taz::MeterBallistics lopsided;
    lopsided.rmsSmoothL = 2.0f * dBFS(-24.0);
    EXPECT_NEAR(lopsided.needleTarget(), -6.0f, 1e-4); // the mean of the two sides

    const std::tuple<float, float, const char*> texts[] = {
        { 1.0f, 0.2f, "PEAK 0.0 dBFS" },      { 0.1f, 0.5f, "PEAK -6.0 dBFS" },   { 2.0f, 0.0f, "PEAK 6.0 dBFS" },
        { dBFS(-59.8), 0.0f, "PEAK -59.8 dBFS" }, { dBFS(-59.9), 0.0f, "PEAK -inf dBFS" },
        { dBFS(-75.0), 0.0f, "PEAK -inf dBFS" },  { 0.0f, 0.0f, "PEAK -inf dBFS" },
    };
    for (const auto& [l, r, text] : texts)
    {
        taz::MeterBallistics m;
        m.peakHoldL = l;
        m.peakHoldR = r;
        EXPECT_EQ(m.peakText(), text);
    }
}

TEST(TazzoloMeter, FullScaleSineDrivesTheNeedleToItsStopWithoutPassingIt)
{
    taz::MeterBallistics m;
    float highest = -100.0f;
    for (int tick = 0; tick < 120; ++tick)
    {
        m.tick(1.0f, 1.0f, 0.7071f, 0.7071f);
        highest = std::max(highest, m.needlePos);
        ASSERT_GE(m.needlePos, -21.0f);
    }
    EXPECT_FLOAT_EQ(m.needleTarget(), 3.0f);
    EXPECT_LE(highest, 4.5f);
    EXPECT_GT(highest, 3.0f); // the spring overshoots on the way
    EXPECT_NEAR(m.needlePos, 3.0f, 1e-3);
    EXPECT_NEAR(m.needleVel, 0.0f, 1e-3);

    // Back to silence: the needle falls to its rest and never below the lower stop.
    float lowest = 100.0f;
    for (int tick = 0; tick < 200; ++tick)
    {
        m.tick(0.0f, 0.0f, 0.0f, 0.0f);
        lowest = std::min(lowest, m.needlePos);
    }
    EXPECT_GE(lowest, -21.0f);
    EXPECT_NEAR(m.needlePos, -20.0f, 1e-3);
}

TEST(TazzoloMeter, TheSpringFollowsItsStepRule)
{
    taz::MeterBallistics m;
    m.rmsSmoothL = m.rmsSmoothR = (float) std::pow(10.0, -18.0 / 20.0); // target 0 VU
    m.tick(0.0f, 0.0f, m.rmsSmoothL, m.rmsSmoothR);
    // vel = ((0 - -20) * 0.34 + 0) * 0.66; pos = -20 + vel
    EXPECT_NEAR(m.needleVel, 20.0f * 0.34f * 0.66f, 1e-4);
    EXPECT_NEAR(m.needlePos, -20.0f + 20.0f * 0.34f * 0.66f, 1e-4);
    const float pos = m.needlePos, vel = m.needleVel;
    m.tick(0.0f, 0.0f, m.rmsSmoothL, m.rmsSmoothR);
    EXPECT_NEAR(m.needleVel, ((0.0f - pos) * 0.34f + vel) * 0.66f, 1e-4);
}
