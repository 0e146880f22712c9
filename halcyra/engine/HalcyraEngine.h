#pragma once

#include "FastMath.h"
#include "HalcyraParams.h"
#include "Simd.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>
#include <vector>

// Halcyra's sound: haze, a slowed tape voice with wow and flutter, reverse swells, a
// shimmering feedback-network reverb, chorus, a static bed, warmth and glue, the dry/wet
// mix, a safety limiter, soft clipping and an optional CRT stage (ending in a limiter of its
// own), then the output volume. Up to the volume the signal never passes the limiters'
// ceiling of 0.86. Works in place on one or two channels; every buffer is allocated in
// prepare().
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
    HALCYRA_HOT_DECL void process(juce::AudioBuffer<float>& buffer);

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

private:
    // Tests reach the per-sample stages and the derived control values through this.
    friend struct HalcyraEngineProbe;

    // The framework's linear ramp, keeping a copy of the step it takes (the framework keeps
    // its own private), so that a chunk's values of several moving ramps can be worked out
    // side by side: exactly what getNextValue would give, without a chain per ramp.
    struct Ramp : juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
    {
        void setTargetValue(float v) noexcept
        {
            const float before = this->target;
            SmoothedValue::setTargetValue(v);
            if (v != before && this->countdown > 0)
                step = (this->target - this->currentValue) / (float) this->countdown;
        }
        // The next n values of each ramp into its out array; the ramps move on by n.
        HALCYRA_HOT_DECL static void fill(Ramp* const* ramps, float* const* outs, int count, int n) noexcept;

    private:
        float step = 0.0f;
    };

    // A circular buffer of floats with its write index. Every stage writes its input at the
    // index, reads behind it, then advances.
    struct Delay
    {
        std::vector<float> buf;
        int len = 0;
        int index = 0;

        // guard extra samples past the end, for stages that keep a copy of the first
        // sample there.
        void allocate(int length, int guard = 0)
        {
            len = length;
            buf.assign((size_t) (length + guard), 0.0f);
            index = 0;
        }
        void clear() noexcept { std::fill(buf.begin(), buf.end(), 0.0f); }
        void write(float x) noexcept { buf[(size_t) index] = x; }
        void advance() noexcept
        {
            if (++index >= len)
                index = 0;
        }
    };

    // Linear interpolation at a fractional delay (0 <= delay < length) behind position
    // index. index may run up to delay samples past the end of the buffer, so a block can
    // read ahead of a write index it advances only afterwards.
    static float readAt(const float* data, int len, int index, float delay) noexcept
    {
        // Whole and fractional parts kept apart, so long lines keep full index precision:
        // the result lies between the samples at delays whole and whole + 1.
        const int whole = (int) delay;
        const float frac = delay - (float) whole;
        int near = index - whole;
        if (near < 0)
            near += len;
        const int far = near > 0 ? near - 1 : len - 1;
        const float b = data[near];
        return b + (data[far] - b) * frac;
    }
    static float readInterp(const Delay& d, float delay) noexcept { return readAt(d.buf.data(), d.len, d.index, delay); }

    // What process() makes of each input sample before any stage keeps it: one that is not
    // finite plays as silence, and one beyond any real level (+60 dBFS) is held there, so
    // that no product in the chain can overflow and the limiter is never blinded for long.
    static constexpr float kInputLimit = 1000.0f;
    static float conditioned(float x) noexcept
    {
        const float held = juce::jlimit(-kInputLimit, kInputLimit, x);
        return x - x == 0.0f ? held : 0.0f; // NaN for NaN and both infinities
    }
    static void conditionInput(float* x, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] = conditioned(x[i]);
    }

    // A Schroeder all-pass (store v = x + g d, output d - g v) over a block, in runs that end
    // at its wrap point. A run never reaches a value it wrote itself, so it has no dependence
    // from sample to sample and runs in vectors.
    HALCYRA_HOT_DECL static void allPassRun(Delay& st, float* x, const float* gain, int n) noexcept;
    HALCYRA_HOT_DECL static void allPassRun(Delay& st, float* x, float gain, int n) noexcept;

    // The per-sample stages. Each runs the code of its block form below over one sample, so
    // the tests that drive them sample by sample exercise what process() runs.
    float haze(int channel, float x) noexcept;
    float pitchDownSample(float x) noexcept;
    float processReverse(float x) noexcept;
    float processChorus(int channel, float x, float amount) noexcept;
    void chorusListen(int channel, float x) noexcept; // the chorus is off: its buffer takes x
    float genStatic() noexcept;
    void processReverb(float& left, float& right) noexcept;

    // Stages' per-sample steps, with their state in locals for the length of a loop.
    struct ChorusVoice;
    struct ShimmerVoice;
    struct StaticVoice;
    struct PitchClock;

    // Block forms, over n <= kChunk samples; process() runs them one after another over each
    // chunk, with the oscillators anchored and the ramps' values filled before it. drive,
    // smear, predelay, size, shimmer: those ramps' values.
    void hazeBlock(const float* inL, const float* inR, float* outL, float* outR, const float* drive, const float* smear,
                   int n) noexcept;
    // The same, running side(i) in its low-pass loop (work that does not need the haze).
    template <typename Side>
    void hazeBlock(const float* inL, const float* inR, float* outL, float* outR, const float* drive, const float* smear,
                   int n, Side&& side) noexcept;
    void pitchBlock(float* x, int n) noexcept;               // in place
    HALCYRA_HOT_DECL void pitchHeads(float* x, float* phase, int n) noexcept; // the pitch stage after its clock
    HALCYRA_HOT_DECL void reverseBlock(const float* in, float* out, int n) noexcept;
    void reverseSkip(const float* in, int n) noexcept;       // history only, output unused
    // The static bed's values where level > 0.0001 (0 elsewhere); the generator runs only there.
    void staticBlock(const float* level, float* bed, int n) noexcept;
    // Send in, wet out (in and out may be the same arrays); highPass: the send still needs
    // its 130 Hz high-pass.
    HALCYRA_HOT_DECL void reverbBlock(const float* inL, const float* inR, float* left, float* right, const float* predelay,
                     const float* size, const float* shimmer, int n, bool highPass) noexcept;
    HALCYRA_HOT_DECL void networkBlock(float* left, float* right, const float* size, const float* shimmer, int n) noexcept;
    HALCYRA_HOT_DECL void crtBlock(float* left, float* right, int n) noexcept; // in place

    void prepareReverb();
    void resetReverb();
    void setReverbParams(const HalcyraParams& p, float u, float decayMul, float dampMul);
    // Re-aligns the oscillators' sine/cosine pairs with their phases.
    void anchorOscillators() noexcept;

    // A ramp's next n values, exactly as n calls of getNextValue().
    static void fillRamp(Ramp& r, float* out, int n) noexcept;

    std::array<Ramp*, 10> allRamps() noexcept;
    // Each ramp's values for the current chunk, in allRamps() order (filled by process()).
    enum RampIndex
    {
        kMixRamp, kOutRamp, kStaticRamp, kShimmerRamp, kSizeRamp, kReverseRamp, kPredelayRamp, kChorusRamp,
        kDriveRamp, kSmearRamp, kNumRamps
    };

    // process() works through the buffer in chunks of this many samples; the reverb network
    // in sub-blocks of at most kNetBlock (and never longer than its shortest line delay).
    static constexpr int kChunk = 256;
    static constexpr int kNetBlock = 128;
    alignas(32) float chunkXL[kChunk] {}, chunkXR[kChunk] {}, chunkWetL[kChunk] {}, chunkWetR[kChunk] {};
    alignas(32) float rampA[kChunk] {}, rampB[kChunk] {}; // scratch
    alignas(32) float scratchA[kChunk] {}, scratchB[kChunk] {}, scratchC[kChunk] {}, scratchD[kChunk] {};
    alignas(32) float staticBed[kChunk] {}, pitchPhase[kChunk] {};
    alignas(32) float rampValues[kNumRamps][kChunk] {};
    // The network's sub-block: delays sample by sample (eight lines to a row), taps and
    // feedback line by line (a sample to a column), padded to whole groups of four.
    static constexpr int kNetSpan = kNetBlock + 4;
    alignas(32) float netDelay[kNetSpan][8] {};
    alignas(32) float netTap[8][kNetSpan] {}, netFeed[8][kNetSpan] {};
    alignas(32) float netAvg[kNetSpan] {}, netShim[kNetSpan] {}, netOutL[kNetSpan] {}, netOutR[kNetSpan] {};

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
    float crtLevels = 2048.0f, crtStep = 1.0f / 2048.0f;
    float squash = 0.5f;
    float pitchRatio = 1.0f;
    bool pitchActive = true;
    float wobble = 0.55f, warmth = 0.5f, glue = 0.45f;

    // setParams runs every block and the controls rarely move: each costly value derived
    // from them is worked out again only when its input changes.
    struct Memo
    {
        float in = std::numeric_limits<float>::quiet_NaN(), out = 0.0f;
        template <typename F>
        float operator()(float x, F&& f)
        {
            if (! (x == in))
            {
                in = x;
                out = f(x);
            }
            return out;
        }
    };
    struct
    {
        Memo hazeCoef, floatCurve, crtLevels, pitchRatio, outGain, dampCoef;
        float gainRoom = std::numeric_limits<float>::quiet_NaN(), gainT60 = std::numeric_limits<float>::quiet_NaN();
    } memo;

    // Fixed coefficients (from the rate).
    float preCoef = 0.0f, postCoef = 0.0f, warmCoef = 0.0f;
    float invRate = 1.0f / 48000.0f;

    // Per-frame values of the haze ramps, read by haze().
    float driveNow = 1.0f, smearNow = 0.0f;

    // Filter and envelope states.
    float hazeLp[2] {}, preLp[2] {}, postLp[2] {}, warmLp[2] {};
    float glueEnv = 0.0f, limEnv = 0.0f, sqEnv = 0.0f, crtLimEnv = 0.0f;
    float heldL = 0.0f, heldR = 0.0f;
    int holdCounter = 0;

    // Smear: a short all-pass blur per channel after the haze low-pass.
    std::array<std::array<Delay, 3>, 2> smearStages;

    // Tape pitch.
    Delay pitchBuf;
    int pitchWindow = 1024, fadeCounter = 0;
    float invPitchWindow = 1.0f / 1024.0f;
    float readPhase = 0.0f, wowPhase = 0.0f, flutterPhase = 0.0f;
    halcyra::fast::Rotor wowOsc, flutterOsc;

    // Reverse.
    Delay reverseBuf;
    int reverseLen = 2048;
    float invReverseLen = 1.0f / 2048.0f;
    float reversePhase = 0.0f;
    halcyra::fast::Rotor reverseWindow; // half a turn per cycle: |sin| and |cos| are the windows

    // Chorus.
    std::array<Delay, 2> chorusBuf;
    float chorusPhase[2] {};
    halcyra::fast::Rotor chorusOsc[2];

    // Static bed.
    juce::Random rng;
    juce::uint64 noiseSeed = 0; // rng's seed while the static bed runs (the generator runs inline)
    float rumble = 0.0f, rumbleLp = 0.0f, hiss = 0.0f, crackleAmp = 0.0f, crackleSign = 1.0f, drop = 0.0f;
    float phase60 = 0.0f, phase120 = 0.0f, phaseSwell1 = 0.0f, phaseSwell2 = 0.0f;
    halcyra::fast::Rotor hum60, hum120, swell1, swell2;

    // Reverb.
    float lenScale = 1.0f; // sampleRate / 48000
    std::array<Delay, 2> preBuf;
    std::array<std::array<Delay, 4>, 2> diffusers;
    float dampCoef = 0.0f, dcCoef = 0.0f;
    float roomTarget = 1.0f, t60 = 1.0f;

    // The eight feedback lines, one array per quantity so the per-line arithmetic vectorises.
    // Each line keeps a copy of its first sample after its last, so a tap reads both its
    // neighbours in one go.
    std::array<Delay, 8> lines;
    alignas(16) float lineDamp[8] {};  // damping low-pass states
    alignas(16) float lineDc[8] {};    // DC-blocker states
    alignas(16) float linePhase[8] {}; // modulation LFO phases
    alignas(16) float lineGain[8] {};
    alignas(16) float lineInc[8] {};   // LFO phase step per sample
    alignas(16) float lineBase[8] {};  // nominal length at this rate, samples
    alignas(16) float lineMax[8] {};   // longest readable delay
    alignas(16) float lineCos[8] {}, lineSin[8] {}, lineStepC[8] {}, lineStepS[8] {};

    Delay shimBuf;
    float shimPhase = 0.0f, shimLp = 0.0f, shimSt = 0.0f;
    bool shimIdle = false; // the level has been at or below 0.001 since the voice last ran
    float invShimLen = 1.0f / 512.0f;
    halcyra::fast::Rotor shimWindow;
};
