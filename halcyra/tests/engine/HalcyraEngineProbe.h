#pragma once
// Test access to HalcyraEngine's per-sample stages and derived control values.
#include "engine/HalcyraEngine.h"

#include <vector>

struct HalcyraEngineProbe
{
    HalcyraEngine& e;

    float haze(int channel, float x)
    {
        // The haze ramps normally advance once per frame inside process().
        e.driveNow = e.driveRamp.getTargetValue();
        e.smearNow = e.smearRamp.getTargetValue();
        return e.haze(channel, x);
    }
    float hazeCoef() const { return e.hazeCoef; }
    float pitch(float x) { return e.pitchDownSample(x); }
    bool pitchActive() const { return e.pitchActive; }
    int pitchWindow() const { return e.pitchWindow; }
    float reverse(float x) { return e.processReverse(x); }
    int reverseLength() const { return e.reverseLen; }
    void reverb(float& l, float& r) { e.processReverb(l, r); }

    float t60() const { return e.t60; }
    float lineGain(int j) const { return e.lines[(size_t) j].gain; }
    int lineLength(int j) const { return (int) e.lines[(size_t) j].buf.size(); }
    int diffuserLength(int chain, int k) const { return (int) e.diffusers[(size_t) chain][(size_t) k].buf.size(); }
    int preDelayLength() const { return (int) e.preBuf[0].size(); }
    float preDelayTarget() const { return e.predelayRamp.getTargetValue(); }
    int shimmerLength() const { return (int) e.shimBuf.size(); }
    int shimmerWriteIndex() const { return e.shimIndex; }
    bool shimmerBufferSilent() const
    {
        for (float v : e.shimBuf)
            if (v != 0.0f)
                return false;
        return true;
    }
};
