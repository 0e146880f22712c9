#include "BasseEngine.h"

#include <cmath>

namespace
{
inline float clamp01(float x) noexcept { return juce::jlimit(0.0f, 1.0f, x); }

// One-pole coefficient for a time constant, as every follower here uses it.
inline float onePoleForSeconds(double seconds, double fs) noexcept
{
    return (float) (1.0 - std::exp(-1.0 / (seconds * fs)));
}

inline float dbToGain(float db) noexcept { return db > -100.0f ? std::pow(10.0f, db / 20.0f) : 0.0f; }
} // namespace

BasseEngine::BasseEngine()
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

    auto design = [](Filter& f, const std::array<float, 6>& c) {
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
    pumpPhase = 0.0;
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

void BasseEngine::loadCabIR()
{
    // The cabinet response is built with the signal chain; until then the stage is empty
    // (the convolution passes its input through).
    cabIrTaps.clear();
    for (auto& h : cabHist)
        h.clear();
    cabPos = {};
}

void BasseEngine::process(juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* /*sideChain*/)
{
    const int n = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (n == 0 || numSamples == 0)
        return;

    updateControlRate();

    // The signal chain is not wired in yet: the wet path is the input itself, so only the
    // smoothed mix and output level act.
    const int channels = std::min(n, 2);
    for (int j = 0; j < numSamples; ++j)
    {
        for (auto* sv : rampedValues())
            sv->getNextValue();
        cutoffSmooth.getNextValue();
        const float m = mixSmooth.getCurrentValue();
        const float g = outGainSmooth.getCurrentValue();
        for (int k = 0; k < channels; ++k)
        {
            const float x = buffer.getSample(k, j);
            const float z = x;
            buffer.setSample(k, j, ((1.0f - m) * x + m * z) * g);
        }
    }
}
