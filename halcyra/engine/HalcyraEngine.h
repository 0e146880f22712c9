#pragma once

#include "HalcyraParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Halcyra's sound: haze, a slowed tape voice with wow and flutter, reverse swells, a
// shimmering feedback-network reverb, chorus, a static bed, warmth and glue, the dry/wet
// mix, a safety limiter, soft clipping and an optional CRT stage, then the output volume.
// Works in place on one or two channels; every buffer is allocated in prepare().
class HalcyraEngine
{
public:
    HalcyraEngine(double sampleRate = 48000.0, int numChannels = 2);

    // Allocates and clears everything for this rate; call with the audio stopped.
    void prepare(double sampleRate, int blockSize, int numChannels);
    // Clears the audio history (delay lines, filters, envelopes) without reallocating.
    void reset();

    // Audio thread, once per block, before process().
    void setParams(const HalcyraParams& p);
    void process(juce::AudioBuffer<float>& buffer);

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

private:
    // Tests reach the per-sample stages and the derived control values through this.
    friend struct HalcyraEngineProbe;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    struct AllPass
    {
        std::vector<float> buf;
        int index = 0;
    };

    struct Line
    {
        std::vector<float> buf;
        int index = 0;
        float damp = 0.0f; // damping low-pass state
        float dc = 0.0f;   // DC-blocker state
        float phase = 0.0f;
        float gain = 0.5f;
    };

    static float readInterp(const std::vector<float>& buf, int writeIndex, float delay) noexcept;

    float haze(int channel, float x) noexcept;
    float pitchDownSample(float x) noexcept;
    float processReverse(float x) noexcept;
    float processChorus(int channel, float x, float amount) noexcept;
    float genStatic() noexcept;
    void processReverb(float& left, float& right) noexcept;

    void prepareReverb();
    void resetReverb();
    void setReverbParams(const HalcyraParams& p, float u, float decayMul, float dampMul);
    float shimmerVoice(float avg) noexcept;

    std::array<Ramp*, 10> allRamps() noexcept;

    double sampleRate = 48000.0;
    int numChannels = 2;

    // Ramps. The last two belong to the haze stage's drive and smear.
    Ramp mixRamp, outRamp, staticRamp, shimmerRamp, sizeRamp, reverseRamp, predelayRamp, chorusRamp;
    Ramp driveRamp, smearRamp;
    bool rampsInitialised = false;

    // Derived control state.
    float hazeCoef = 1.0f;
    float decayMul = 1.0f, dampMul = 1.0f, reverseMul = 0.9f;
    float staticTone = 0.5f;
    int noiseType = 0;
    bool crtOn = false, crtMono = true;
    int crtHold = 1;
    float crtLevels = 2048.0f;
    float squash = 0.5f;
    float pitchRatio = 1.0f;
    bool pitchActive = true;
    float wobble = 0.55f, warmth = 0.5f, glue = 0.45f;

    // Fixed coefficients (from the rate).
    float preCoef = 0.0f, postCoef = 0.0f, warmCoef = 0.0f;

    // Per-frame values of the haze ramps, read by haze().
    float driveNow = 1.0f, smearNow = 0.0f;

    // Filter and envelope states.
    float hazeLp[2] {}, preLp[2] {}, postLp[2] {}, warmLp[2] {};
    float glueEnv = 0.0f, limEnv = 0.0f, sqEnv = 0.0f;
    float heldL = 0.0f, heldR = 0.0f;
    int holdCounter = 0;

    // Smear: a short all-pass blur per channel after the haze low-pass.
    std::array<std::array<AllPass, 3>, 2> smearStages;

    // Tape pitch.
    std::vector<float> pitchBuf;
    int pitchIndex = 0, pitchWindow = 1024, fadeCounter = 0;
    float readPhase = 0.0f, wowPhase = 0.0f, flutterPhase = 0.0f;

    // Reverse.
    std::vector<float> reverseBuf;
    int reverseIndex = 0, reverseLen = 2048;
    float reversePhase = 0.0f;

    // Chorus.
    std::array<std::vector<float>, 2> chorusBuf;
    int chorusIndex[2] {};
    float chorusPhase[2] {};

    // Static bed.
    juce::Random rng;
    float rumble = 0.0f, rumbleLp = 0.0f, hiss = 0.0f, crackleAmp = 0.0f, crackleSign = 1.0f, drop = 0.0f;
    float phase60 = 0.0f, phase120 = 0.0f, phaseSwell1 = 0.0f, phaseSwell2 = 0.0f;

    // Reverb.
    float lenScale = 1.0f; // sampleRate / 48000
    std::array<std::vector<float>, 2> preBuf;
    int preIndex[2] {};
    std::array<std::array<AllPass, 4>, 2> diffusers;
    std::array<Line, 8> lines;
    float dampCoef = 0.0f, dcCoef = 0.0f;
    float roomTarget = 1.0f, t60 = 1.0f;
    std::vector<float> shimBuf;
    int shimIndex = 0;
    float shimPhase = 0.0f, shimLp = 0.0f, shimSt = 0.0f;
};
