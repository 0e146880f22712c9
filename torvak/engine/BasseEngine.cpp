#include "BasseEngine.h"

#include <cmath>

namespace
{
constexpr float kDbToNeper = 0.11512925465f; // ln(10) / 20

inline float clamp01(float x) noexcept { return juce::jlimit(0.0f, 1.0f, x); }

// One-pole coefficient for a time constant, as every follower here uses it.
inline float onePoleForSeconds(double seconds, double fs) noexcept
{
    return (float) (1.0 - std::exp(-1.0 / (seconds * fs)));
}

inline float dbToGain(float db) noexcept { return db > -100.0f ? std::pow(10.0f, db / 20.0f) : 0.0f; }

// f(in), worked out again only when in differs from the last one (NaN never matches).
template <typename Memo, typename F>
float remembered(Memo& memo, float in, F&& f)
{
    if (! (in == memo.in))
    {
        memo.in = in;
        memo.out = f(in);
    }
    return memo.out;
}

} // namespace

BasseEngine::BasseEngine() : wide(basse::cpuHasAvx2Fma())
{
    // Start from a neutral design so every filter has a valid coefficient object; the
    // first updateControlRate replaces these in place.
    cabLpCoefs = new Coefs(ArrayCoefs::makeLowPass(sampleRate, 18000.0f, 0.9f));
    bodyPeakCoefs = new Coefs(ArrayCoefs::makePeakFilter(sampleRate, 95.0f, 0.8f, 1.0f));
    presPeakCoefs = new Coefs(ArrayCoefs::makePeakFilter(sampleRate, 900.0f, 0.7f, 1.0f));
    for (int k = 0; k < 2; ++k)
    {
        cabLp[(size_t) k].coefficients = cabLpCoefs;
        bodyPeak[(size_t) k].coefficients = bodyPeakCoefs;
        presPeak[(size_t) k].coefficients = presPeakCoefs;
    }
    designBlocks();
}

void BasseEngine::designBlocks() noexcept
{
    const auto from = [](const Section& f) { return f.coefficients->getRawCoefficients(); };
    octTrackBlk.design(from(octTrackLp));
    subTrackBlk.design(from(subTrackLp));
    subSmoothBlk.design(from(subSmoothLp));
    gtrOctHpBlk.design(from(gtrOctHp));
    gtrOctLpBlk.design(from(gtrOctLp));
    driveBlk.design(from(driveLp[0]));
    growlBlk.design(from(growlBp[0]));
    bodyBlk.design(from(bodyPeak[0]));
    presBlk.design(from(presPeak[0]));
    cabLpBlk.design(from(cabLp[0]));
    outBlk.design(from(outLp[0]));
    dcBlk.design(dcCoef);
    wetDcBlk.design(wetDcCoef);
    crossBlk.design(crossCoef);
    compGainBlk.design(0.2f);
    octEnvBlk.design(octEnvCoef);
    octUpDcBlk.design(0.0012f);
    subEnvBlk.design(0.002f);
    gtrOctEnvBlk.design(0.03f);
    transFastBlk.design(0.12f);
    transSlowBlk.design(0.008f);
}

std::array<BasseEngine::Smoothed*, 18> BasseEngine::rampedValues() noexcept
{
    return { &fuzzDriveSmooth, &compThreshSmooth, &compRatioSmooth, &pumpDepthSmooth, &gtrLevelSmooth,
             &outGainSmooth,   &mixSmooth,        &blendSmooth,     &resoSmooth,      &envAmtSmooth,
             &gritDriveSmooth, &gritMixSmooth,    &octSubSmooth,    &octUpSmooth,     &chorusDepthSmooth,
             &chorusMixSmooth, &phaserDepthSmooth, &phaserMixSmooth };
}

juce::File BasseEngine::userCabIrFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Vantor Audio")
        .getChildFile("Torvak")
        .getChildFile("IR")
        .getChildFile("cab.wav");
}

void BasseEngine::prepare(double newSampleRate, int /*blockSize*/, int numChannels)
{
    juce::ignoreUnused(juce::jlimit(1, 2, numChannels)); // processing follows the buffer it is given
    sampleRate = newSampleRate;
    const double fs = sampleRate;
    memos = {}; // their rate-dependent values are the old rate's

    dcCoef = (float) (1.0 - std::exp(-175.9292 / fs));
    wetDcCoef = (float) (1.0 - std::exp(-juce::MathConstants<double>::twoPi * kWetDcHz / fs));
    compAttack = onePoleForSeconds(0.008, fs);
    compRelease = onePoleForSeconds(0.14, fs);
    filtAttack = onePoleForSeconds(0.002, fs);
    filtRelease = onePoleForSeconds(0.08, fs);
    octEnvCoef = onePoleForSeconds(0.02, fs);

    // Restart every ramp at its present target: a second prepare must not fade in again.
    for (auto* sv : rampedValues())
    {
        sv->reset(fs, kRampSeconds);
        sv->setCurrentAndTargetValue(sv->getTargetValue());
    }
    cutoffSmooth.reset(fs, kCutoffRampSeconds);
    cutoffSmooth.setCurrentAndTargetValue(cutoffSmooth.getTargetValue());

    auto design = [](Section& f, const std::array<float, 6>& c) {
        f.coefficients = new Coefs(c);
        f.reset();
    };
    const auto hz = [fs](double f) { return basse::belowNyquist(f, fs); };
    design(octTrackLp, ArrayCoefs::makeLowPass(fs, hz(180.0), 0.7f));
    for (size_t k = 0; k < 2; ++k)
    {
        design(outLp[k], ArrayCoefs::makeLowPass(fs, hz(4600.0)));
        design(driveLp[k], ArrayCoefs::makeLowPass(fs, hz(2800.0)));
        design(growlBp[k], ArrayCoefs::makeBandPass(fs, hz(780.0), 0.9f));
        cabLp[k].reset();
        bodyPeak[k].reset();
        presPeak[k].reset();
    }
    design(subTrackLp, ArrayCoefs::makeLowPass(fs, hz(130.0)));
    design(subSmoothLp, ArrayCoefs::makeLowPass(fs, hz(75.0)));
    design(gtrOctHp, ArrayCoefs::makeHighPass(fs, hz(220.0)));
    design(gtrOctLp, ArrayCoefs::makeLowPass(fs, hz(3500.0)));

    const auto chorusLen = (size_t) std::floor(0.03 * fs) + 8;
    for (auto& line : chorusBuf)
        line.assign(chorusLen, 0.0f);
    // The longest delay is 11.5 ms.
    chorusWritesFirst = (int) chorusLen > (int) std::ceil(0.0115 * fs) + kChunk + 2;

    subSign = 1.0f;
    subEnv = 0.0f;
    subPrev = 0.0f;
    gtrOctEnv = 0.0f;
    lastCabHz = -1.0f;
    lastBodyDb = 999.0f;
    lastPresDb = 999.0f;

    designBlocks();
    loadCabIR();
    reset();
}

void BasseEngine::reset()
{
    dcState = {};
    wetDc1 = {};
    wetDc2 = {};
    crossLow = {};
    compEnv = 0.0f;
    compGain = 1.0f;
    scEnv = 0.0f;
    pumpPhase = 0.0f;
    filtEnv = 0.0f;
    octPrev = 0.0f;
    octSign = 1.0f;
    octEnv = 0.0f;
    octUpDc = 0.0f;
    svfIc1 = {};
    svfIc2 = {};
    octTrackLp.reset();
    for (auto& line : chorusBuf)
        std::fill(line.begin(), line.end(), 0.0f);
    chorusPos = {};
    chorusPhase = 0.0f;
    for (auto& ch : phaserState)
        ch.fill(0.0f);
    phaserPhase = 0.0f;
}

void BasseEngine::setParams(const BasseParams& p)
{
    const float dirtAmt = clamp01(p.dirt);
    const float bassAmt = clamp01(p.bassDrive) * dirtAmt;
    const auto pow06 = [](float v) { return std::pow(v, 0.6f); };
    const float bassShape = remembered(memos.bassShape, bassAmt, pow06);
    const float fuzzAmt = remembered(memos.fuzzAmt, clamp01(p.gtrFuzz) * dirtAmt, pow06);
    const float compAmt = clamp01(p.bassComp);
    const float biteAmt = clamp01(p.bite);

    blendSmooth.setTargetValue(clamp01(p.blend));
    cabIrOn = p.cabIr;
    fuzzDriveSmooth.setTargetValue((30.5f * fuzzAmt + 1.5f) * p.driveTrim);
    mixSmooth.setTargetValue(clamp01(p.mix));
    subLevel = clamp01(p.sub);
    bassDriveGain = 18.0f * bassShape + 4.0f;
    gtrOctAmt = clamp01(p.gtrOct) * 0.95f;
    growlAmt = clamp01(p.growl);
    compThreshSmooth.setTargetValue(-18.0f * compAmt - 4.0f - (p.compTrim - 1.0f) * 3.0f);
    compRatioSmooth.setTargetValue((3.4f * compAmt + 1.6f) * p.compTrim);
    gtrLevelSmooth.setTargetValue(
        remembered(memos.gtrLevel, fuzzAmt, [](float f) { return dbToGain(3.0f - 5.0f * std::pow(f, 0.42f)); }));
    cabHz = (3500.0f * biteAmt + 1700.0f) * p.cabTrim;
    bodyDb = 7.0f * bassShape + p.bodyDb;
    presDb = -2.0f * fuzzAmt + 5.0f * biteAmt + p.presDb;
    pumpDepthSmooth.setTargetValue(clamp01(p.pump) * 0.8f);
    outGainSmooth.setTargetValue(remembered(memos.outGain, p.outDb, dbToGain));

    filterOn = p.filterOn;
    cutoffSmooth.setTargetValue(juce::jlimit(30.0f, 8000.0f, p.cutoffHz));
    resoSmooth.setTargetValue(clamp01(p.reso));
    envAmtSmooth.setTargetValue(juce::jlimit(-1.0f, 1.0f, p.envAmt));
    filterMode = juce::jlimit(0, 2, p.filterMode);

    gritOn = p.gritOn;
    gritDriveSmooth.setTargetValue(clamp01(p.gritDrive));
    gritChar = clamp01(p.gritChar);
    gritMixSmooth.setTargetValue(clamp01(p.gritMix));

    octOn = p.octOn;
    octSubSmooth.setTargetValue(clamp01(p.octSub));
    octUpSmooth.setTargetValue(clamp01(p.octUp));

    chorusOn = p.chorusOn;
    chorusDepthSmooth.setTargetValue(clamp01(p.chorusDepth));
    chorusMixSmooth.setTargetValue(clamp01(p.chorusMix));
    chorusRateHz = 0.15f + 2.85f * clamp01(p.chorusRate);

    phaserOn = p.phaserOn;
    phaserDepthSmooth.setTargetValue(clamp01(p.phaserDepth));
    phaserMixSmooth.setTargetValue(clamp01(p.phaserMix));
    phaserRateHz = 0.1f + 1.9f * clamp01(p.phaserRate);

    const double fs = sampleRate;
    const auto newCrossCoef = remembered(memos.cross, p.crossHz, [fs](float hz) {
        const double crossF = juce::jlimit(60.0, 800.0, (double) hz);
        return (float) (1.0 - std::exp(-juce::MathConstants<double>::twoPi * crossF / fs));
    });
    if (newCrossCoef != crossBlk.c)
        crossBlk.design(newCrossCoef);
    crossCoef = newCrossCoef;
    scAttack = remembered(memos.scAttack, p.scAttackMs,
                          [fs](float ms) { return onePoleForSeconds(ms > 0.5f ? ms * 0.001 : 0.0005, fs); });
    scRelease = remembered(memos.scRelease, p.scReleaseMs,
                           [fs](float ms) { return onePoleForSeconds(ms > 5.0f ? ms * 0.001 : 0.005, fs); });
    pumpShape = juce::jlimit(0.15f, 0.95f, p.scReleaseMs / 250.0f);

    scExternal = p.scExternal;
    monoLow = p.monoLow;
    playing = p.playing;
    ppq = p.ppq;
    pumpDiv = std::max(1, p.pumpDiv);
    bpm = p.bpm > 1.0 ? p.bpm : 120.0;
}

void BasseEngine::updateControlRate()
{
    const double fs = sampleRate;
    if (std::abs(cabHz - lastCabHz) > 1.0f)
    {
        lastCabHz = cabHz;
        const float hz = basse::belowNyquist(juce::jlimit(1500.0f, 19000.0f, cabHz), fs);
        assign(*cabLpCoefs, ArrayCoefs::makeLowPass(fs, hz, 0.9f));
        cabLpBlk.design(cabLpCoefs->getRawCoefficients());
    }
    if (std::abs(bodyDb - lastBodyDb) > 0.05f)
    {
        lastBodyDb = bodyDb;
        assign(*bodyPeakCoefs, ArrayCoefs::makePeakFilter(fs, basse::belowNyquist(95.0, fs), 0.8f, dbToGain(bodyDb)));
        bodyBlk.design(bodyPeakCoefs->getRawCoefficients());
    }
    if (std::abs(presDb - lastPresDb) > 0.05f)
    {
        lastPresDb = presDb;
        assign(*presPeakCoefs, ArrayCoefs::makePeakFilter(fs, basse::belowNyquist(900.0, fs), 0.7f, dbToGain(presDb)));
        presBlk.design(presPeakCoefs->getRawCoefficients());
    }
}


void BasseEngine::process(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sideChain)
{
    const int n = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (n == 0 || numSamples == 0)
        return;

    updateControlRate();
    restartStagesSwitchedOn(std::min(n, 2));

    // The tempo pump runs pumpDiv cycles per beat and is re-locked to the host's beat grid
    // at every block while the transport plays.
    pumpInc = (float) (bpm / 60.0 / sampleRate * pumpDiv);
    if (! scExternal && playing && ppq >= 0.0)
        pumpPhase = (float) std::fmod(pumpDiv * ppq, 1.0);

    // The chain is a cascade of stages whose only feedback is each stage's own state, so it
    // runs stage by stage over short chunks: every stage then keeps only its own recurrence
    // on the critical path, which a per-sample walk through the whole chain cannot.
    float* const io[2] = { buffer.getWritePointer(0), n >= 2 ? buffer.getWritePointer(1) : nullptr };
    const bool keyed = scExternal && sideChain != nullptr;
    for (int at = 0; at < numSamples; at += kChunk)
    {
        const int len = std::min(kChunk, numSamples - at);
        // The key's level at each sample: its largest magnitude over all its channels.
        const int keyLen = keyed ? juce::jlimit(0, len, sideChain->getNumSamples() - at) : 0;
        for (int j = 0; j < keyLen; ++j)
        {
            float level = 0.0f;
            for (int ch = 0; ch < sideChain->getNumChannels(); ++ch)
                level = std::max(level, std::abs(basse::sanitiseInput(sideChain->getReadPointer(ch)[at + j])));
            chunk.keyLevel[j] = level;
        }
        if (n >= 2)
            runChunk<2>(io[0] + at, io[1] + at, len, keyed, keyLen);
        else
            runChunk<1>(io[0] + at, nullptr, len, keyed, keyLen);
    }

    // Block-end flush of denormal residue in the tone filters.
    for (size_t k = 0; k < 2; ++k)
    {
        cabLp[k].snapToZero();
        bodyPeak[k].snapToZero();
        presPeak[k].snapToZero();
    }
}

void BasseEngine::restartStagesSwitchedOn(int channels) noexcept
{
    Running now;
    now.filter = filterOn;
    now.phaser = phaserOn;
    now.cab = cabIrOn;
    now.growl = growlAmt > 0.001f;
    now.octave = octOn;
    now.sub = subLevel > 0.001f;
    now.gtrOct = gtrOctAmt > 0.001f;
    now.ownLow1 = channels == 2 && ! monoLow;

    if (now.filter && ! running.filter)
    {
        svfIc1 = {};
        svfIc2 = {};
        filtEnv = 0.0f;
    }
    if (now.phaser && ! running.phaser)
        for (auto& ch : phaserState)
            ch.fill(0.0f);
    if (now.cab && ! running.cab)
        cab.clear();
    if (now.growl && ! running.growl)
        for (auto& f : growlBp)
            f.reset();
    if (now.octave && ! running.octave)
    {
        octTrackLp.reset();
        octPrev = 0.0f;
        octSign = 1.0f;
        octEnv = 0.0f;
        octUpDc = 0.0f;
    }
    if (now.sub && ! running.sub)
    {
        subTrackLp.reset();
        subSmoothLp.reset();
        subSign = 1.0f;
        subEnv = 0.0f;
        subPrev = 0.0f;
    }
    if (now.gtrOct && ! running.gtrOct)
    {
        gtrOctHp.reset();
        gtrOctLp.reset();
        gtrOctEnv = 0.0f;
    }
    // Channel 1's own band went unfollowed while the low band was shared: it starts from
    // the shared band, which channel 0 carries on from as well.
    if (now.ownLow1 && ! running.ownLow1)
        crossLow[1] = crossLow[0];
    running = now;
}

namespace
{
template <int C, typename V>
BASSE_ALWAYS_INLINE void runSections(const basse::BlockBiquad& design, basse::Biquad* sections, float* const* in, float* const* out,
                        int len) noexcept
{
    float s1[2], s2[2]; // C is 1 or 2
    for (int k = 0; k < C; ++k)
    {
        s1[k] = sections[k].s1;
        s2[k] = sections[k].s2;
    }
    design.run<C, V>(s1, s2, in, out, len);
    for (int k = 0; k < C; ++k)
    {
        sections[k].s1 = s1[k];
        sections[k].s2 = s2[k];
    }
}

template <typename V>
BASSE_ALWAYS_INLINE void runSection(const basse::BlockBiquad& design, basse::Biquad& section, const float* in, float* out,
                       int len) noexcept
{
    design.run<1, V>(&section.s1, &section.s2, &in, &out, len);
}

// Sections in series (see basse::runSeries), with their states in the sections: stage n
// of channel c is sections[n][c].
template <int C, typename V, std::size_t N>
BASSE_ALWAYS_INLINE void runSeries(const basse::BlockBiquad* const (&designs)[N], basse::Biquad* const (&sections)[N],
                                   const float* const (&in)[N][2], float* const (&out)[N][2], int len) noexcept
{
    float s1[N][2], s2[N][2];
    for (std::size_t n = 0; n < N; ++n)
        for (int k = 0; k < C; ++k)
        {
            s1[n][k] = sections[n][k].s1;
            s2[n][k] = sections[n][k].s2;
        }
    basse::runSeries<C, V, N>(designs, s1, s2, in, out, len);
    for (std::size_t n = 0; n < N; ++n)
        for (int k = 0; k < C; ++k)
        {
            sections[n][k].s1 = s1[n][k];
            sections[n][k].s2 = s2[n][k];
        }
}
} // namespace

// The chain is built twice: for the CPU the plug-in was compiled for, and for CPUs with
// AVX2 and FMA (eight lanes, fused multiply-adds), chosen when the engine is constructed.
// Only the chunk's body is inlined into the wide build; anything it calls out of line
// runs the portable code, so the wide build never runs on a CPU without those units.
template <int C>
void BasseEngine::runChunk(float* out0, float* out1, int len, bool keyed, int keyLen) noexcept
{
    if (wide)
        runChunkWide<C>(out0, out1, len, keyed, keyLen);
    else
        runChunkBody<C, basse::block::Pair>(out0, out1, len, keyed, keyLen);
}

template <int C>
__attribute__((target("avx2,fma"))) void BasseEngine::runChunkWide(float* out0, float* out1, int len, bool keyed,
                                                                   int keyLen) noexcept
{
    runChunkBody<C, basse::block::V8>(out0, out1, len, keyed, keyLen);
}

template <int C, typename V>
BASSE_ALWAYS_INLINE void BasseEngine::runChunkBody(float* out0, float* out1, int len, bool keyed, int keyLen) noexcept
{
    auto& c = chunk;
    float* const io[2] = { out0, out1 };
    float* const x[2] = { c.x[0], c.x[1] };
    float* const s[2] = { c.s[0], c.s[1] };
    float* const t[2] = { c.t[0], c.t[1] };
    float* const u[2] = { c.u[0], c.u[1] };
    const auto fs = (float) sampleRate;
    const bool chorusListens = ! chorusBuf[0].empty(), chorusRuns = chorusOn && chorusListens;
    const bool subRuns = running.sub, gtrOctRuns = running.gtrOct, growlRuns = running.growl;
    const bool sharedLow = monoLow && C == 2;
    // Loops that treat each sample on its own run over whole vectors: the chunk's buffers
    // have room, and a loop with a scalar remainder could round its last samples
    // differently from the same samples inside a longer block. (The lanes past len hold
    // finite leftovers and are never used.)
    const int lenV = (len + basse::kStep - 1) / basse::kStep * basse::kStep;

    for (int k = 0; k < C; ++k)
        for (int j = 0; j < len; ++j)
            c.x[k][j] = basse::sanitiseInput(io[k][j]);

    // Shared steps, once per sample for both channels. Every smoothed value advances.
    const bool pumpMayRun = pumpDepthSmooth.isSmoothing() || pumpDepthSmooth.getTargetValue() > 0.001f;
    using basse::Ramp;
    Ramp::take<4>({ &fuzzDriveSmooth, &compThreshSmooth, &compRatioSmooth, &gtrLevelSmooth },
                  { c.drive, c.thresh, c.ratio, c.gtrLevel }, len);
    Ramp::take<4>({ &pumpDepthSmooth, &outGainSmooth, &mixSmooth, &blendSmooth }, { c.depth, c.outGain, c.mix, c.blend },
                  len);
    Ramp::take<4>({ &cutoffSmooth, &resoSmooth, &envAmtSmooth, &octSubSmooth }, { c.cutoff, c.reso, c.envAmt, c.octSub },
                  len);
    Ramp::take<4>({ &octUpSmooth, &gritDriveSmooth, &gritMixSmooth, &chorusDepthSmooth },
                  { c.octUp, c.gritDrive, c.gritMix, c.chorusDepth }, len);
    Ramp::take<3>({ &chorusMixSmooth, &phaserDepthSmooth, &phaserMixSmooth }, { c.chorusMix, c.phaserDepth, c.phaserMix },
                  len);

    for (int j = 0; j < lenV; ++j)
    {
        const float x0 = c.x[0][j];
        const float x1 = C == 2 ? c.x[1][j] : x0;
        c.peak[j] = C == 2 ? std::max(std::abs(x0), std::abs(x1)) : std::abs(x0);
        c.mid[j] = (x0 + x1) * 0.5f;
        c.am[j] = std::abs(c.mid[j]);
    }

    // The tracking filters of the octave generators first: their flip-flops join the
    // detectors' loop below.
    if (octOn)
        runSection<V>(octTrackBlk, octTrackLp, c.mid, c.octTracked, len);
    if (subRuns)
        runSection<V>(subTrackBlk, subTrackLp, c.mid, c.subTracked, len);

    // The sample-by-sample recurrences that cannot run in steps (their coefficient or
    // sign depends on the signal) in one loop, so that their chains overlap, with their
    // states in locals: the compressor's and the filter's envelope followers, and the sign
    // of each octave generator, which flips on each upward zero crossing of the tracked mid.
    {
        float env = compEnv, fEnv = filtEnv, oPrev = octPrev, oSign = octSign, sPrev = subPrev, sSign = subSign;
        const float att = compAttack, rel = compRelease, fAtt = filtAttack, fRel = filtRelease;
        for (int j = 0; j < len; ++j)
        {
            const float peak = c.peak[j];
            env += (peak - env) * (peak > env ? att : rel);
            c.env[j] = env;
            if (filterOn)
            {
                fEnv += (peak - fEnv) * (peak > fEnv ? fAtt : fRel);
                c.filtEnv[j] = fEnv;
            }
            if (octOn)
            {
                const float tracked = c.octTracked[j];
                if (tracked > 0.0f && oPrev <= 0.0f)
                    oSign = -oSign;
                oPrev = tracked;
                c.octSign[j] = oSign;
            }
            if (subRuns)
            {
                const float tracked = c.subTracked[j];
                if (tracked > 0.0f && sPrev <= 0.0f)
                    sSign = -sSign;
                sPrev = tracked;
                c.subSign[j] = sSign;
            }
        }
        compEnv = env;
        if (filterOn)
            filtEnv = fEnv;
        if (octOn)
            octPrev = oPrev, octSign = oSign;
        if (subRuns)
            subPrev = sPrev, subSign = sSign;
    }

    // Compressor gain for each detector level, then the gain's own glide.
    for (int j = 0; j < lenV; ++j)
    {
        const float envLevel = c.env[j] + 1.0e-6f;
        const float lev = envLevel > 0.0f ? 8.68588963807f * basse::log(envLevel) : -200.0f; // 20 log10
        const float over = (lev > -100.0f ? lev : -100.0f) - c.thresh[j];
        // A ratio below 1 would expand: the ratio counts as 1 at least (a low Comp Trim, and
        // the ramp up from 0 after the first prepare).
        const float gdb = (1.0f / std::max(c.ratio[j], 1.0f) - 1.0f) * over;
        const float reduced = gdb > -100.0f ? basse::exp(gdb * kDbToNeper) : 0.0f; // 10^(gdb / 20)
        c.scratch[j] = over > 0.0f ? reduced : 1.0f;
    }
    compGainBlk.run<V>(compGain, c.scratch, c.compGain, len);

    // Pump gain: from the side-chain's level while it lasts, else from the tempo phase.
    // The phase and the detector run sample by sample; the exponential a vector at a time.
    if (pumpMayRun)
    {
        const float invShape = 1.0f / pumpShape;
        // A ramp is monotonic, so its ends tell whether the pump runs at every sample.
        const bool runsThroughout = c.depth[0] > 0.001f && c.depth[len - 1] > 0.001f;
        float phase = pumpPhase, detector = scEnv;
        const float inc = pumpInc;
        if (runsThroughout && ! keyed && basse::staysBelowOne(phase, inc, len))
            for (int j = 0; j < len; ++j)
            {
                phase += inc;
                c.scratch[j] = 1.0f;
                c.scratch2[j] = -phase * invShape;
            }
        else
            for (int j = 0; j < len; ++j)
            {
                float scale = 1.0f, exponent = 0.0f;
                if (c.depth[j] > 0.001f)
                {
                    if (keyed && j < keyLen)
                    {
                        const float level = c.keyLevel[j];
                        detector += (level - detector) * (level > detector ? scAttack : scRelease);
                        if (4.0f * detector < 1.0f)
                            scale = 4.0f * detector;
                    }
                    else
                    {
                        phase += inc;
                        if (phase >= 1.0f)
                            phase -= 1.0f;
                        exponent = -phase * invShape;
                    }
                }
                c.scratch[j] = scale;
                c.scratch2[j] = exponent;
            }
        pumpPhase = phase;
        scEnv = detector;
        for (int j = 0; j < lenV; ++j)
        {
            const float depth = c.depth[j];
            const float ducked = 1.0f - depth * c.scratch[j] * basse::exp(c.scratch2[j]);
            c.pumpGain[j] = depth > 0.001f ? ducked : 1.0f;
        }
    }
    else
        std::fill(c.pumpGain, c.pumpGain + len, 1.0f);

    if (sharedLow)
        crossBlk.run<V>(crossLow[0], c.mid, c.monoLow, len);

    // Envelope filter coefficients: the envelope sweeps the cutoff up to four octaves either
    // way, fully from a level of 1/3 up.
    if (filterOn)
    {
        const auto maxCutoff = (float) (basse::kTopDesignFraction * fs);
        for (int j = 0; j < lenV; ++j)
        {
            const float fc = c.cutoff[j] * basse::exp2(4.0f * c.envAmt[j] * std::min(3.0f * c.filtEnv[j], 1.0f));
            c.scratch[j] = std::min(std::max(fc, 30.0f), maxCutoff);
        }
        filtCutoff = c.scratch[len - 1];
        // The state-variable filter's coefficients for each sample (basse::svfDesign).
        const float piOverFs = juce::MathConstants<float>::pi / fs;
        for (int j = 0; j < lenV; ++j)
        {
            float n, d;
            basse::tanFirstQuadrant(piOverFs * c.scratch[j], n, d);
            const auto k = basse::svfFromTan(n, d, c.reso[j]);
            c.svfA1[j] = k.a1;
            c.svfA2[j] = k.a2;
            c.svfA3[j] = k.a3;
            c.svfDamp[j] = k.damping;
            c.svfM11[j] = k.m11;
            c.svfM22[j] = k.m22;
        }
    }

    // Octave generator: a square an octave down from the sign flip on each upward zero
    // crossing of the tracked mid, and the rectified mid less its slow mean an octave up.
    if (octOn)
    {
        octEnvBlk.run<V>(octEnv, c.am, c.scratch, len);
        for (int j = 0; j < lenV; ++j)
            c.scratch2[j] = 2.0f * c.am[j];
        octUpDcBlk.run<V>(octUpDc, c.scratch2, c.octSig, len);
        for (int j = 0; j < lenV; ++j)
            c.octSig[j] = (c.scratch2[j] - c.octSig[j]) * c.octUp[j]
                          + c.octSub[j] * basse::tanh(c.scratch[j] * c.octSign[j] * 1.6f);
    }

    // LFO phases advance whether or not their stages run.
    {
        const float chorusStep = chorusRateHz / fs, phaserStep = phaserRateHz / fs;
        float cp = chorusPhase, pp = phaserPhase;
        if (basse::staysBelowOne(cp, chorusStep, len) && basse::staysBelowOne(pp, phaserStep, len))
            for (int j = 0; j < len; ++j)
            {
                c.chorusPhase[j] = cp += chorusStep;
                c.phaserPhase[j] = pp += phaserStep;
            }
        else
            for (int j = 0; j < len; ++j)
            {
                cp += chorusStep;
                if (cp >= 1.0f)
                    cp -= 1.0f;
                pp += phaserStep;
                if (pp >= 1.0f)
                    pp -= 1.0f;
                c.chorusPhase[j] = cp;
                c.phaserPhase[j] = pp;
            }
        chorusPhase = cp;
        phaserPhase = pp;
    }
    if (chorusRuns)
        for (int k = 0; k < C; ++k)
            for (int j = 0; j < lenV; ++j)
                c.chorusDelay[k][j] =
                    basse::chorusDelay(basse::sinTwoPi(c.chorusPhase[j] + 0.5f * (float) k), c.chorusDepth[j], fs);
    if (phaserOn)
        for (int j = 0; j < lenV; ++j)
        {
            const float coef = basse::phaserCoef(basse::sinTwoPi(c.phaserPhase[j]), c.phaserDepth[j]);
            c.phaserCoef[j] = coef;
            c.phaserKeep[j] = 1.0f - coef * coef;
        }

    // Sub octave: the same flip-flop from a lower tracking filter, smoothed.
    if (subRuns)
    {
        subEnvBlk.run<V>(subEnv, c.am, c.scratch, len);
        for (int j = 0; j < lenV; ++j)
            c.scratch[j] = basse::tanh(c.scratch[j] * c.subSign[j] * 2.2f);
        runSection<V>(subSmoothBlk, subSmoothLp, c.scratch, c.subSig, len);
        for (int j = 0; j < lenV; ++j)
            c.subSig[j] *= subLevel;
    }
    else
        std::fill(c.subSig, c.subSig + len, 0.0f);

    // Guitar octave texture: the rectified mid's rise over its follower, shaped and banded.
    if (gtrOctRuns)
    {
        for (int j = 0; j < lenV; ++j)
            c.scratch2[j] = 2.0f * c.am[j];
        gtrOctEnvBlk.run<V>(gtrOctEnv, c.scratch2, c.scratch, len);
        for (int j = 0; j < lenV; ++j)
        {
            const float e = c.drive[j];
            const float kg = e > 8.0f ? 5.4f : 0.35f * e + 2.6f;
            c.scratch[j] = basse::tanh((c.scratch2[j] - c.scratch[j]) * kg);
        }
        runSeries<1, V, 2>({ &gtrOctHpBlk, &gtrOctLpBlk }, { &gtrOctHp, &gtrOctLp }, { { c.scratch }, { c.scratch } },
                        { { c.scratch }, { c.gOct } }, len);
        for (int j = 0; j < lenV; ++j)
            c.gOct[j] *= gtrOctAmt;
    }
    else
        std::fill(c.gOct, c.gOct + len, 0.0f);

    for (int j = 0; j < lenV; ++j)
    {
        const float b = c.blend[j];
        c.bassW[j] = 1.0f - 0.4f * b;
        c.gtrW[j] = 1.5f * b;
        c.wetTrim[j] = 0.17f - 0.07f * b;
        // Fuzz drive: below 1 it acts as 1; the second stage fades in from 3 to 15.
        const float dr = std::max(c.drive[j], 1.0f);
        c.drive[j] = dr;
        c.stage2[j] = juce::jlimit(0.0f, 1.0f, (dr - 3.0f) / 12.0f);
    }
    // The fuzz's output normalisation, (max(1, W(0.3 dr) / 0.3))^0.28, depends on the drive
    // alone: its reciprocal is kept for the last drive, and while the drive ramps it is
    // worked out a vector at a time as e^(-0.28 ln(..)).
    if (c.drive[0] == normDrive && c.drive[len - 1] == normDrive) // a ramp is monotonic
        std::fill(c.norm, c.norm + lenV, normValue);
    else
    {
        for (int j = 0; j < lenV; ++j)
            c.norm[j] = basse::exp(-0.28f * basse::log(std::max(1.0f, basse::fuzzShape(0.3f * c.drive[j]) / 0.3f)));
        normDrive = c.drive[len - 1];
        normValue = c.norm[len - 1];
    }

    // Subsonic cut, compression, octave generator and crossover.
    dcBlk.run<C, V>(dcState.data(), x, t, len);
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < lenV; ++j)
        {
            const float y = c.compGain[j] * (c.x[k][j] - c.t[k][j]);
            c.s[k][j] = octOn ? y + c.octSig[j] : y;
        }
    if (sharedLow)
        for (int k = 0; k < C; ++k)
            std::copy(c.monoLow, c.monoLow + len, c.low[k]);
    else
    {
        float* const low[2] = { c.low[0], c.low[1] };
        crossBlk.run<C, V>(crossLow.data(), s, low, len);
    }
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < lenV; ++j)
            c.s[k][j] -= c.low[k][j]; // the high band

    // Guitar rig: two-stage fuzz (the second stage weighs 0 below a drive of 3, which
    // leaves the first stage's value exactly) plus the octave texture. The stages run as
    // two passes: in one pass each vector waiting for both of its shapers in turn keeps the
    // processor from reaching far enough ahead to overlap the next vectors.
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < lenV; ++j)
            c.u[k][j] = basse::fuzzShape(c.s[k][j] * c.drive[j]);
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < lenV; ++j)
        {
            const float s1 = c.u[k][j];
            const float w2 = c.stage2[j];
            const float fz = (1.0f - w2) * s1 + w2 * basse::fuzzShape(1.8f * s1);
            c.gtr[k][j] = (fz * c.norm[j] + c.gOct[j]) * c.gtrLevel[j];
        }

    // Bass rig: clean low band, driven high band with its growl, sub octave.
    if (growlRuns)
    {
        runSeries<C, V, 2>({ &driveBlk, &growlBlk }, { driveLp.data(), growlBp.data() }, { { s[0], s[1] }, { t[0], t[1] } },
                        { { t[0], t[1] }, { u[0], u[1] } }, len);
        const float growlGain = 11.0f * growlAmt + 2.0f;
        for (int k = 0; k < C; ++k)
            for (int j = 0; j < lenV; ++j)
                c.t[k][j] = 1.7f * basse::tanh(c.t[k][j] * bassDriveGain)
                            + growlAmt * 1.5f * basse::tanh(growlGain * c.u[k][j]);
    }
    else
    {
        runSections<C, V>(driveBlk, driveLp.data(), s, t, len);
        for (int k = 0; k < C; ++k)
            for (int j = 0; j < lenV; ++j)
                c.t[k][j] = 1.7f * basse::tanh(c.t[k][j] * bassDriveGain);
    }

    if (cabIrOn)
    {
        if (C == 2)
            cab.processPair(c.gtr[0], c.gtr[1], len);
        else
            cab.process(0, c.gtr[0], len);
        for (int k = 0; k < C; ++k)
            for (int j = 0; j < lenV; ++j)
                c.gtr[k][j] *= 1.95f;
    }

    // Blend and tone: body, presence, cabinet low-pass.
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < lenV; ++j)
        {
            const float bass = 3.0f * c.low[k][j] + c.t[k][j] + 2.0f * c.subSig[j];
            c.s[k][j] = bass * c.bassW[j] + c.gtr[k][j] * c.gtrW[j];
        }
    runSeries<C, V, 3>({ &bodyBlk, &presBlk, &cabLpBlk }, { bodyPeak.data(), presPeak.data(), cabLp.data() },
                    { { s[0], s[1] }, { s[0], s[1] }, { s[0], s[1] } }, { { s[0], s[1] }, { s[0], s[1] }, { s[0], s[1] } },
                    len);

    if (gritOn)
        for (int k = 0; k < C; ++k)
            for (int j = 0; j < lenV; ++j)
            {
                const float v = c.s[k][j];
                const float gD = c.gritDrive[j], gM = c.gritMix[j];
                const float dd = v * (9.0f * gD + 1.0f);
                const float soft = basse::tanh(0.12f * dd * dd + dd);
                const float hard = juce::jlimit(-1.0f, 1.0f, 0.8f * dd) * gritChar;
                const float shaped = ((1.0f - gritChar) * soft + hard) / (2.2f * gD + 1.0f);
                c.s[k][j] = shaped * gM + (1.0f - gM) * v;
            }

    // The state-variable filter, both channels in one pass with their states in locals.
    if (filterOn)
    {
        float ic1[2] = { svfIc1[0], svfIc1[1] }, ic2[2] = { svfIc2[0], svfIc2[1] };
        const int mode = filterMode;
        for (int j = 0; j < len; ++j)
        {
            basse::SvfCoefs k;
            k.a1 = c.svfA1[j], k.a2 = c.svfA2[j], k.a3 = c.svfA3[j], k.damping = c.svfDamp[j];
            k.m11 = c.svfM11[j], k.m22 = c.svfM22[j];
            for (int ch = 0; ch < C; ++ch)
                c.s[ch][j] = basse::svfStep(ic1[ch], ic2[ch], c.s[ch][j], k, mode);
        }
        for (int k = 0; k < C; ++k)
        {
            svfIc1[(size_t) k] = ic1[k];
            svfIc2[(size_t) k] = ic2[k];
        }
    }

    if (chorusRuns && ! chorusWritesFirst)
    {
        const int chorusLen = (int) chorusBuf[0].size();
        for (int k = 0; k < C; ++k)
        {
            float* line = chorusBuf[(size_t) k].data();
            int pos = chorusPos[(size_t) k];
            for (int j = 0; j < len; ++j)
                c.s[k][j] = basse::chorusStep(line, chorusLen, pos, c.s[k][j], c.chorusDelay[k][j], c.chorusMix[j]);
            chorusPos[(size_t) k] = pos;
        }
    }
    else if (chorusListens)
    {
        // The chunk goes into the line first (off, the chorus still writes its line and
        // nothing more, so that switched on again it delays what is playing now, never
        // what it held when it stopped). Every read then lies at least 0.5 ms back and,
        // the line being longer than the longest delay and a chunk, never on a sample
        // of this chunk still ahead of it: the reads are those chorusStep makes.
        const int chorusLen = (int) chorusBuf[0].size();
        for (int k = 0; k < C; ++k)
        {
            float* line = chorusBuf[(size_t) k].data();
            const int start = chorusPos[(size_t) k];
            int pos = start;
            for (int j = 0; j < len;)
            {
                const int run = std::min(len - j, chorusLen - pos);
                std::copy(c.s[k] + j, c.s[k] + j + run, line + pos);
                j += run;
                pos += run;
                if (pos == chorusLen)
                    pos = 0;
            }
            chorusPos[(size_t) k] = pos;
            if (! chorusRuns)
                continue;
            const auto lineLen = (float) chorusLen;
            for (int j = 0; j < lenV; ++j)
            {
                const int at = start + j < chorusLen ? start + j : start + j - chorusLen;
                float r = (float) at - c.chorusDelay[k][j];
                r = r < 0.0f ? r + lineLen : r;
                const int i = (int) r;
                c.chorusFrac[j] = r - (float) i;
                const int i0 = i < chorusLen ? i : i - chorusLen; // r may round up to the length
                c.chorusIndex[0][j] = i0;
                c.chorusIndex[1][j] = i0 + 1 < chorusLen ? i0 + 1 : 0;
            }
            for (int j = 0; j < len; ++j)
            {
                c.chorusTap[0][j] = line[c.chorusIndex[0][j]];
                c.chorusTap[1][j] = line[c.chorusIndex[1][j]];
            }
            for (int j = 0; j < lenV; ++j)
            {
                const float a = c.chorusTap[0][j], b = c.chorusTap[1][j], m = c.chorusMix[j];
                c.s[k][j] = c.s[k][j] * (1.0f - 0.5f * m) + (a + c.chorusFrac[j] * (b - a)) * m;
            }
        }
    }

    // Phaser (basse::phaserStep): both channels in one pass, so their chains overlap.
    if (phaserOn)
    {
        float st[2][4];
        for (int k = 0; k < C; ++k)
            for (int i = 0; i < 4; ++i)
                st[k][i] = phaserState[(size_t) k][(size_t) i];
        for (int j = 0; j < len; ++j)
            for (int k = 0; k < C; ++k)
                c.s[k][j] = basse::phaserStep(st[k], c.s[k][j], c.phaserCoef[j], c.phaserKeep[j], c.phaserMix[j]);
        for (int k = 0; k < C; ++k)
            for (int i = 0; i < 4; ++i)
                phaserState[(size_t) k][(size_t) i] = st[k][i];
    }

    // Transient emphasis (up to +45 % while the fast follower leads the slow one), final
    // low-pass, pump and level trim, soft clip, dry/wet mix and output gain.
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < lenV; ++j)
            c.u[k][j] = std::abs(c.s[k][j]);
    transFastBlk.run<C, V>(transFast.data(), u, t, len);
    transSlowBlk.run<C, V>(transSlow.data(), u, u, len);
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < lenV; ++j)
        {
            const float lead = c.t[k][j] - c.u[k][j];
            const float v = c.s[k][j];
            c.s[k][j] = lead > 0.0f ? v * (1.0f + 0.45f * std::min(7.0f * lead, 1.0f)) : v;
        }
    runSections<C, V>(outBlk, outLp.data(), s, s, len);
    // The DC blocker's two sections, each the signal less its own one-pole low-pass.
    wetDcBlk.run<C, V, true>(wetDc1.data(), s, s, len);
    wetDcBlk.run<C, V, true>(wetDc2.data(), s, s, len);
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < lenV; ++j)
        {
            const float z = basse::softClip(c.s[k][j] * c.pumpGain[j] * c.wetTrim[j]);
            c.t[k][j] = ((1.0f - c.mix[j]) * c.x[k][j] + c.mix[j] * z) * c.outGain[j];
        }
    // Computed in the chunk's own (aligned) buffers and copied out, so that which samples
    // a vectorised loop peels off, and so its rounding, never depends on where the host's
    // buffers lie.
    for (int k = 0; k < C; ++k)
        std::copy(c.t[k], c.t[k] + len, io[k]);
}
