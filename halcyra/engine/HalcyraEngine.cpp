#include "HalcyraEngine.h"

#include <cmath>

namespace
{
namespace fast = halcyra::fast;

struct MoodRow
{
    float decay, damping, reverse;
};
constexpr MoodRow kMoods[4] = {
    { 1.15f, 1.3f, 0.7f },
    { 1.0f, 1.0f, 0.9f },
    { 0.55f, 1.1f, 0.35f },
    { 1.25f, 0.68f, 1.7f },
};

// Smear: three short all-pass stages per channel (lengths at 48 kHz). The smear amount sets
// their gain, so the blur never changes the tone or level, only how sharp the attacks are.
// Both channels use the same lengths: the tape voice sums them, and unequal delays would
// comb-filter that sum.
constexpr float kSmearLen48k[3] = { 113.0f, 197.0f, 331.0f };
constexpr float kSmearMaxGain = 0.75f;

// The static generator is seeded, so a render is the same every time.
constexpr juce::int64 kStaticSeed = 0x48616c63;

inline float wrap01(float p) noexcept { return p >= 1.0f ? p - 1.0f : p; }

// Rounds half away from zero (as std::round) without a library call; exact for any float
// the CRT stage can meet.
inline float roundHalfAway(float v) noexcept
{
    const double d = v;
    return (float) (d < 0.0 ? -(double) (long long) (0.5 - d) : (double) (long long) (d + 0.5));
}

inline float onePoleCoef(double hz, double rate) { return (float) (1.0 - std::exp(-2.0 * juce::MathConstants<double>::pi * hz / rate)); }

// Where a reverse head reads within its cycle, as a fraction of the usable buffer. The head
// plays forward at normal speed near the ends of its window (where the window is quiet),
// turns round over a short stretch, runs backwards at normal speed through the middle half
// of the cycle and turns forward again: the middle half plays the last N / 2 samples in
// reverse at their own pitch. The fraction rises from 0 to 1 over the cycle, so the delay
// stays within the buffer, and it jumps back only at the window's zero.
constexpr float kTurn = 0.01f; // half the length of a turn, in cycles

inline float reverseSweep(float phase) noexcept
{
    constexpr float a = 0.25f - kTurn, b = 0.25f + kTurn, c = 0.75f - kTurn, d = 0.75f + kTurn;
    if (phase < a)
        return 0.0f;
    if (phase < b)
        return (phase - a) * (phase - a) / (2.0f * kTurn);
    if (phase < c)
        return 2.0f * phase - 0.5f;
    if (phase < d)
    {
        const float t = phase - c;
        return 1.0f - 2.0f * kTurn + 2.0f * t - t * t / (2.0f * kTurn);
    }
    return 1.0f;
}

inline float softClip(float o) noexcept
{
    const float mag = std::abs(o);
    const float over = mag > 0.85f ? mag - 0.85f : 0.0f;
    const float shaped = std::copysign(0.85f + 0.15f * fast::tanh(over * (1.0f / 0.15f)), o);
    return mag > 0.85f ? shaped : o;
}

inline float allPass(float* buf, int len, int& index, float x, float g) noexcept
{
    const float d = buf[index];
    const float v = x + g * d;
    buf[index] = v;
    if (++index >= len)
        index = 0;
    return d - g * v;
}

constexpr double kTwoPiD = 2.0 * juce::MathConstants<double>::pi;
} // namespace

HalcyraEngine::HalcyraEngine(double rate, int channels) { prepare(rate, 512, channels); }

std::array<HalcyraEngine::Ramp*, 10> HalcyraEngine::allRamps() noexcept
{
    return { &mixRamp,  &outRamp,  &staticRamp,  &shimmerRamp, &sizeRamp,
             &reverseRamp, &predelayRamp, &chorusRamp, &driveRamp, &smearRamp };
}

void HalcyraEngine::prepare(double rate, int, int channels)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    numChannels = juce::jmax(1, channels);
    const auto sr = sampleRate;
    invRate = (float) (1.0 / sr);

    pitchWindow = juce::jmax((int) std::floor(0.15 * sr), 1024);
    pitchBuf.allocate(pitchWindow + 8);
    invPitchWindow = 1.0f / (float) pitchWindow;
    readPhase = wowPhase = flutterPhase = 0.0f;
    fadeCounter = 0;
    wowOsc.setStep(kTwoPiD * 0.6 / sr);
    flutterOsc.setStep(kTwoPiD * 1.3 / sr);

    reverseLen = juce::jmax((int) std::floor(1.3 * sr), 2048);
    reverseBuf.allocate(reverseLen + 8);
    invReverseLen = 1.0f / (float) reverseLen;
    reversePhase = 0.0f;
    reverseWindow.setStep(juce::MathConstants<double>::pi / reverseLen);

    for (int ch = 0; ch < 2; ++ch)
    {
        chorusBuf[(size_t) ch].allocate((int) std::floor(0.05 * sr) + 8);
        chorusPhase[ch] = 0.0f;
        chorusOsc[ch].setStep(kTwoPiD * (ch == 0 ? 0.33 : 0.41) / sr);
        for (int k = 0; k < 3; ++k)
        {
            const double len = kSmearLen48k[k] * (sr / 48000.0);
            smearStages[(size_t) ch][(size_t) k].allocate(juce::jmax(4, (int) std::floor(len)));
        }
    }

    phase60 = phase120 = phaseSwell1 = phaseSwell2 = 0.0f;
    hum60.setStep(kTwoPiD * 60.0 / sr);
    hum120.setStep(kTwoPiD * 120.0 / sr);
    swell1.setStep(kTwoPiD * 1.9 / sr);
    swell2.setStep(kTwoPiD * 5.3 / sr);
    rng.setSeed(kStaticSeed);

    prepareReverb();

    const int rampLen = (int) std::floor(0.05 * sr);
    for (auto* r : allRamps())
        r->reset(rampLen);

    preCoef = onePoleCoef(130.0, sr);
    postCoef = onePoleCoef(105.0, sr);
    warmCoef = onePoleCoef(380.0, sr);
    dcCoef = onePoleCoef(30.0, sr);

    for (int ch = 0; ch < 2; ++ch)
        preLp[ch] = postLp[ch] = warmLp[ch] = 0.0f;
    glueEnv = 0.0f;
    heldL = heldR = 0.0f;
    holdCounter = 0;

    rampsInitialised = false;
    reset();
    anchorOscillators();
}

void HalcyraEngine::reset()
{
    pitchBuf.clear();
    reverseBuf.clear();
    for (auto& b : chorusBuf)
        b.clear();
    for (auto& chain : smearStages)
        for (auto& st : chain)
            st.clear();
    resetReverb();

    hazeLp[0] = hazeLp[1] = 0.0f;
    limEnv = sqEnv = 0.0f;
    rumble = rumbleLp = hiss = drop = 0.0f;
    readPhase = 0.0f;
    fadeCounter = 0;
}

void HalcyraEngine::anchorOscillators() noexcept
{
    wowOsc.anchor(wowPhase);
    flutterOsc.anchor(flutterPhase);
    // The reverse windows turn half as fast as the reverse phase: sin(pi x) and cos(pi x).
    reverseWindow.anchor(0.5f * reversePhase);
    chorusOsc[0].anchor(chorusPhase[0]);
    chorusOsc[1].anchor(chorusPhase[1]);
    hum60.anchor(phase60);
    hum120.anchor(phase120);
    swell1.anchor(phaseSwell1);
    swell2.anchor(phaseSwell2);
    shimWindow.anchor(0.5f * shimPhase);
    for (int j = 0; j < 8; ++j)
    {
        fast::Rotor r;
        r.anchor(linePhase[j]);
        lineCos[j] = r.c;
        lineSin[j] = r.s;
    }
}

void HalcyraEngine::setParams(const HalcyraParams& p)
{
    const auto sr = sampleRate;

    // Haze low-pass: darker as haze and high cut rise.
    const float hx = 1.0f - (0.5f * p.hiCut + 0.5f) * p.haze;
    const float fc = 1600.0f + 13400.0f * juce::jlimit(0.0f, 1.0f, hx);
    hazeCoef = onePoleCoef(fc, sr);

    const auto& mood = kMoods[juce::jlimit(0, 3, p.mood)];
    decayMul = mood.decay;
    dampMul = mood.damping;
    reverseMul = mood.reverse;
    const float u = std::pow(juce::jlimit(0.0f, 1.0f, p.floatAmt), 1.1f);

    setReverbParams(p, u, decayMul, dampMul);

    reverseRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, (0.3f + 0.7f * u) * p.reverse * reverseMul));

    staticRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, p.staticAmt));
    staticTone = juce::jlimit(0.0f, 1.0f, p.staticTone);
    noiseType = juce::jlimit(0, 3, p.noise);

    crtOn = p.crt;
    crtMono = p.crtMono;
    const double rate = juce::jlimit(6000.0, juce::jmax(6000.0, sr), (double) p.crtRate);
    crtHold = juce::jmax(1, (int) std::round(sr / rate));
    crtLevels = std::pow(2.0f, juce::jlimit(4.0f, 16.0f, p.crtBits) - 1.0f);
    crtStep = 1.0f / crtLevels; // a power of two: multiplying by it divides exactly
    squash = juce::jlimit(0.0f, 1.0f, p.squash);

    const float s = juce::jlimit(0.0f, 1.0f, p.slow);
    pitchRatio = std::pow(2.0f, s - 0.5f);
    const float depth = (p.slow < 0.0f || p.slow > 1.0f) ? 1.0f : std::abs(2.0f * (s - 0.5f));
    wobble = juce::jlimit(0.0f, 1.0f, p.wobble);
    warmth = juce::jlimit(0.0f, 1.0f, p.warmth);
    glue = juce::jlimit(0.0f, 1.0f, p.glue);
    pitchActive = depth > 0.02f || wobble > 0.01f;

    chorusRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, p.chorus));
    mixRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, p.mix));
    outRamp.setTargetValue(p.outDb > -100.0f ? juce::Decibels::decibelsToGain(p.outDb, -1000.0f) : 0.0f);

    // Haze Drive pushes the haze stage into a soft saturation; Smear blurs it.
    const float haze = juce::jlimit(0.0f, 1.0f, p.haze);
    driveRamp.setTargetValue(1.0f + 2.4f * haze * (1.1f * juce::jlimit(0.0f, 1.0f, p.hazeDrive) + 0.5f));
    smearRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, (0.6f * haze + 0.4f) * p.smear));

    if (! rampsInitialised)
    {
        for (auto* r : allRamps())
            r->setCurrentAndTargetValue(r->getTargetValue());
        rampsInitialised = true;
    }
}

float HalcyraEngine::haze(int channel, float x) noexcept
{
    // Unity gain for quiet signals; louder ones round off harder as the drive rises.
    const float drive = driveNow;
    const float driven = fast::tanh(drive * x) / drive;
    float& h = hazeLp[channel];
    h += (driven - h) * hazeCoef;

    const float g = kSmearMaxGain * smearNow;
    float y = h;
    for (auto& st : smearStages[(size_t) channel])
        y = allPass(st.buf.data(), st.len, st.index, y, g);
    return y;
}

float HalcyraEngine::pitchDownSample(float x) noexcept
{
    pitchBuf.write(x);
    wowPhase = wrap01(wowPhase + 0.6f * invRate);
    flutterPhase = wrap01(flutterPhase + 1.3f * invRate);
    wowOsc.advance();
    flutterOsc.advance();

    const float rate = pitchRatio
                       * (1.0f + (0.018f * wobble + 0.004f) * wowOsc.s + (0.004f * wobble + 0.001f) * flutterOsc.s);
    const float P = (float) pitchWindow;
    readPhase += (1.0f - rate) * invPitchWindow;
    while (readPhase >= 1.0f)
        readPhase -= 1.0f;
    while (readPhase < 0.0f)
        readPhase += 1.0f;

    const float phA = readPhase;
    const float phB = wrap01(readPhase + 0.5f);
    const float dA = juce::jlimit(2.0f, P - 2.0f, P * phA);
    const float dB = juce::jlimit(2.0f, P - 2.0f, P * phB);
    float out = readInterp(pitchBuf, dA) * fast::sinHalfCycle(phA) + readInterp(pitchBuf, dB) * fast::sinHalfCycle(phB);
    pitchBuf.advance();

    if (fadeCounter < pitchWindow)
    {
        const float t = (float) fadeCounter / P;
        out = out * t + x * (1.0f - t);
        ++fadeCounter;
    }
    return out;
}

float HalcyraEngine::processReverse(float x) noexcept
{
    reverseBuf.write(x);
    const float N = (float) reverseLen;
    reversePhase = wrap01(reversePhase + invReverseLen);
    reverseWindow.advance();
    const float phA = reversePhase;
    const float phB = wrap01(reversePhase + 0.5f);
    const float span = N - 4.0f;
    const float dA = juce::jlimit(2.0f, N - 2.0f, 2.0f + span * reverseSweep(phA));
    const float dB = juce::jlimit(2.0f, N - 2.0f, 2.0f + span * reverseSweep(phB));
    // sin(pi phA) and sin(pi phB) = |cos(pi phA)|, half a cycle apart.
    const float out = readInterp(reverseBuf, dA) * std::abs(reverseWindow.s)
                      + readInterp(reverseBuf, dB) * std::abs(reverseWindow.c);
    reverseBuf.advance();
    return out;
}

float HalcyraEngine::processChorus(int channel, float x, float amount) noexcept
{
    auto& buf = chorusBuf[(size_t) channel];
    buf.write(x);
    const float rate = channel == 0 ? 0.33f : 0.41f;
    chorusPhase[channel] = wrap01(chorusPhase[channel] + rate * invRate);
    chorusOsc[channel].advance();
    const float sr = (float) sampleRate;
    const float delay = juce::jmax(2.0f, 0.014f * sr + 0.006f * sr * chorusOsc[channel].s);
    const float d = readInterp(buf, delay);
    buf.advance();
    return x * (1.0f - 0.5f * amount) + d * 0.9f * amount;
}

int HalcyraEngine::nextNoise() noexcept
{
    // The framework generator's own step (Random::nextInt), inline in the per-sample loop.
    noiseSeed = (noiseSeed * 0x5deece66dULL + 11) & 0xffffffffffffULL;
    return (int) (noiseSeed >> 16);
}

float HalcyraEngine::uniform() noexcept
{
    // Random::nextFloat's value, with its division by 2^32 done as the exact multiply.
    const float r = (float) (juce::uint32) nextNoise() * 2.3283064365386963e-10f;
    return r == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : r;
}

float HalcyraEngine::genStatic() noexcept
{
    const float t = staticTone;
    const float w = 2.0f * uniform() - 1.0f;

    rumble = juce::jlimit(-1.2f, 1.2f, 0.985f * rumble + 0.05f * w);
    rumbleLp += (rumble - rumbleLp) * 0.05f;
    const float rumbleOut = 6.0f * rumbleLp;

    phase60 = wrap01(phase60 + 60.0f * invRate);
    phase120 = wrap01(phase120 + 120.0f * invRate);
    hum60.advance();
    hum120.advance();
    const float hum = 0.13f * hum60.s + 0.05f * hum120.s;

    phaseSwell1 = wrap01(phaseSwell1 + 1.9f * invRate);
    phaseSwell2 = wrap01(phaseSwell2 + 5.3f * invRate);
    swell1.advance();
    swell2.advance();
    float bed = hum + rumbleOut * (0.84f + 0.11f * swell1.s + 0.05f * swell2.s);

    hiss += (w - hiss) * 0.14f;
    const float hissOut = 0.7f * hiss;

    float chance = 0.0004f;
    switch (noiseType)
    {
        case 1: bed += (0.3f + 0.25f * t) * hissOut; break;
        case 2:
            bed *= 0.75f;
            chance = 0.0045f;
            break;
        case 3:
            if (uniform() < 0.004f)
                drop = 0.6f + 0.4f * uniform();
            drop *= 0.86f;
            bed = 0.6f * bed + 1.3f * drop * hissOut;
            break;
        default: break;
    }

    if (uniform() < chance + 0.0016f * t)
    {
        crackleAmp = 0.4f + 0.5f * uniform();
        crackleSign = (nextNoise() & 0x40000000) != 0 ? 1.0f : -1.0f; // Random::nextBool
    }
    float click;
    if (noiseType == 2)
    {
        crackleAmp *= 0.6f;
        click = crackleSign * crackleAmp;
    }
    else
    {
        crackleAmp *= 0.5f;
        click = 0.45f * crackleSign * crackleAmp;
    }
    return bed * (0.9f + 0.2f * t) + click * (t + 0.35f);
}

void HalcyraEngine::process(juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int chs = buffer.getNumChannels();
    if (chs == 0 || n == 0)
        return;

    float* left = buffer.getWritePointer(0);
    float* right = chs > 1 ? buffer.getWritePointer(1) : nullptr;

    // No stage feeds an earlier one, so each chunk runs stage by stage: the same result as
    // sample by sample, with short loops the processor can overlap.
    for (int start = 0; start < n; start += kChunk)
    {
        const int len = juce::jmin(kChunk, n - start);
        const float* inL = left + start;
        const float* inR = right != nullptr ? right + start : inL;
        float* xL = chunkXL;
        float* xR = chunkXR;
        float* wL = chunkWetL;
        float* wR = chunkWetR;
        anchorOscillators();

        for (int i = 0; i < len; ++i)
        {
            driveNow = driveRamp.getNextValue();
            smearNow = smearRamp.getNextValue();
            xL[i] = haze(0, inL[i]);
            xR[i] = haze(1, inR[i]);
        }

        // The tape voice is mono from here up to the reverb.
        if (pitchActive)
            for (int i = 0; i < len; ++i)
                xL[i] = xR[i] = pitchDownSample(0.5f * (xL[i] + xR[i]));

        for (int i = 0; i < len; ++i)
        {
            const float a = reverseRamp.getNextValue();
            const float r = processReverse(0.5f * (xL[i] + xR[i])) * a;
            xL[i] += r;
            xR[i] += r;
        }

        // Reverb send: high-passed at 130 Hz; the reverb replaces it with the wet signal.
        for (int i = 0; i < len; ++i)
        {
            preLp[0] += (xL[i] - preLp[0]) * preCoef;
            preLp[1] += (xR[i] - preLp[1]) * preCoef;
            float sL = xL[i] - preLp[0];
            float sR = xR[i] - preLp[1];
            processReverb(sL, sR);
            wL[i] = sL;
            wR[i] = sR;
        }

        // Dry path plus the wet signal, high-passed at 105 Hz, then chorus (y replaces x).
        for (int i = 0; i < len; ++i)
        {
            float yL = 0.55f * xL[i] + wL[i];
            float yR = 0.55f * xR[i] + wR[i];
            postLp[0] += (yL - postLp[0]) * postCoef;
            postLp[1] += (yR - postLp[1]) * postCoef;
            yL -= postLp[0];
            yR -= postLp[1];
            const float c = chorusRamp.getNextValue();
            if (c > 0.001f)
            {
                yL = processChorus(0, yL, c);
                yR = processChorus(1, yR, c);
            }
            xL[i] = yL;
            xR[i] = yR;
        }

        // The static bed runs the engine's Random on a local copy of its seed.
        noiseSeed = (juce::uint64) rng.getSeed();
        for (int i = 0; i < len; ++i)
        {
            const float s = staticRamp.getNextValue();
            if (s > 0.0001f)
            {
                const float noise = 0.3f * s * genStatic();
                xL[i] += noise;
                xR[i] += noise;
            }
        }
        rng.setSeed((juce::int64) noiseSeed);

        if (warmth > 0.001f)
            for (int i = 0; i < len; ++i)
            {
                warmLp[0] += (xL[i] - warmLp[0]) * warmCoef;
                warmLp[1] += (xR[i] - warmLp[1]) * warmCoef;
                xL[i] = xL[i] * (1.0f - 0.35f * warmth) + warmLp[0] * 2.2f * warmth;
                xR[i] = xR[i] * (1.0f - 0.35f * warmth) + warmLp[1] * 2.2f * warmth;
            }

        // Glue: the envelope first, then its gains in a loop of their own, where the power
        // function's latency overlaps from sample to sample.
        if (glue > 0.001f)
        {
            float* gain = wL; // the wet signal is used up
            for (int i = 0; i < len; ++i)
            {
                const float e = juce::jmax(std::abs(xL[i]), std::abs(xR[i]));
                glueEnv += (e - glueEnv) * fast::pick(e > glueEnv, 0.014f, 0.001f);
                gain[i] = glueEnv;
            }
            const float makeup = 1.0f + 0.5f * glue, power = 0.6f * glue;
            for (int i = 0; i < len; ++i)
            {
                const float env = gain[i];
                gain[i] = makeup * (env > 0.15f ? std::pow(0.15f / env, power) : 1.0f);
            }
            for (int i = 0; i < len; ++i)
            {
                xL[i] *= gain[i];
                xR[i] *= gain[i];
            }
        }

        // Mix with the untouched input, then the safety limiter.
        for (int i = 0; i < len; ++i)
        {
            const float m = mixRamp.getNextValue();
            float oL = 1.5f * (xL[i] * m + inL[i] * (1.0f - m));
            float oR = 1.5f * (xR[i] * m + inR[i] * (1.0f - m));
            const float e = juce::jmax(std::abs(oL), std::abs(oR));
            limEnv += (e - limEnv) * fast::pick(e > limEnv, 0.35f, 0.0006f);
            const float limGain = 0.86f / juce::jmax(limEnv, 0.86f); // 1 until the envelope passes 0.86
            xL[i] = oL * limGain;
            xR[i] = oR * limGain;
        }

        // Soft clip above 0.85: no state and no branches, so this loop runs in vectors.
        for (int i = 0; i < len; ++i)
        {
            xL[i] = softClip(xL[i]);
            xR[i] = softClip(xR[i]);
        }

        if (crtOn)
            for (int i = 0; i < len; ++i)
            {
                if (--holdCounter <= 0)
                {
                    heldL = xL[i];
                    heldR = xR[i];
                    holdCounter = crtHold;
                }
                float qL = roundHalfAway(heldL * crtLevels) * crtStep;
                float qR = roundHalfAway(heldR * crtLevels) * crtStep;
                if (crtMono)
                    qL = qR = 0.5f * (qL + qR);
                const float eq = juce::jmax(std::abs(qL), std::abs(qR));
                sqEnv += (eq - sqEnv) * fast::pick(eq > sqEnv, 0.3f, 0.01f);
                // Exactly 1 while the envelope is at or below 0.25.
                const float sq = (0.25f / juce::jmax(sqEnv, 0.25f) - 1.0f) * squash + 1.0f;
                xL[i] = qL * sq * (1.0f + 0.8f * squash);
                xR[i] = qR * sq * (1.0f + 0.8f * squash);
            }

        for (int i = 0; i < len; ++i)
        {
            const float v = outRamp.getNextValue();
            left[start + i] = xL[i] * v;
            if (right != nullptr)
                right[start + i] = xR[i] * v;
        }
    }
}
