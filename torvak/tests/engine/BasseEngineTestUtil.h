#pragma once

#include "BasseEngineProbe.h"

#include "vantor_test/Signals.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace torvak_test
{
constexpr double kFs = 48000.0;
constexpr int kBlock = 512;
constexpr int kRamp = 1440; // 30 ms of parameter ramps after the first prepare

// Every optional stage on and every amount at its maximum.
inline BasseParams everyStageAtMaximum()
{
    BasseParams p;
    p.mix = 1.0f;
    p.blend = 1.0f;
    p.dirt = p.bassDrive = p.sub = p.growl = p.bassComp = p.gtrFuzz = p.gtrOct = p.bite = 1.0f;
    p.pump = 1.0f;
    p.driveTrim = p.cabTrim = 4.0f;
    p.bodyDb = p.presDb = 6.0f;
    p.gritOn = true;
    p.gritDrive = p.gritChar = p.gritMix = 1.0f;
    p.octOn = true;
    p.octSub = p.octUp = 1.0f;
    p.filterOn = true;
    p.cutoffHz = 8000.0f;
    p.reso = 1.0f;
    p.envAmt = 1.0f;
    p.chorusOn = true;
    p.chorusDepth = p.chorusRate = p.chorusMix = 1.0f;
    p.phaserOn = true;
    p.phaserDepth = p.phaserRate = p.phaserMix = 1.0f;
    p.cabIr = true;
    return p;
}

// Runs `io` through the engine in place, block by block, with the same record every
// block; `side` (if given) is cut into the same blocks.
inline void render(BasseEngine& e, const BasseParams& p, juce::AudioBuffer<float>& io,
                   juce::AudioBuffer<float>* side = nullptr, int block = kBlock)
{
    juce::ScopedNoDenormals noDenormals; // as the processor holds around every block
    for (int at = 0; at < io.getNumSamples(); at += block)
    {
        const int n = std::min(block, io.getNumSamples() - at);
        juce::AudioBuffer<float> view(io.getArrayOfWritePointers(), io.getNumChannels(), at, n);
        e.setParams(p);
        if (side != nullptr)
        {
            const int sn = juce::jlimit(0, n, side->getNumSamples() - at);
            juce::AudioBuffer<float> sideView(side->getArrayOfWritePointers(), side->getNumChannels(),
                                              std::min(at, side->getNumSamples()), sn);
            e.process(view, &sideView);
        }
        else
            e.process(view, nullptr);
    }
}

inline juce::AudioBuffer<float> riff(int channels, double seconds, float amp = 0.6f, double fs = kFs)
{
    juce::AudioBuffer<float> b(channels, (int) (seconds * fs));
    vantor::test::fillBassRiff(b, fs, amp);
    return b;
}
} // namespace torvak_test
