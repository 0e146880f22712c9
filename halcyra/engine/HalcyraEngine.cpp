#include "HalcyraEngine.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
constexpr float kPi = juce::MathConstants<float>::pi;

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

// Smear: three short all-pass stages (lengths at 48 kHz; the right channel's are 1.13 times
// longer so the blur decorrelates). The smear amount sets their gain, so the blur never
// changes the tone or level, only how sharp the attacks are.
constexpr float kSmearLen48k[3] = { 113.0f, 197.0f, 331.0f };
constexpr float kSmearMaxGain = 0.75f;

// The static generator is seeded, so a render is the same every time.
constexpr juce::int64 kStaticSeed = 0x48616c63;

inline float wrap01(float p) noexcept { return p >= 1.0f ? p - 1.0f : p; }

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

inline float allPass(std::vector<float>& buf, int& index, float x, float g) noexcept
{
    const float d = buf[(size_t) index];
    const float v = x + g * d;
    buf[(size_t) index] = v;
    if (++index >= (int) buf.size())
        index = 0;
    return d - g * v;
}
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

    pitchWindow = juce::jmax((int) std::floor(0.15 * sr), 1024);
    pitchBuf.assign((size_t) pitchWindow + 8, 0.0f);
    pitchIndex = 0;
    readPhase = wowPhase = flutterPhase = 0.0f;
    fadeCounter = 0;

    reverseLen = juce::jmax((int) std::floor(1.3 * sr), 2048);
    reverseBuf.assign((size_t) reverseLen + 8, 0.0f);
    reverseIndex = 0;
    reversePhase = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
    {
        chorusBuf[(size_t) ch].assign((size_t) std::floor(0.05 * sr) + 8, 0.0f);
        chorusIndex[ch] = 0;
        chorusPhase[ch] = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            auto& st = smearStages[(size_t) ch][(size_t) k];
            const float len = kSmearLen48k[k] * (ch == 0 ? 1.0f : 1.13f) * (float) (sr / 48000.0);
            st.buf.assign((size_t) juce::jmax(4, (int) std::floor(len)), 0.0f);
            st.index = 0;
        }
    }

    phase60 = phase120 = phaseSwell1 = phaseSwell2 = 0.0f;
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
}

void HalcyraEngine::reset()
{
    std::fill(pitchBuf.begin(), pitchBuf.end(), 0.0f);
    std::fill(reverseBuf.begin(), reverseBuf.end(), 0.0f);
    for (auto& b : chorusBuf)
        std::fill(b.begin(), b.end(), 0.0f);
    for (auto& chain : smearStages)
        for (auto& st : chain)
            std::fill(st.buf.begin(), st.buf.end(), 0.0f);
    resetReverb();

    hazeLp[0] = hazeLp[1] = 0.0f;
    limEnv = sqEnv = 0.0f;
    rumble = rumbleLp = hiss = drop = 0.0f;
    readPhase = 0.0f;
    fadeCounter = 0;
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

float HalcyraEngine::readInterp(const std::vector<float>& buf, int writeIndex, float delay) noexcept
{
    const int len = (int) buf.size();
    float pos = (float) writeIndex - delay;
    while (pos < 0.0f)
        pos += (float) len;
    if (pos >= (float) len)
        pos -= (float) len;
    const int i = juce::jmin((int) pos, len - 1);
    const int j = i + 1 < len ? i + 1 : 0;
    const float a = buf[(size_t) i];
    return a + (buf[(size_t) j] - a) * (pos - (float) i);
}

float HalcyraEngine::haze(int channel, float x) noexcept
{
    // Unity gain for quiet signals; louder ones round off harder as the drive rises.
    const float drive = driveNow;
    const float driven = std::tanh(drive * x) / drive;
    float& h = hazeLp[channel];
    h += (driven - h) * hazeCoef;

    const float g = kSmearMaxGain * smearNow;
    float y = h;
    for (auto& st : smearStages[(size_t) channel])
        y = allPass(st.buf, st.index, y, g);
    return y;
}

float HalcyraEngine::pitchDownSample(float x) noexcept
{
    pitchBuf[(size_t) pitchIndex] = x;
    const float inv = (float) (1.0 / sampleRate);
    wowPhase = wrap01(wowPhase + 0.6f * inv);
    flutterPhase = wrap01(flutterPhase + 1.3f * inv);

    const float rate = pitchRatio
                       * (1.0f + (0.018f * wobble + 0.004f) * std::sin(kTwoPi * wowPhase)
                          + (0.004f * wobble + 0.001f) * std::sin(kTwoPi * flutterPhase));
    const float P = (float) pitchWindow;
    readPhase += (1.0f - rate) / P;
    while (readPhase >= 1.0f)
        readPhase -= 1.0f;
    while (readPhase < 0.0f)
        readPhase += 1.0f;

    const float phA = readPhase;
    const float phB = wrap01(readPhase + 0.5f);
    const float dA = juce::jlimit(2.0f, P - 2.0f, P * phA);
    const float dB = juce::jlimit(2.0f, P - 2.0f, P * phB);
    float out = readInterp(pitchBuf, pitchIndex, dA) * std::sin(kPi * phA)
                + readInterp(pitchBuf, pitchIndex, dB) * std::sin(kPi * phB);
    if (++pitchIndex >= (int) pitchBuf.size())
        pitchIndex = 0;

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
    reverseBuf[(size_t) reverseIndex] = x;
    const float N = (float) reverseLen;
    reversePhase = wrap01(reversePhase + 1.0f / N);
    const float phA = reversePhase;
    const float phB = wrap01(reversePhase + 0.5f);
    const float span = N - 4.0f;
    const float dA = juce::jlimit(2.0f, N - 2.0f, 2.0f + span * reverseSweep(phA));
    const float dB = juce::jlimit(2.0f, N - 2.0f, 2.0f + span * reverseSweep(phB));
    const float out = readInterp(reverseBuf, reverseIndex, dA) * std::sin(kPi * phA)
                      + readInterp(reverseBuf, reverseIndex, dB) * std::sin(kPi * phB);
    if (++reverseIndex >= (int) reverseBuf.size())
        reverseIndex = 0;
    return out;
}

float HalcyraEngine::processChorus(int channel, float x, float amount) noexcept
{
    auto& buf = chorusBuf[(size_t) channel];
    int& index = chorusIndex[channel];
    buf[(size_t) index] = x;
    const float rate = channel == 0 ? 0.33f : 0.41f;
    chorusPhase[channel] = wrap01(chorusPhase[channel] + rate / (float) sampleRate);
    const float sr = (float) sampleRate;
    const float delay = juce::jmax(2.0f, 0.014f * sr + 0.006f * sr * std::sin(kTwoPi * chorusPhase[channel]));
    const float d = readInterp(buf, index, delay);
    if (++index >= (int) buf.size())
        index = 0;
    return x * (1.0f - 0.5f * amount) + d * 0.9f * amount;
}

float HalcyraEngine::genStatic() noexcept
{
    const float t = staticTone;
    const float w = 2.0f * rng.nextFloat() - 1.0f;

    rumble = juce::jlimit(-1.2f, 1.2f, 0.985f * rumble + 0.05f * w);
    rumbleLp += (rumble - rumbleLp) * 0.05f;
    const float rumbleOut = 6.0f * rumbleLp;

    const float inv = (float) (1.0 / sampleRate);
    phase60 = wrap01(phase60 + 60.0f * inv);
    phase120 = wrap01(phase120 + 120.0f * inv);
    const float hum = 0.13f * std::sin(kTwoPi * phase60) + 0.05f * std::sin(kTwoPi * phase120);

    phaseSwell1 = wrap01(phaseSwell1 + 1.9f * inv);
    phaseSwell2 = wrap01(phaseSwell2 + 5.3f * inv);
    float bed = hum + rumbleOut * (0.84f + 0.11f * std::sin(kTwoPi * phaseSwell1) + 0.05f * std::sin(kTwoPi * phaseSwell2));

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
            if (rng.nextFloat() < 0.004f)
                drop = 0.6f + 0.4f * rng.nextFloat();
            drop *= 0.86f;
            bed = 0.6f * bed + 1.3f * drop * hissOut;
            break;
        default: break;
    }

    if (rng.nextFloat() < chance + 0.0016f * t)
    {
        crackleAmp = 0.4f + 0.5f * rng.nextFloat();
        crackleSign = rng.nextBool() ? 1.0f : -1.0f;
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

    for (int i = 0; i < n; ++i)
    {
        const float inL = left[i];
        const float inR = right != nullptr ? right[i] : inL;

        driveNow = driveRamp.getNextValue();
        smearNow = smearRamp.getNextValue();
        float xL = haze(0, inL);
        float xR = haze(1, inR);

        if (pitchActive)
            xL = xR = pitchDownSample(0.5f * (xL + xR));

        const float a = reverseRamp.getNextValue();
        const float r = processReverse(0.5f * (xL + xR)) * a;
        xL += r;
        xR += r;

        preLp[0] += (xL - preLp[0]) * preCoef;
        preLp[1] += (xR - preLp[1]) * preCoef;
        float wetL = xL - preLp[0];
        float wetR = xR - preLp[1];
        processReverb(wetL, wetR);

        float yL = 0.55f * xL + wetL;
        float yR = 0.55f * xR + wetR;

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

        const float s = staticRamp.getNextValue();
        if (s > 0.0001f)
        {
            const float noise = 0.3f * s * genStatic();
            yL += noise;
            yR += noise;
        }

        if (warmth > 0.001f)
        {
            warmLp[0] += (yL - warmLp[0]) * warmCoef;
            warmLp[1] += (yR - warmLp[1]) * warmCoef;
            yL = yL * (1.0f - 0.35f * warmth) + warmLp[0] * 2.2f * warmth;
            yR = yR * (1.0f - 0.35f * warmth) + warmLp[1] * 2.2f * warmth;
        }

        if (glue > 0.001f)
        {
            const float e = juce::jmax(std::abs(yL), std::abs(yR));
            glueEnv += (e - glueEnv) * (e > glueEnv ? 0.014f : 0.001f);
            const float gain = glueEnv > 0.15f ? std::pow(0.15f / glueEnv, 0.6f * glue) : 1.0f;
            const float g = (1.0f + 0.5f * glue) * gain;
            yL *= g;
            yR *= g;
        }

        const float m = mixRamp.getNextValue();
        float oL = 1.5f * (yL * m + inL * (1.0f - m));
        float oR = 1.5f * (yR * m + inR * (1.0f - m));

        const float e = juce::jmax(std::abs(oL), std::abs(oR));
        limEnv += (e - limEnv) * (e > limEnv ? 0.35f : 0.0006f);
        if (limEnv > 0.86f)
        {
            const float g = 0.86f / limEnv;
            oL *= g;
            oR *= g;
        }

        const auto clip = [](float o) {
            const float mag = std::abs(o);
            return mag > 0.85f ? std::copysign(0.85f + 0.15f * std::tanh((mag - 0.85f) / 0.15f), o) : o;
        };
        oL = clip(oL);
        oR = clip(oR);

        if (crtOn)
        {
            if (--holdCounter <= 0)
            {
                heldL = oL;
                heldR = oR;
                holdCounter = crtHold;
            }
            float qL = std::round(heldL * crtLevels) / crtLevels;
            float qR = std::round(heldR * crtLevels) / crtLevels;
            if (crtMono)
                qL = qR = 0.5f * (qL + qR);
            const float eq = juce::jmax(std::abs(qL), std::abs(qR));
            sqEnv += (eq - sqEnv) * (eq > sqEnv ? 0.3f : 0.01f);
            if (sqEnv > 0.25f)
            {
                const float g = (0.25f / sqEnv - 1.0f) * squash + 1.0f;
                qL *= g;
                qR *= g;
            }
            oL = qL * (1.0f + 0.8f * squash);
            oR = qR * (1.0f + 0.8f * squash);
        }

        const float v = outRamp.getNextValue();
        left[i] = oL * v;
        if (right != nullptr)
            right[i] = oR * v;
    }
}
