/*
 * Steps the meter's motion and reads out its needle target and peak text. Each tick smooths the
 * RMS first, because the needle's target is computed from it, then decays the peaks and moves the
 * needle. State carries over between ticks, so speeds follow the tick rate.
 */
#include "engine/MeterBallistics.h"

#include <cmath>

namespace taz
{
namespace
{
// Rising levels are followed faster than falling ones, as on an analogue meter.
constexpr float kRmsRise = 0.6f;
constexpr float kRmsFall = 0.25f;
// Loses about 0.92 dB per tick: a hold of 1.0 followed by silence reads -inf after 66 ticks.
constexpr float kPeakKeep = 0.9f;

constexpr float kVuOffsetDb = 18.0f; // 0 VU = -18 dBFS
constexpr float kFloorDb = -60.0f;
constexpr float kTargetMin = -20.0f, kTargetMax = 3.0f;
// Wider than the target range, so the needle can swing past its target at either end.
constexpr float kNeedleMin = -21.0f, kNeedleMax = 4.5f;
constexpr float kSpring = 0.34f, kDamping = 0.66f;

constexpr double kPeakTextFloorDb = -59.9;

void smooth(float& s, float rms) noexcept
{
    s += (rms - s) * (rms > s ? kRmsRise : kRmsFall);
}
} // namespace

void MeterBallistics::tick(float peakL, float peakR, float rmsL, float rmsR) noexcept
{
    // A level that is not finite reads as silence: once taken in, it would stay for good.
    const auto level = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    smooth(rmsSmoothL, level(rmsL));
    smooth(rmsSmoothR, level(rmsR));
    peakHoldL = std::max(level(peakL), peakHoldL * kPeakKeep);
    peakHoldR = std::max(level(peakR), peakHoldR * kPeakKeep);

    const float t = needleTarget();
    // From rest at -20 with target 0, the velocity becomes 20 * 0.34 * 0.66 = 4.488 and the needle
    // moves to -15.512.
    needleVel = ((t - needlePos) * kSpring + needleVel) * kDamping;
    needlePos = juce::jlimit(kNeedleMin, kNeedleMax, needlePos + needleVel);
}

float MeterBallistics::needleTarget() const noexcept
{
    const float c = (rmsSmoothL + rmsSmoothR) * 0.5f;
    if (c > 0.0f)
    {
        const float db = 20.0f * std::log10(c);
        if (db > kFloorDb)
            return juce::jlimit(kTargetMin, kTargetMax, db + kVuOffsetDb);
    }
    return kTargetMin;
}

juce::String MeterBallistics::peakText() const
{
    const float hold = std::max(peakHoldL, peakHoldR);
    juce::String value("-inf");
    if (hold > 0.0f)
    {
        const double db = 20.0 * std::log10((double) hold);
        if (db > kPeakTextFloorDb)
            value = juce::String(db, 1);
    }
    return "PEAK " + value + " dBFS";
}
} // namespace taz
