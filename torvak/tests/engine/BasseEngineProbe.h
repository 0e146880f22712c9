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
    const std::vector<float>& chorusLine(int k) const { return e.chorusBuf[(size_t) k]; }
    basse::CabConvolver& cab() const { return e.cab; }
    static int cabDirectTaps() { return BasseEngine::kCabDirectTaps; }
    // The chorus as at tiny sample rates: each sample written, then read (chorusStep).
    bool chorusWritesFirst() const { return e.chorusWritesFirst; }
    void chorusSampleBySample() { e.chorusWritesFirst = false; }

    // The stages that hold a memory of past audio, and everything each one holds (both
    // channels where it has two; the flip-flops' signs left out, being never 0).
    enum class Stage
    {
        filter,
        chorus,
        phaser,
        octave,
        sub,
        gtrOctave,
        growl,
        cabinet,
        ownLowBand // channel 1's own crossover low band
    };
    std::vector<float> memory(Stage stage) const
    {
        const auto biquads = [](std::initializer_list<const basse::Biquad*> fs) {
            std::vector<float> v;
            for (const auto* f : fs)
            {
                v.push_back(f->s1);
                v.push_back(f->s2);
            }
            return v;
        };
        switch (stage)
        {
            case Stage::filter: return { e.svfIc1[0], e.svfIc1[1], e.svfIc2[0], e.svfIc2[1], e.filtEnv };
            case Stage::chorus:
            {
                auto v = e.chorusBuf[0];
                v.insert(v.end(), e.chorusBuf[1].begin(), e.chorusBuf[1].end());
                v.insert(v.end(), { (float) e.chorusPos[0], (float) e.chorusPos[1] });
                return v;
            }
            case Stage::phaser:
            {
                std::vector<float> v(e.phaserState[0].begin(), e.phaserState[0].end());
                v.insert(v.end(), e.phaserState[1].begin(), e.phaserState[1].end());
                return v;
            }
            case Stage::octave:
            {
                auto v = biquads({ &e.octTrackLp });
                v.insert(v.end(), { e.octPrev, e.octEnv, e.octUpDc });
                return v;
            }
            case Stage::sub:
            {
                auto v = biquads({ &e.subTrackLp, &e.subSmoothLp });
                v.insert(v.end(), { e.subPrev, e.subEnv });
                return v;
            }
            case Stage::gtrOctave:
            {
                auto v = biquads({ &e.gtrOctHp, &e.gtrOctLp });
                v.push_back(e.gtrOctEnv);
                return v;
            }
            case Stage::growl: return biquads({ &e.growlBp[0], &e.growlBp[1] });
            case Stage::cabinet:
            {
                auto v = e.cab.memory(0);
                const auto other = e.cab.memory(1);
                v.insert(v.end(), other.begin(), other.end());
                return v;
            }
            case Stage::ownLowBand: return { e.crossLow[1] };
        }
        return {};
    }

    // Every value the chain carries from sample to sample: all of the stages' memories
    // above, and the followers, detectors and filter states they leave out.
    std::vector<float> everyState() const
    {
        std::vector<float> v;
        for (auto stage : { Stage::filter, Stage::chorus, Stage::phaser, Stage::octave, Stage::sub, Stage::gtrOctave,
                            Stage::growl, Stage::cabinet })
        {
            const auto m = memory(stage);
            v.insert(v.end(), m.begin(), m.end());
        }
        v.insert(v.end(), { e.compEnv, e.compGain, e.scEnv, e.pumpPhase, e.chorusPhase, e.phaserPhase, e.octSign,
                            e.subSign, e.normValue });
        for (size_t k = 0; k < 2; ++k)
        {
            v.insert(v.end(), { e.dcState[k], e.wetDc1[k], e.wetDc2[k], e.crossLow[k], e.transFast[k], e.transSlow[k] });
            for (const auto* f : { &e.driveLp[k], &e.cabLp[k], &e.bodyPeak[k], &e.presPeak[k], &e.outLp[k] })
                v.insert(v.end(), { f->s1, f->s2 });
        }
        return v;
    }

    // Whether the AVX2 and FMA build of the chain runs; it can be switched off to test the
    // portable build on a CPU that has both.
    bool wide() const { return e.wide; }
    void usePortableBuild()
    {
        e.wide = false;
        e.cab.useWide(false);
    }
    // Switches the convolution to the named kernel set; false if this CPU has none such.
    bool useKernels(const char* name)
    {
        for (int i = 0; i < basse::numDotKernelSets(); ++i)
            if (juce::String(basse::dotKernelSet(i).name) == name)
            {
                e.cab.useDotKernels(basse::dotKernelSet(i));
                return true;
            }
        return false;
    }
};
