#pragma once

#include "BasseParams.h"
#include "CabConvolver.h"
#include "BasseStages.h"
#include "BlockFilters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>
#include <vector>

// Torvak's DSP engine: at most two channels, processed in place in single precision;
// the per-sample chain runs stage by stage over short chunks (see process()), its fixed
// recurrences eight samples a step (BlockFilters.h), in an AVX2+FMA build where the CPU
// has it. Buffers are sized in prepare(); process() never allocates.
class BasseEngine
{
public:
    BasseEngine();

    void prepare(double sampleRate, int blockSize, int numChannels);
    void reset();
    void setParams(const BasseParams& p);
    void updateControlRate();
    void process(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sideChain);

    // Builds the cabinet response from the user's file, or synthesises one without it.
    void loadCabIR();
    // The same from a given file (one that gives no usable response, see CabFile, gives the
    // synthesised response, as no file does).
    void loadCabIR(const juce::File& irFile);

    // One convolution step for one channel (the sum only, without the stage's 1.95); the
    // input itself when there are no taps.
    float cabConv(int channel, float sample) noexcept;

    // What became of the user's cabinet file at the last loadCabIR: used, absent, or why it
    // was refused (a refused file counts as no file: the built-in response stands).
    enum class CabFile
    {
        used,
        none,
        notRegular,
        unreadable,
        notWav,
        damaged,
        tooManyChannels,
        noSamples,
        tooShort,
        notFinite,
        silent
    };
    // A short description of a status, for showing the user ("silent", "not a WAV file", ...).
    static const char* describe(CabFile status) noexcept;

    // Read-only views for tests and tools.
    double getSampleRate() const noexcept { return sampleRate; }
    CabFile getCabFileStatus() const noexcept { return cabFile; }
    const std::vector<float>& getCabIrTaps() const noexcept { return cabIrTaps; }
    bool isCabIrOn() const noexcept { return cabIrOn; }
    // True when the last prepare built the cabinet response from the user's file.
    bool hasUserCabIr() const noexcept { return cabIrFromFile; }

    // The most taps a cabinet response may have, and the synthesised response's length.
    static constexpr int kMaxCabTaps = 1024;
    static constexpr int kSynthCabTaps = 620;

    // Where the user's cabinet impulse response is looked for.
    static juce::File userCabIrFile();

private:
    using Smoothed = basse::Ramp;
    using Filter = juce::dsp::IIR::Filter<float>;
    using Section = basse::Biquad; // the per-sample filters: framework coefficients, inlined
    using Coefs = juce::dsp::IIR::Coefficients<float>;
    using ArrayCoefs = juce::dsp::IIR::ArrayCoefficients<float>;
    template <typename T>
    using PerChannel = std::array<T, 2>;

    static constexpr int kChunk = 64; // samples per stage-by-stage pass
    static constexpr double kRampSeconds = 0.03;
    static constexpr double kCutoffRampSeconds = 0.02;

    // Every smoothed value with a 30 ms ramp (the cutoff has its own 20 ms ramp).
    std::array<Smoothed*, 18> rampedValues() noexcept;

    // Designs a biquad in place: the coefficient object is shared and kept, so a
    // redesign on the audio thread neither allocates nor resets filter state.
    static void assign(Coefs& target, const std::array<float, 6>& values) noexcept { target = values; }

    double sampleRate = 48000.0;

    Smoothed fuzzDriveSmooth, compThreshSmooth, compRatioSmooth, pumpDepthSmooth, gtrLevelSmooth,
        outGainSmooth, mixSmooth, blendSmooth;
    Smoothed cutoffSmooth;
    Smoothed resoSmooth, envAmtSmooth, gritDriveSmooth, gritMixSmooth, octSubSmooth, octUpSmooth,
        chorusDepthSmooth, chorusMixSmooth, phaserDepthSmooth, phaserMixSmooth;

    float dcCoef = 0.0f;
    PerChannel<float> dcState {};
    float crossCoef = 0.0f;
    PerChannel<float> crossLow {};
    float compEnv = 0.0f, compGain = 1.0f, compAttack = 0.0f, compRelease = 0.0f;
    float scEnv = 0.0f, scAttack = 0.0f, scRelease = 0.0f;
    float pumpPhase = 0.0f;
    float pumpShape = 0.72f;

    bool scExternal = false;
    int pumpDiv = 4;
    double bpm = 120.0;
    double ppq = -1.0;
    bool playing = false;
    bool monoLow = true;

    float subSign = 1.0f, subEnv = 0.0f, subPrev = 0.0f, subLevel = 0.0f;
    Section subTrackLp, subSmoothLp;
    float gtrOctAmt = 0.0f, gtrOctEnv = 0.0f;
    Section gtrOctHp, gtrOctLp;

    float bassDriveGain = 4.0f, growlAmt = 0.0f;
    PerChannel<Section> driveLp, growlBp;

    PerChannel<Section> cabLp, bodyPeak, presPeak, outLp;
    Coefs::Ptr cabLpCoefs, bodyPeakCoefs, presPeakCoefs;
    float cabHz = 18000.0f, bodyDb = 0.0f, presDb = 0.0f;
    float lastCabHz = -1.0f, lastBodyDb = 999.0f, lastPresDb = 999.0f;

    Section octTrackLp;
    float octPrev = 0.0f, octSign = 1.0f, octEnv = 0.0f, octEnvCoef = 0.0f, octUpDc = 0.0f;
    bool octOn = false;

    float gritChar = 0.5f;
    bool gritOn = false;

    PerChannel<float> svfIc1 {}, svfIc2 {};
    float filtEnv = 0.0f, filtAttack = 0.0f, filtRelease = 0.0f;
    float filtCutoff = 0.0f; // the last sample's limited cutoff, Hz
    int filterMode = 0;
    bool filterOn = false;

    PerChannel<std::vector<float>> chorusBuf;
    PerChannel<int> chorusPos {};
    float chorusPhase = 0.0f, chorusRateHz = 0.0f;
    bool chorusOn = false;
    bool chorusWritesFirst = false; // the line outlasts the longest delay and a chunk (all but tiny rates)

    std::array<std::array<float, 4>, 2> phaserState {};
    float phaserPhase = 0.0f, phaserRateHz = 0.0f;
    bool phaserOn = false;

    PerChannel<float> transFast {}, transSlow {};

    // The wet path's DC blocker: two one-pole high-passes (each the signal less its own
    // one-pole low-pass) after the output low-pass, so that nothing the waveshapers leave
    // below the audio band reaches the soft clip or the output.
    static constexpr double kWetDcHz = 7.0; // each section: -0.13 dB at 41 Hz, -0.47 dB at 20.6 Hz
    float wetDcCoef = 0.0f;
    PerChannel<float> wetDc1 {}, wetDc2 {};

    std::vector<float> cabIrTaps;
    // The convolution: responses longer than kCabDirectTaps keep a head of kCabPartition
    // taps summed directly and the rest in partitions of that size in the frequency domain.
    // Both sizes were measured (the CabConvolution benchmark) at host blocks of 32 to 512
    // samples: 64-sample partitions were the fastest for 620 and 1024 taps at every block
    // (128 and 256 put most of their work on one callback in eight at small blocks), and
    // up to 256 taps the direct sum is as fast or faster.
    static constexpr int kCabPartition = 64;
    static constexpr int kCabDirectTaps = 256;
    basse::CabConvolver cab;
    bool cabIrOn = true;
    bool cabIrFromFile = false;
    CabFile cabFile = CabFile::none;

    // The fixed recurrences prepared for steps of eight samples (BlockFilters.h): one
    // design per group of sections that share coefficients.
    basse::BlockBiquad octTrackBlk, subTrackBlk, subSmoothBlk, gtrOctHpBlk, gtrOctLpBlk, driveBlk, growlBlk,
        bodyBlk, presBlk, cabLpBlk, outBlk;
    basse::BlockOnePole dcBlk, wetDcBlk, crossBlk, compGainBlk, octEnvBlk, octUpDcBlk, subEnvBlk, gtrOctEnvBlk,
        transFastBlk, transSlowBlk;
    void designBlocks() noexcept;

    // Per-sample values of one chunk, handed from stage to stage (see process()).
    struct alignas(64) Chunk
    {
        // Per channel: the input, the running signal and scratch.
        float x[2][kChunk], s[2][kChunk], t[2][kChunk], u[2][kChunk], low[2][kChunk], gtr[2][kChunk];
        float chorusDelay[2][kChunk];
        // Shared by both channels. The smoothed values first.
        float drive[kChunk], thresh[kChunk], ratio[kChunk], gtrLevel[kChunk], depth[kChunk], outGain[kChunk],
            mix[kChunk], blend[kChunk], cutoff[kChunk], reso[kChunk], envAmt[kChunk], octSub[kChunk],
            octUp[kChunk], gritDrive[kChunk], gritMix[kChunk], chorusDepth[kChunk], chorusMix[kChunk],
            phaserDepth[kChunk], phaserMix[kChunk];
        float keyLevel[kChunk], peak[kChunk], mid[kChunk], am[kChunk], env[kChunk], compGain[kChunk],
            pumpGain[kChunk], monoLow[kChunk], octSig[kChunk], subSig[kChunk], gOct[kChunk], scratch[kChunk],
            scratch2[kChunk];
        float filtEnv[kChunk], octTracked[kChunk], octSign[kChunk], subTracked[kChunk], subSign[kChunk];
        float stage2[kChunk], norm[kChunk], bassW[kChunk], gtrW[kChunk], wetTrim[kChunk];
        float chorusPhase[kChunk], phaserPhase[kChunk], phaserCoef[kChunk], phaserKeep[kChunk];
        // The chorus's reads: the two neighbours each sample reads, and the fraction between.
        int chorusIndex[2][kChunk];
        float chorusTap[2][kChunk], chorusFrac[kChunk];
        // The state-variable filter's per-sample coefficients (see the filter stage).
        float svfA1[kChunk], svfA2[kChunk], svfA3[kChunk], svfDamp[kChunk], svfM11[kChunk], svfM22[kChunk];
    };
    Chunk chunk {};
    float pumpInc = 0.0f;

    template <int C>
    void runChunk(float* out0, float* out1, int len, bool keyed, int keyLen) noexcept;
    template <int C>
    void runChunkWide(float* out0, float* out1, int len, bool keyed, int keyLen) noexcept;
    template <int C, typename V>
    void runChunkBody(float* out0, float* out1, int len, bool keyed, int keyLen) noexcept;
    bool wide = false; // the AVX2 and FMA build of the chain runs (chosen at construction)

    // setParams meets the same settings block after block: its costlier values are worked
    // out again only when their inputs move (prepare forgets them, the rate having changed).
    struct Memo
    {
        float in = std::numeric_limits<float>::quiet_NaN(), out = 0.0f;
    };
    struct Memos
    {
        Memo bassShape, fuzzAmt, gtrLevel, outGain, cross, scAttack, scRelease;
    };
    Memos memos;

    // The reciprocal of the fuzz's output normalisation, kept for the last drive.
    float normDrive = -1.0f, normValue = 1.0f;

    // Which stages with a memory ran in the last block. A stage that is off skips its
    // work and so holds what it last had; switched on again it starts from rest instead,
    // so it never plays a ghost of audio from before it stopped (the chorus line needs no
    // restart: it keeps taking the signal while the chorus is off).
    struct Running
    {
        bool filter = false, phaser = false, cab = false, growl = false, octave = false, sub = false, gtrOct = false;
        bool ownLow1 = false; // channel 1 followed a low band of its own ("Mono Low" off, stereo)
    };
    Running running;
    // At the start of a block: restarts every stage that runs now but did not last block.
    void restartStagesSwitchedOn(int channels) noexcept;

    CabFile readCabFile(const juce::File& irFile);
    void synthesiseCab();
    bool fadeAndNormaliseCab(); // false when the response is silent
    void layOutCab();

    friend struct BasseEngineProbe;     // white-box access for the engine tests
    template <typename T>
    friend struct BasseEngineReference; // the plain per-sample chain the tests compare with
};
