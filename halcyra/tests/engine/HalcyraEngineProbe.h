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
    // Direct stage calls: anchor the oscillators first, as process() does every few samples.
    float pitch(float x)
    {
        e.anchorOscillators();
        return e.pitchDownSample(x);
    }
    bool pitchActive() const { return e.pitchActive; }
    int pitchWindow() const { return e.pitchWindow; }
    float reverse(float x)
    {
        e.anchorOscillators();
        return e.processReverse(x);
    }
    int reverseLength() const { return e.reverseLen; }
    // One value of the static bed, from the engine's seeded generator.
    float staticSample()
    {
        if (! staticSeeded)
        {
            e.noiseSeed = (juce::uint64) e.rng.getSeed();
            staticSeeded = true;
        }
        e.anchorOscillators();
        return e.genStatic();
    }
    bool staticSeeded = false;
    void reverb(float& l, float& r)
    {
        e.anchorOscillators();
        e.processReverb(l, r);
    }

    // Block forms, for the stage benchmarks (n up to the engine's chunk length).
    static constexpr int kChunk = HalcyraEngine::kChunk;
    void hazeBlock(const float* l, const float* r, float* outL, float* outR, int n) { e.hazeBlock(l, r, outL, outR, n); }
    void pitchBlock(float* x, int n) { e.pitchBlock(x, n); }
    void reverseBlock(const float* x, float* out, int n) { e.reverseBlock(x, out, n); }
    void reverbBlock(float* l, float* r, int n) { e.reverbBlock(l, r, l, r, n, false); }
    void staticBlock(const float* level, float* bed, int n) { e.staticBlock(level, bed, n); }
    void crtBlock(float* l, float* r, int n) { e.crtBlock(l, r, n); }
    void anchor() { e.anchorOscillators(); }

    float t60() const { return e.t60; }
    float lineGain(int j) const { return e.lineGain[j]; }
    int lineLength(int j) const { return e.lines[(size_t) j].len; }
    int diffuserLength(int chain, int k) const { return e.diffusers[(size_t) chain][(size_t) k].len; }
    int preDelayLength() const { return e.preBuf[0].len; }
    float preDelayTarget() const { return e.predelayRamp.getTargetValue(); }
    int shimmerLength() const { return e.shimBuf.len; }
    int shimmerWriteIndex() const { return e.shimBuf.index; }
    bool shimmerBufferSilent() const
    {
        for (float v : e.shimBuf.buf)
            if (v != 0.0f)
                return false;
        return true;
    }
};
