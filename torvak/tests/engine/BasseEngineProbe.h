#pragma once

#include "engine/BasseEngine.h"

// White-box access to the engine's control-rate state.
struct BasseEngineProbe
{
    BasseEngine& e;
    float crossCoef() const { return e.crossCoef; }
    float scAttack() const { return e.scAttack; }
    float scRelease() const { return e.scRelease; }
    float pumpShape() const { return e.pumpShape; }
    double bpm() const { return e.bpm; }
    int pumpDiv() const { return e.pumpDiv; }
    float lastBodyDb() const { return e.lastBodyDb; }
    float lastCabHz() const { return e.lastCabHz; }
    float cabHz() const { return e.cabHz; }
    float ratioTarget() const { return e.compRatioSmooth.getTargetValue(); }
    float threshTarget() const { return e.compThreshSmooth.getTargetValue(); }
    float outGainTarget() const { return e.outGainSmooth.getTargetValue(); }
    float cabLpMagnitude(double hz) const
    {
        return (float) e.cabLpCoefs->getMagnitudeForFrequency(hz, e.sampleRate);
    }
    float bodyMagnitude(double hz) const { return (float) e.bodyPeakCoefs->getMagnitudeForFrequency(hz, e.sampleRate); }

    float pumpPhase() const { return e.pumpPhase; }
    float scEnv() const { return e.scEnv; }
    float filterCutoff() const { return e.filtCutoff; }
    float crossLow(int k) const { return e.crossLow[(size_t) k]; }
    float compGain() const { return e.compGain; }
    int cabPos(int k) const { return e.cabPos[(size_t) k]; }
    const std::vector<float>& chorusLine(int k) const { return e.chorusBuf[(size_t) k]; }

    // Whether the AVX2 and FMA build of the chain runs; it can be switched off to test the
    // portable build on a CPU that has both.
    bool wide() const { return e.wide; }
    void usePortableBuild() { e.wide = false; }
    // Switches the convolution to the named kernel set; false if this CPU has none such.
    bool useKernels(const char* name)
    {
        for (int i = 0; i < basse::numDotKernelSets(); ++i)
            if (juce::String(basse::dotKernelSet(i).name) == name)
            {
                e.dot = &basse::dotKernelSet(i);
                return true;
            }
        return false;
    }
};
