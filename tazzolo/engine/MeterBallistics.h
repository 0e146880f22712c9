#pragma once
#include <juce_core/juce_core.h>

namespace taz
{
// The output meter's motion, stepped once per editor tick (12 Hz) from the block levels the
// processor publishes: smoothed RMS and a decaying peak hold per side, and a VU needle
// (0 VU = -18 dBFS) that follows the mean RMS like a damped spring.
class MeterBallistics
{
public:
    void tick(float peakL, float peakR, float rmsL, float rmsR) noexcept;

    // Where the needle is heading for the current smoothed RMS, in VU dB.
    float needleTarget() const noexcept;

    // "PEAK -6.0 dBFS", or "PEAK -inf dBFS" once the hold has fallen to -59.9 dBFS.
    juce::String peakText() const;

    float rmsSmoothL = 0.0f, rmsSmoothR = 0.0f;
    float peakHoldL = 0.0f, peakHoldR = 0.0f;
    float needlePos = -20.0f;
    float needleVel = 0.0f;
};
} // namespace taz
