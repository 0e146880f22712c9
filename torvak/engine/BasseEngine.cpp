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

} // namespace

BasseEngine::BasseEngine() : dot(&basse::dotKernels())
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

    dcCoef = (float) (1.0 - std::exp(-175.9292 / fs));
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
    design(octTrackLp, ArrayCoefs::makeLowPass(fs, 180.0f, 0.7f));
    for (size_t k = 0; k < 2; ++k)
    {
        design(outLp[k], ArrayCoefs::makeLowPass(fs, 4600.0f));
        design(driveLp[k], ArrayCoefs::makeLowPass(fs, 2800.0f));
        design(growlBp[k], ArrayCoefs::makeBandPass(fs, 780.0f, 0.9f));
        cabLp[k].reset();
        bodyPeak[k].reset();
        presPeak[k].reset();
    }
    design(subTrackLp, ArrayCoefs::makeLowPass(fs, 130.0f));
    design(subSmoothLp, ArrayCoefs::makeLowPass(fs, 75.0f));
    design(gtrOctHp, ArrayCoefs::makeHighPass(fs, 220.0f));
    design(gtrOctLp, ArrayCoefs::makeLowPass(fs, 3500.0f));

    const auto chorusLen = (size_t) std::floor(0.03 * fs) + 8;
    for (auto& line : chorusBuf)
        line.assign(chorusLen, 0.0f);

    subSign = 1.0f;
    subEnv = 0.0f;
    subPrev = 0.0f;
    gtrOctEnv = 0.0f;
    lastCabHz = -1.0f;
    lastBodyDb = 999.0f;
    lastPresDb = 999.0f;

    loadCabIR();
    reset();
}

void BasseEngine::reset()
{
    dcState = {};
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
    const float bassShape = std::pow(bassAmt, 0.6f);
    const float fuzzAmt = std::pow(clamp01(p.gtrFuzz) * dirtAmt, 0.6f);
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
    gtrLevelSmooth.setTargetValue(dbToGain(3.0f - 5.0f * std::pow(fuzzAmt, 0.42f)));
    cabHz = (3500.0f * biteAmt + 1700.0f) * p.cabTrim;
    bodyDb = 7.0f * bassShape + p.bodyDb;
    presDb = -2.0f * fuzzAmt + 5.0f * biteAmt + p.presDb;
    pumpDepthSmooth.setTargetValue(clamp01(p.pump) * 0.8f);
    outGainSmooth.setTargetValue(dbToGain(p.outDb));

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
    const double crossF = juce::jlimit(60.0, 800.0, (double) p.crossHz);
    crossCoef = (float) (1.0 - std::exp(-juce::MathConstants<double>::twoPi * crossF / fs));
    scAttack = onePoleForSeconds(p.scAttackMs > 0.5f ? p.scAttackMs * 0.001 : 0.0005, fs);
    scRelease = onePoleForSeconds(p.scReleaseMs > 5.0f ? p.scReleaseMs * 0.001 : 0.005, fs);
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
        assign(*cabLpCoefs, ArrayCoefs::makeLowPass(fs, juce::jlimit(1500.0f, 19000.0f, cabHz), 0.9f));
    }
    if (std::abs(bodyDb - lastBodyDb) > 0.05f)
    {
        lastBodyDb = bodyDb;
        assign(*bodyPeakCoefs, ArrayCoefs::makePeakFilter(fs, 95.0f, 0.8f, dbToGain(bodyDb)));
    }
    if (std::abs(presDb - lastPresDb) > 0.05f)
    {
        lastPresDb = presDb;
        assign(*presPeakCoefs, ArrayCoefs::makePeakFilter(fs, 900.0f, 0.7f, dbToGain(presDb)));
    }
}


void BasseEngine::process(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sideChain)
{
    const int n = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (n == 0 || numSamples == 0)
        return;

    updateControlRate();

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
                level = std::max(level, std::abs(sideChain->getReadPointer(ch)[at + j]));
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

template <int C>
void BasseEngine::runChunk(float* out0, float* out1, int len, bool keyed, int keyLen) noexcept
{
    auto& c = chunk;
    float* const io[2] = { out0, out1 };
    const auto fs = (float) sampleRate;
    const float maxCutoff = 0.45f * fs;
    const float twoPi = juce::MathConstants<float>::twoPi;
    const float chorusStep = chorusRateHz / fs, phaserStep = phaserRateHz / fs;
    const int chorusLen = (int) chorusBuf[0].size();
    const bool chorusRuns = chorusOn && chorusLen > 0;
    const bool subRuns = subLevel > 0.001f, gtrOctRuns = gtrOctAmt > 0.001f, growlRuns = growlAmt > 0.001f;
    const bool sharedLow = monoLow && C == 2;

    for (int k = 0; k < C; ++k)
        std::copy(io[k], io[k] + len, c.x[k]);

    // Shared steps, once per sample for both channels.
    Section::Runner octTrack(octTrackLp), subTrack(subTrackLp);
    for (int j = 0; j < len; ++j)
    {
        const float e = fuzzDriveSmooth.getNextValue();
        const float thresh = compThreshSmooth.getNextValue();
        const float ratio = compRatioSmooth.getNextValue();
        c.gtrLevel[j] = gtrLevelSmooth.getNextValue();
        float depth = pumpDepthSmooth.getNextValue();
        c.outGain[j] = outGainSmooth.getNextValue();
        c.mix[j] = mixSmooth.getNextValue();
        const float blend = blendSmooth.getNextValue();

        const float x0 = c.x[0][j];
        const float x1 = C == 2 ? c.x[1][j] : x0;
        const float peak = C == 2 ? std::max(std::abs(x0), std::abs(x1)) : std::abs(x0);

        compEnv += (peak - compEnv) * (peak > compEnv ? compAttack : compRelease);
        const float envLevel = compEnv + 1.0e-6f;
        const float lev = envLevel > 0.0f ? 20.0f * std::log10(envLevel) : -200.0f;
        const float over = (lev > -100.0f ? lev : -100.0f) - thresh;
        float compTarget = 1.0f;
        if (over > 0.0f)
        {
            const float gdb = (1.0f / ratio - 1.0f) * over;
            compTarget = gdb > -100.0f ? std::exp(gdb * kDbToNeper) : 0.0f; // 10^(gdb / 20)
        }
        compGain += (compTarget - compGain) * 0.2f;
        c.compGain[j] = compGain;

        float pumpGain = 1.0f;
        if (depth > 0.001f)
        {
            if (keyed && j < keyLen)
            {
                const float level = c.keyLevel[j];
                scEnv += (level - scEnv) * (level > scEnv ? scAttack : scRelease);
                if (4.0f * scEnv < 1.0f)
                    depth *= 4.0f * scEnv;
            }
            else
            {
                pumpPhase += pumpInc;
                if (pumpPhase >= 1.0f)
                    pumpPhase -= 1.0f;
                depth *= std::exp(-pumpPhase / pumpShape);
            }
            pumpGain = 1.0f - depth;
        }
        c.pumpGain[j] = pumpGain;

        if (sharedLow)
        {
            crossLow[0] += ((x0 + x1) * 0.5f - crossLow[0]) * crossCoef;
            c.monoLow[j] = crossLow[0];
        }

        const float cutoff = cutoffSmooth.getNextValue();
        const float reso = resoSmooth.getNextValue();
        const float envAmt = envAmtSmooth.getNextValue();
        if (filterOn)
        {
            // The envelope sweeps the cutoff up to four octaves either way, fully from a
            // level of 1/3 up.
            filtEnv += (peak - filtEnv) * (peak > filtEnv ? filtAttack : filtRelease);
            const float fc = cutoff * std::exp2(4.0f * envAmt * std::min(3.0f * filtEnv, 1.0f));
            filtCutoff = std::min(std::max(fc, 30.0f), maxCutoff);
            c.svf[j] = basse::svfDesign(filtCutoff, fs, reso);
        }

        const float octSubLevel = octSubSmooth.getNextValue();
        const float octUpLevel = octUpSmooth.getNextValue();
        if (octOn)
        {
            const float mid = (x0 + x1) * 0.5f;
            const float tracked = octTrack(mid);
            if (tracked > 0.0f && octPrev <= 0.0f)
                octSign = -octSign;
            octPrev = tracked;
            const float a = std::abs(mid);
            octEnv += (a - octEnv) * octEnvCoef;
            octUpDc += (2.0f * a - octUpDc) * 0.0012f;
            c.octArg[j] = octEnv * octSign * 1.6f; // shaped below, a vector at a time
            c.octUp[j] = (2.0f * a - octUpDc) * octUpLevel;
            c.octSubLevel[j] = octSubLevel;
        }

        c.gritDrive[j] = gritDriveSmooth.getNextValue();
        c.gritMix[j] = gritMixSmooth.getNextValue();
        chorusPhase += chorusStep;
        if (chorusPhase >= 1.0f)
            chorusPhase -= 1.0f;
        phaserPhase += phaserStep;
        if (phaserPhase >= 1.0f)
            phaserPhase -= 1.0f;
        const float chorusDepth = chorusDepthSmooth.getNextValue();
        c.chorusMix[j] = chorusMixSmooth.getNextValue();
        const float phaserDepth = phaserDepthSmooth.getNextValue();
        c.phaserMix[j] = phaserMixSmooth.getNextValue();
        if (chorusRuns)
            for (int k = 0; k < C; ++k)
                c.chorusDelay[k][j] =
                    basse::chorusDelay(std::sin(twoPi * (chorusPhase + 0.5f * (float) k)), chorusDepth, fs);
        if (phaserOn)
            c.phaserCoef[j] = basse::phaserCoef(std::sin(twoPi * phaserPhase), phaserDepth);

        const float mid = (x0 + x1) * 0.5f;
        const float am = std::abs(mid);

        if (subRuns)
        {
            const float tracked = subTrack(mid);
            if (tracked > 0.0f && subPrev <= 0.0f)
                subSign = -subSign;
            subEnv += (am - subEnv) * 0.002f;
            subPrev = tracked;
            c.subArg[j] = subEnv * subSign * 2.2f;
        }

        if (gtrOctRuns)
        {
            const float a2 = 2.0f * am;
            gtrOctEnv += (a2 - gtrOctEnv) * 0.03f;
            const float kg = e > 8.0f ? 5.4f : 0.35f * e + 2.6f;
            c.gOctArg[j] = (a2 - gtrOctEnv) * kg;
        }

        c.bassW[j] = 1.0f - 0.4f * blend;
        c.gtrW[j] = 1.5f * blend;
        c.wetTrim[j] = 0.17f - 0.07f * blend;

        // Fuzz drive: below 1 it acts as 1; the second stage fades in from 3 to 15.
        const float dr = std::max(e, 1.0f);
        c.drive[j] = dr;
        c.stage2[j] = juce::jlimit(0.0f, 1.0f, (dr - 3.0f) / 12.0f);
        if (dr != normDrive)
        {
            normDrive = dr;
            normValue = std::pow(std::max(1.0f, basse::fuzzShape(0.3f * dr) / 0.3f), 0.28f);
        }
        c.norm[j] = normValue;
    }

    octTrack.save();
    subTrack.save();

    // The generators' shaping, then the filters after it.
    if (octOn)
        for (int j = 0; j < len; ++j)
            c.octSig[j] = c.octUp[j] + c.octSubLevel[j] * basse::tanh(c.octArg[j]);
    if (subRuns)
    {
        for (int j = 0; j < len; ++j)
            c.subArg[j] = basse::tanh(c.subArg[j]);
        Section::Runner smooth(subSmoothLp);
        for (int j = 0; j < len; ++j)
            c.subSig[j] = smooth(c.subArg[j]) * subLevel;
        smooth.save();
    }
    else
        std::fill(c.subSig, c.subSig + len, 0.0f);
    if (gtrOctRuns)
    {
        for (int j = 0; j < len; ++j)
            c.gOctArg[j] = basse::tanh(c.gOctArg[j]);
        Section::Runner hp(gtrOctHp), lp(gtrOctLp);
        for (int j = 0; j < len; ++j)
            c.gOct[j] = lp(hp(c.gOctArg[j])) * gtrOctAmt;
        hp.save();
        lp.save();
    }
    else
        std::fill(c.gOct, c.gOct + len, 0.0f);

    // Subsonic cut, compression, octave generator and crossover.
    for (int j = 0; j < len; ++j)
        for (int k = 0; k < C; ++k)
        {
            const float x = c.x[k][j];
            dcState[(size_t) k] += (x - dcState[(size_t) k]) * dcCoef;
            float y = c.compGain[j] * (x - dcState[(size_t) k]);
            if (octOn)
                y += c.octSig[j];
            float low;
            if (sharedLow)
                low = c.monoLow[j];
            else
            {
                crossLow[(size_t) k] += (y - crossLow[(size_t) k]) * crossCoef;
                low = crossLow[(size_t) k];
            }
            c.low[k][j] = low;
            c.high[k][j] = y - low;
        }

    // Guitar rig: two-stage fuzz (the second stage weighs 0 below a drive of 3, which
    // leaves the first stage's value exactly) plus the octave texture.
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < len; ++j)
        {
            const float s1 = basse::fuzzShape(c.high[k][j] * c.drive[j]);
            const float w2 = c.stage2[j];
            const float fz = (1.0f - w2) * s1 + w2 * basse::fuzzShape(1.8f * s1);
            c.gtr[k][j] = (fz / c.norm[j] + c.gOct[j]) * c.gtrLevel[j];
        }

    // Bass rig: clean low band, driven high band with its growl, sub octave. The filters
    // run first; the shaping after them has no state and runs a vector at a time.
    {
        Section::Runner drive[2] { Section::Runner(driveLp[0]), Section::Runner(driveLp[1]) };
        Section::Runner growl[2] { Section::Runner(growlBp[0]), Section::Runner(growlBp[1]) };
        for (int j = 0; j < len; ++j)
            for (int k = 0; k < C; ++k)
            {
                const float a1 = drive[k](c.high[k][j]);
                c.s[k][j] = a1;
                if (growlRuns)
                    c.band[k][j] = growl[k](a1);
            }
        for (int k = 0; k < C; ++k)
        {
            drive[k].save();
            growl[k].save();
        }
    }
    const float growlGain = 11.0f * growlAmt + 2.0f;
    for (int k = 0; k < C; ++k)
    {
        if (growlRuns)
            for (int j = 0; j < len; ++j)
                c.s[k][j] = 1.7f * basse::tanh(c.s[k][j] * bassDriveGain)
                            + growlAmt * 1.5f * basse::tanh(growlGain * c.band[k][j]);
        else
            for (int j = 0; j < len; ++j)
                c.s[k][j] = 1.7f * basse::tanh(c.s[k][j] * bassDriveGain);
        for (int j = 0; j < len; ++j)
            c.bass[k][j] = 3.0f * c.low[k][j] + c.s[k][j] + 2.0f * c.subSig[j];
    }

    if (cabIrOn)
        for (int k = 0; k < C; ++k)
        {
            cabBlock(k, c.gtr[k], len);
            for (int j = 0; j < len; ++j)
                c.gtr[k][j] *= 1.95f;
        }

    // Blend and tone: body, presence, cabinet low-pass.
    {
        Section::Runner body[2] { Section::Runner(bodyPeak[0]), Section::Runner(bodyPeak[1]) };
        Section::Runner pres[2] { Section::Runner(presPeak[0]), Section::Runner(presPeak[1]) };
        Section::Runner cab[2] { Section::Runner(cabLp[0]), Section::Runner(cabLp[1]) };
        for (int j = 0; j < len; ++j)
            for (int k = 0; k < C; ++k)
            {
                const float s = c.bass[k][j] * c.bassW[j] + c.gtr[k][j] * c.gtrW[j];
                c.s[k][j] = cab[k](pres[k](body[k](s)));
            }
        for (int k = 0; k < C; ++k)
        {
            body[k].save();
            pres[k].save();
            cab[k].save();
        }
    }

    if (gritOn)
        for (int k = 0; k < C; ++k)
            for (int j = 0; j < len; ++j)
            {
                const float s = c.s[k][j];
                const float gD = c.gritDrive[j], gM = c.gritMix[j];
                const float dd = s * (9.0f * gD + 1.0f);
                const float soft = basse::tanh(0.12f * dd * dd + dd);
                const float hard = juce::jlimit(-1.0f, 1.0f, 0.8f * dd) * gritChar;
                const float shaped = ((1.0f - gritChar) * soft + hard) / (2.2f * gD + 1.0f);
                c.s[k][j] = shaped * gM + (1.0f - gM) * s;
            }

    if (filterOn)
        for (int j = 0; j < len; ++j)
            for (int k = 0; k < C; ++k)
                c.s[k][j] = basse::svfStep(svfIc1[(size_t) k], svfIc2[(size_t) k], c.s[k][j], c.svf[j], filterMode);

    if (chorusRuns)
        for (int j = 0; j < len; ++j)
            for (int k = 0; k < C; ++k)
                c.s[k][j] = basse::chorusStep(chorusBuf[(size_t) k].data(), chorusLen, chorusPos[(size_t) k], c.s[k][j],
                                              c.chorusDelay[k][j], c.chorusMix[j]);

    if (phaserOn)
        for (int j = 0; j < len; ++j)
            for (int k = 0; k < C; ++k)
                c.s[k][j] = basse::phaserStep(phaserState[(size_t) k], c.s[k][j], c.phaserCoef[j], c.phaserMix[j]);

    // Transient emphasis (up to +45 % while the fast follower leads the slow one), final
    // low-pass, pump and level trim, soft clip, dry/wet mix and output gain.
    Section::Runner out[2] { Section::Runner(outLp[0]), Section::Runner(outLp[1]) };
    for (int j = 0; j < len; ++j)
        for (int k = 0; k < C; ++k)
        {
            const auto kk = (size_t) k;
            float s = c.s[k][j];
            const float a = std::abs(s);
            transFast[kk] += (a - transFast[kk]) * 0.12f;
            transSlow[kk] += (a - transSlow[kk]) * 0.008f;
            const float lead = transFast[kk] - transSlow[kk];
            if (lead > 0.0f)
                s *= 1.0f + 0.45f * std::min(7.0f * lead, 1.0f);
            c.s[k][j] = out[k](s);
        }
    for (int k = 0; k < C; ++k)
        out[k].save();
    for (int k = 0; k < C; ++k)
        for (int j = 0; j < len; ++j)
        {
            const float z = basse::softClip(c.s[k][j] * c.pumpGain[j] * c.wetTrim[j]);
            io[k][j] = ((1.0f - c.mix[j]) * c.x[k][j] + c.mix[j] * z) * c.outGain[j];
        }
}
