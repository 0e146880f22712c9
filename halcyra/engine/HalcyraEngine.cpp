#include "HalcyraEngine.h"

#include <cmath>

namespace
{
namespace fast = halcyra::fast;
namespace simd = halcyra::simd;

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

// The safety limiter's ceiling, which the chain's output never passes (the output volume
// comes after it).
constexpr float kCeiling = 0.86f;

// The gain of a limiter holding kCeiling, its envelope env moving on to the level e of this
// sample: the envelope rises fast and falls slowly, and the gain never lets this sample
// through above the ceiling while the envelope is still catching up with an onset.
inline float limiterGain(float& env, float e) noexcept
{
    env += (e - env) * fast::pick(e > env, 0.35f, 0.0006f);
    return kCeiling / juce::jmax(env, e, kCeiling);
}

// Unity gain for quiet signals; louder ones round off harder as the drive rises.
inline float saturate(float x, float drive) noexcept { return fast::tanh(drive * x) / drive; }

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
    memo = {}; // its coefficients depend on the rate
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
    limEnv = sqEnv = crtLimEnv = 0.0f;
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
    hazeCoef = memo.hazeCoef(fc, [sr](float f) { return onePoleCoef(f, sr); });

    const auto& mood = kMoods[juce::jlimit(0, 3, p.mood)];
    decayMul = mood.decay;
    dampMul = mood.damping;
    reverseMul = mood.reverse;
    const float u = memo.floatCurve(juce::jlimit(0.0f, 1.0f, p.floatAmt), [](float f) { return std::pow(f, 1.1f); });

    setReverbParams(p, u, decayMul, dampMul);

    reverseRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, (0.3f + 0.7f * u) * p.reverse * reverseMul));

    staticRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, p.staticAmt));
    staticTone = juce::jlimit(0.0f, 1.0f, p.staticTone);
    noiseType = juce::jlimit(0, 3, p.noise);

    // Switched on, the stage holds a fresh sample first, not one it held before it went off.
    if (p.crt && ! crtOn)
        holdCounter = 0;
    crtOn = p.crt;
    crtMono = p.crtMono;
    const double rate = juce::jlimit(6000.0, juce::jmax(6000.0, sr), (double) p.crtRate);
    crtHold = juce::jmax(1, (int) std::round(sr / rate));
    crtLevels = memo.crtLevels(juce::jlimit(4.0f, 16.0f, p.crtBits), [](float b) { return std::pow(2.0f, b - 1.0f); });
    crtStep = 1.0f / crtLevels; // a power of two: multiplying by it divides exactly
    squash = juce::jlimit(0.0f, 1.0f, p.squash);

    const float s = juce::jlimit(0.0f, 1.0f, p.slow);
    pitchRatio = memo.pitchRatio(s, [](float x) { return std::pow(2.0f, x - 0.5f); });
    const float depth = (p.slow < 0.0f || p.slow > 1.0f) ? 1.0f : std::abs(2.0f * (s - 0.5f));
    wobble = juce::jlimit(0.0f, 1.0f, p.wobble);
    warmth = juce::jlimit(0.0f, 1.0f, p.warmth);
    glue = juce::jlimit(0.0f, 1.0f, p.glue);
    pitchActive = depth > 0.02f || wobble > 0.01f;

    chorusRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, p.chorus));
    mixRamp.setTargetValue(juce::jlimit(0.0f, 1.0f, p.mix));
    outRamp.setTargetValue(
        memo.outGain(p.outDb, [](float db) { return db > -100.0f ? juce::Decibels::decibelsToGain(db, -1000.0f) : 0.0f; }));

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

HALCYRA_HOT void HalcyraEngine::allPassRun(Delay& st, float* x, const float* gain, int n) noexcept
{
    float* data = st.buf.data();
    int index = st.index;
    for (int done = 0; done < n;)
    {
        const int run = juce::jmin(n - done, st.len - index);
        float* __restrict b = data + index;
        float* __restrict y = x + done;
        const float* __restrict g = gain + done;
        for (int i = 0; i < run; ++i)
        {
            const float d = b[i];
            const float v = y[i] + g[i] * d;
            b[i] = v;
            y[i] = d - g[i] * v;
        }
        done += run;
        index += run;
        if (index >= st.len)
            index = 0;
    }
    st.index = index;
}

HALCYRA_HOT void HalcyraEngine::allPassRun(Delay& st, float* x, float g, int n) noexcept
{
    float* data = st.buf.data();
    int index = st.index;
    for (int done = 0; done < n;)
    {
        const int run = juce::jmin(n - done, st.len - index);
        float* __restrict b = data + index;
        float* __restrict y = x + done;
        for (int i = 0; i < run; ++i)
        {
            const float d = b[i];
            const float v = y[i] + g * d;
            b[i] = v;
            y[i] = d - g * v;
        }
        done += run;
        index += run;
        if (index >= st.len)
            index = 0;
    }
    st.index = index;
}

void HalcyraEngine::fillRamp(Ramp& r, float* out, int n) noexcept
{
    if (! r.isSmoothing())
    {
        const float v = r.getTargetValue();
        for (int i = 0; i < n; ++i)
            out[i] = v;
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = r.getNextValue();
}

HALCYRA_HOT void HalcyraEngine::Ramp::fill(Ramp* const* ramps, float* const* outs, int count, int n) noexcept
{
    using namespace simd;
    // Ramps at rest hold their target; the moving ones run four to a vector, a lane taking
    // getNextValue's steps: count down, add the step, land on the target at zero.
    Ramp* moving[kNumRamps + 2]; // room for whole vectors of four
    float* movingOut[kNumRamps + 2];
    int m = 0;
    for (int r = 0; r < count; ++r)
    {
        if (ramps[r]->countdown > 0)
        {
            moving[m] = ramps[r];
            movingOut[m++] = outs[r];
        }
        else
            std::fill(outs[r], outs[r] + n, ramps[r]->target);
    }
    if (m == 0)
        return;
    // Up to three vectors of four, all in one loop so that their chains overlap; unused
    // lanes stand still at zero.
    constexpr int kGroups = (kNumRamps + 3) / 4;
    f4 cur[kGroups], step[kGroups], target[kGroups];
    i4 left[kGroups];
    for (int g = 0; g < kGroups; ++g)
    {
        cur[g] = step[g] = target[g] = splat(0.0f);
        left[g] = i4 { 0, 0, 0, 0 };
        for (int l = 0; l < 4 && 4 * g + l < m; ++l)
        {
            const Ramp& r = *moving[4 * g + l];
            cur[g][l] = r.currentValue;
            step[g][l] = r.step;
            target[g][l] = r.target;
            left[g][l] = r.countdown;
        }
    }
    auto next = [&](int g) HALCYRA_INLINE {
        const i4 active = left[g] > 0;
        left[g] += active; // a set mask is -1
        const f4 stepped = left[g] > 0 ? cur[g] + step[g] : target[g];
        cur[g] = active ? stepped : cur[g];
        return cur[g];
    };
    int k = 0;
    // Four samples at a time, turned from one vector per sample into one per ramp.
    for (; k + 4 <= n; k += 4)
    {
        f4 rows[kGroups][4];
        for (int t = 0; t < 4; ++t)
            for (int g = 0; g < kGroups; ++g)
                rows[g][t] = next(g);
        for (int g = 0; g < kGroups; ++g)
        {
            transpose(rows[g]);
            for (int l = 0; l < 4 && 4 * g + l < m; ++l)
                store(movingOut[4 * g + l] + k, rows[g][l]);
        }
    }
    for (; k < n; ++k)
        for (int g = 0; g < kGroups; ++g)
        {
            const f4 v = next(g);
            for (int l = 0; l < 4 && 4 * g + l < m; ++l)
                movingOut[4 * g + l][k] = v[l];
        }
    for (int r = 0; r < m; ++r)
    {
        moving[r]->currentValue = cur[r / 4][r % 4];
        moving[r]->countdown = left[r / 4][r % 4];
    }
}

float HalcyraEngine::haze(int channel, float x) noexcept
{
    float y = saturate(x, driveNow);
    float& h = hazeLp[channel];
    h += (y - h) * hazeCoef;
    y = h;
    const float g = kSmearMaxGain * smearNow;
    for (auto& st : smearStages[(size_t) channel])
        allPassRun(st, &y, &g, 1);
    return y;
}

void HalcyraEngine::hazeBlock(const float* inL, const float* inR, float* outL, float* outR, const float* drive,
                              const float* smear, int n) noexcept
{
    hazeBlock(inL, inR, outL, outR, drive, smear, n, [](int) {});
}

// side(i) runs in the low-pass loop, for work that does not need the haze: the loop's own
// chain is short of work.
template <typename Side>
HALCYRA_INLINE inline void HalcyraEngine::hazeBlock(const float* inL, const float* inR, float* outL, float* outR, const float* drive,
                              const float* smear, int n, Side&& side) noexcept
{
    float* gain = rampB;
    for (int i = 0; i < n; ++i)
    {
        outL[i] = saturate(inL[i], drive[i]);
        outR[i] = saturate(inR[i], drive[i]);
        gain[i] = kSmearMaxGain * smear[i];
    }
    // Both channels' low-passes in one loop: two independent chains overlap.
    float hL = hazeLp[0], hR = hazeLp[1];
    const float c = hazeCoef;
    for (int i = 0; i < n; ++i)
    {
        hL += (outL[i] - hL) * c;
        hR += (outR[i] - hR) * c;
        outL[i] = hL;
        outR[i] = hR;
        side(i);
    }
    hazeLp[0] = hL;
    hazeLp[1] = hR;
    for (auto& st : smearStages[0])
        allPassRun(st, outL, gain, n);
    for (auto& st : smearStages[1])
        allPassRun(st, outR, gain, n);
}

// The tape voice's clock: wow and flutter, and the read phase they move. It takes nothing
// from the signal either.
struct HalcyraEngine::PitchClock
{
    HalcyraEngine& e;
    float wp, fp, rp;
    fast::Rotor wow, flutter;
    const float wowStep, flutterStep, wowDepth, flutterDepth, ratio, invP;

    explicit PitchClock(HalcyraEngine& engine)
        : e(engine), wp(e.wowPhase), fp(e.flutterPhase), rp(e.readPhase), wow(e.wowOsc), flutter(e.flutterOsc),
          wowStep(0.6f * e.invRate), flutterStep(1.3f * e.invRate), wowDepth(0.018f * e.wobble + 0.004f),
          flutterDepth(0.004f * e.wobble + 0.001f), ratio(e.pitchRatio), invP(e.invPitchWindow)
    {
    }
    ~PitchClock()
    {
        e.wowPhase = wp;
        e.flutterPhase = fp;
        e.readPhase = rp;
        e.wowOsc = wow;
        e.flutterOsc = flutter;
    }

    // The read phase of head A for the next sample.
    HALCYRA_INLINE float next() noexcept
    {
        wp = wrap01(wp + wowStep);
        fp = wrap01(fp + flutterStep);
        wow.advance();
        flutter.advance();
        const float rate = ratio * (1.0f + wowDepth * wow.s + flutterDepth * flutter.s);
        rp += (1.0f - rate) * invP;
        while (rp >= 1.0f)
            rp -= 1.0f;
        while (rp < 0.0f)
            rp += 1.0f;
        return rp;
    }
};

float HalcyraEngine::pitchDownSample(float x) noexcept
{
    pitchBlock(&x, 1);
    return x;
}

void HalcyraEngine::pitchBlock(float* x, int n) noexcept
{
    float* phase = pitchPhase;
    {
        PitchClock clock(*this);
        for (int i = 0; i < n; ++i)
            phase[i] = clock.next();
    }
    pitchHeads(x, phase, n);
}

HALCYRA_HOT void HalcyraEngine::pitchHeads(float* x, float* phaseA, int n) noexcept
{
    // Delays and sine windows of both heads (no state: runs in vectors).
    float* delayA = scratchB;
    float* delayB = scratchC;
    float* windowB = scratchD;
    const float P = (float) pitchWindow;
    for (int i = 0; i < n; ++i)
    {
        const float phA = phaseA[i];
        const float phB = wrap01(phA + 0.5f);
        delayA[i] = juce::jlimit(2.0f, P - 2.0f, P * phA);
        delayB[i] = juce::jlimit(2.0f, P - 2.0f, P * phB);
        phaseA[i] = fast::sinHalfCycle(phA); // now head A's window
        windowB[i] = fast::sinHalfCycle(phB);
    }

    float* data = pitchBuf.buf.data();
    const int len = pitchBuf.len;
    int index = pitchBuf.index;
    int fade = fadeCounter;
    for (int i = 0; i < n; ++i)
    {
        const float in = x[i];
        data[index] = in;
        float out = readAt(data, len, index, delayA[i]) * phaseA[i] + readAt(data, len, index, delayB[i]) * windowB[i];
        if (++index >= len)
            index = 0;
        if (fade < pitchWindow)
        {
            const float t = (float) fade / P;
            out = out * t + in * (1.0f - t);
            ++fade;
        }
        x[i] = out;
    }
    pitchBuf.index = index;
    fadeCounter = fade;
}

float HalcyraEngine::processReverse(float x) noexcept
{
    float out;
    reverseBlock(&x, &out, 1);
    return out;
}

HALCYRA_HOT void HalcyraEngine::reverseBlock(const float* in, float* out, int n) noexcept
{
    float* data = reverseBuf.buf.data();
    const int len = reverseBuf.len;
    int index = reverseBuf.index;
    float phase = reversePhase;
    auto window = reverseWindow;
    const float N = (float) reverseLen, inv = invReverseLen;
    const float span = N - 4.0f;
    for (int i = 0; i < n; ++i)
    {
        data[index] = in[i];
        phase = wrap01(phase + inv);
        window.advance();
        const float phB = wrap01(phase + 0.5f);
        const float dA = juce::jlimit(2.0f, N - 2.0f, 2.0f + span * reverseSweep(phase));
        const float dB = juce::jlimit(2.0f, N - 2.0f, 2.0f + span * reverseSweep(phB));
        // sin(pi phA) and sin(pi phB) = |cos(pi phA)|, half a cycle apart.
        out[i] = readAt(data, len, index, dA) * std::abs(window.s) + readAt(data, len, index, dB) * std::abs(window.c);
        if (++index >= len)
            index = 0;
    }
    reverseBuf.index = index;
    reversePhase = phase;
    reverseWindow = window;
}

void HalcyraEngine::reverseSkip(const float* in, int n) noexcept
{
    // The buffer and the phase move on; the window oscillator is re-anchored before its next use.
    float* data = reverseBuf.buf.data();
    const int len = reverseBuf.len;
    int index = reverseBuf.index;
    for (int done = 0; done < n;)
    {
        const int run = juce::jmin(n - done, len - index);
        std::copy(in + done, in + done + run, data + index);
        done += run;
        index += run;
        if (index >= len)
            index = 0;
    }
    reverseBuf.index = index;
    float phase = reversePhase;
    const float inv = invReverseLen;
    for (int i = 0; i < n; ++i)
        phase = wrap01(phase + inv);
    reversePhase = phase;
}

// One chorus channel with its state in locals for the length of a loop.
struct HalcyraEngine::ChorusVoice
{
    HalcyraEngine& e;
    const int channel;
    float* const data;
    const int len;
    int index;
    float phase;
    fast::Rotor osc;
    const float step, centre, depth;

    ChorusVoice(HalcyraEngine& engine, int ch)
        : e(engine), channel(ch), data(e.chorusBuf[(size_t) ch].buf.data()), len(e.chorusBuf[(size_t) ch].len),
          index(e.chorusBuf[(size_t) ch].index), phase(e.chorusPhase[ch]), osc(e.chorusOsc[ch]),
          step((ch == 0 ? 0.33f : 0.41f) * e.invRate), centre(0.014f * (float) e.sampleRate),
          depth(0.006f * (float) e.sampleRate)
    {
    }
    ~ChorusVoice()
    {
        e.chorusBuf[(size_t) channel].index = index;
        e.chorusPhase[channel] = phase;
        e.chorusOsc[channel] = osc;
    }

    // While the chorus is off its buffer still takes the signal, so that switched on again
    // it delays what just played, not what it last heard.
    HALCYRA_INLINE void listen(float in) noexcept
    {
        data[index] = in;
        if (++index >= len)
            index = 0;
    }

    HALCYRA_INLINE float run(float in, float amount) noexcept
    {
        data[index] = in;
        phase = wrap01(phase + step);
        osc.advance();
        const float delay = juce::jmax(2.0f, centre + depth * osc.s);
        const float d = readAt(data, len, index, delay);
        if (++index >= len)
            index = 0;
        return in * (1.0f - 0.5f * amount) + d * 0.9f * amount;
    }
};

float HalcyraEngine::processChorus(int channel, float x, float amount) noexcept
{
    ChorusVoice voice(*this, channel);
    return voice.run(x, amount);
}

void HalcyraEngine::chorusListen(int channel, float x) noexcept
{
    ChorusVoice voice(*this, channel);
    voice.listen(x);
}

float HalcyraEngine::genStatic() noexcept
{
    const float level = 1.0f;
    float bed;
    staticBlock(&level, &bed, 1);
    return bed;
}

// The static bed's generator, with its state in locals for the length of a loop. It
// takes nothing from the signal, so process() runs it inside another stage's loop whose
// own chain leaves the processor idle most of the time.
struct HalcyraEngine::StaticVoice
{
    HalcyraEngine& e;
    const int type;
    const float t;
    float b, c, h, amp, sign, dropLevel;
    juce::uint64 seed;
    // The four oscillators (60 Hz, 120 Hz, 1.9 Hz, 5.3 Hz) turn side by side in one vector.
    simd::f4 phase, oc, os;
    const simd::f4 stepC, stepS, step;
    const float chance, tapeHiss, bedGain, clickGain;

    explicit StaticVoice(HalcyraEngine& engine)
        : e(engine), type(e.noiseType), t(e.staticTone), b(e.rumble), c(e.rumbleLp), h(e.hiss), amp(e.crackleAmp),
          sign(e.crackleSign), dropLevel(e.drop), seed(e.noiseSeed),
          phase { e.phase60, e.phase120, e.phaseSwell1, e.phaseSwell2 }, oc { e.hum60.c, e.hum120.c, e.swell1.c, e.swell2.c },
          os { e.hum60.s, e.hum120.s, e.swell1.s, e.swell2.s },
          stepC { e.hum60.stepC, e.hum120.stepC, e.swell1.stepC, e.swell2.stepC },
          stepS { e.hum60.stepS, e.hum120.stepS, e.swell1.stepS, e.swell2.stepS },
          step(simd::f4 { 60.0f, 120.0f, 1.9f, 5.3f } * e.invRate), chance((type == 2 ? 0.0045f : 0.0004f) + 0.0016f * t),
          tapeHiss(0.3f + 0.25f * t), bedGain(0.9f + 0.2f * t), clickGain(t + 0.35f)
    {
    }
    ~StaticVoice()
    {
        e.rumble = b;
        e.rumbleLp = c;
        e.hiss = h;
        e.crackleAmp = amp;
        e.crackleSign = sign;
        e.drop = dropLevel;
        e.noiseSeed = seed;
        e.phase60 = phase[0];
        e.phase120 = phase[1];
        e.phaseSwell1 = phase[2];
        e.phaseSwell2 = phase[3];
        fast::Rotor* osc[4] = { &e.hum60, &e.hum120, &e.swell1, &e.swell2 };
        for (int k = 0; k < 4; ++k)
        {
            osc[k]->c = oc[k];
            osc[k]->s = os[k];
        }
    }

    HALCYRA_INLINE float next() noexcept
    {
        using namespace fast::random;
        // The generator's values for this sample: white noise, then (Rain) the drop check
        // and perhaps its level, then the crackle check.
        const float w = 2.0f * floatOf(ahead(seed, 1)) - 1.0f;
        juce::uint64 check = ahead(seed, 2);
        if (type == 3)
        {
            if (floatOf(check) < 0.004f)
            {
                dropLevel = 0.6f + 0.4f * floatOf(ahead(seed, 3));
                check = ahead(seed, 4);
            }
            else
                check = ahead(seed, 3);
        }
        seed = check;

        b = juce::jlimit(-1.2f, 1.2f, 0.985f * b + 0.05f * w);
        c += (b - c) * 0.05f;
        // The rumble sits at about the hum's level. At six times this (an RMS near 1) it
        // drowned the bed's own hiss and crackle and, on a silent input, reached -11 dBFS at
        // the ";-)" face: as loud as the music it was meant to sit under.
        const float rumbleOut = 0.5f * c;

        const simd::f4 p = phase + step, one = simd::splat(1.0f);
        phase = p >= one ? p - one : p;
        const simd::f4 nc = oc * stepC - os * stepS;
        os = os * stepC + oc * stepS;
        oc = nc;
        const float hum = 0.13f * os[0] + 0.05f * os[1];
        float v = hum + rumbleOut * (0.84f + 0.11f * os[2] + 0.05f * os[3]);

        h += (w - h) * 0.14f;
        const float hissOut = 0.7f * h;

        switch (type)
        {
            case 1: v += tapeHiss * hissOut; break;
            case 2: v *= 0.75f; break;
            case 3:
                dropLevel *= 0.86f;
                v = 0.6f * v + 1.3f * dropLevel * hissOut;
                break;
            default: break;
        }

        if (floatOf(check) < chance)
        {
            amp = 0.4f + 0.5f * floatOf(ahead(seed, 1));
            seed = ahead(seed, 2);
            sign = boolOf(seed) ? 1.0f : -1.0f;
        }
        float click;
        if (type == 2)
        {
            amp *= 0.6f;
            click = sign * amp;
        }
        else
        {
            amp *= 0.5f;
            click = 0.45f * sign * amp;
        }
        return v * bedGain + click * clickGain;
    }
};

void HalcyraEngine::staticBlock(const float* level, float* bed, int n) noexcept
{
    StaticVoice voice(*this);
    for (int i = 0; i < n; ++i)
        bed[i] = level[i] > 0.0001f ? voice.next() : 0.0f;
}

HALCYRA_HOT void HalcyraEngine::process(juce::AudioBuffer<float>& buffer)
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
        conditionInput(left + start, len);
        if (right != nullptr)
            conditionInput(right + start, len);
        const float* inL = left + start;
        const float* inR = right != nullptr ? right + start : inL;
        float* xL = chunkXL;
        float* xR = chunkXR;
        float* wL = chunkWetL;
        float* wR = chunkWetR;
        anchorOscillators();

        // Which stages run in this chunk, from where their ramps stand; then every ramp's
        // values for the chunk at once.
        const bool staticOn = staticRamp.isSmoothing() || staticRamp.getTargetValue() > 0.0001f;
        const bool chorusOn = chorusRamp.isSmoothing() || chorusRamp.getTargetValue() > 0.001f;
        const bool reverseOn = reverseRamp.isSmoothing() || reverseRamp.getTargetValue() != 0.0f;
        const bool pitchOn = pitchActive;
        {
            const auto ramps = allRamps();
            float* outs[kNumRamps];
            for (int r = 0; r < kNumRamps; ++r)
                outs[r] = rampValues[r];
            Ramp::fill(ramps.data(), outs, kNumRamps, len);
        }
        const float* staticLevel = rampValues[kStaticRamp];

        // The haze, with the tape voice's clock and the static bed riding in its low-pass
        // loop: neither needs the signal. The static bed runs the engine's Random on a local
        // copy of its seed.
        if (staticOn)
            noiseSeed = (juce::uint64) rng.getSeed();
        auto haze = [&](auto withPitch, auto withStatic) HALCYRA_INLINE {
            PitchClock clock(*this);
            StaticVoice bed(*this);
            hazeBlock(inL, inR, xL, xR, rampValues[kDriveRamp], rampValues[kSmearRamp], len, [&](int i) HALCYRA_INLINE {
                if constexpr (decltype(withPitch)::value)
                    pitchPhase[i] = clock.next();
                if constexpr (decltype(withStatic)::value)
                    staticBed[i] = staticLevel[i] > 0.0001f ? bed.next() : 0.0f;
            });
        };
        if (pitchOn && staticOn)
            haze(std::true_type {}, std::true_type {});
        else if (pitchOn)
            haze(std::true_type {}, std::false_type {});
        else if (staticOn)
            haze(std::false_type {}, std::true_type {});
        else
            haze(std::false_type {}, std::false_type {});
        if (staticOn)
            rng.setSeed((juce::int64) noiseSeed);

        // The tape voice is mono from here up to the reverb.
        if (pitchOn)
        {
            for (int i = 0; i < len; ++i)
                xL[i] = 0.5f * (xL[i] + xR[i]);
            pitchHeads(xL, pitchPhase, len);
            std::copy(xL, xL + len, xR);
        }

        {
            float* mono = wL;
            for (int i = 0; i < len; ++i)
                mono[i] = 0.5f * (xL[i] + xR[i]);
            if (! reverseOn)
                reverseSkip(mono, len); // adds nothing
            else
            {
                const float* amount = rampValues[kReverseRamp];
                float* r = wR;
                reverseBlock(mono, r, len);
                for (int i = 0; i < len; ++i)
                {
                    const float v = r[i] * amount[i];
                    xL[i] += v;
                    xR[i] += v;
                }
            }
        }

        // Reverb send: high-passed at 130 Hz; the reverb turns it into the wet signal.
        reverbBlock(xL, xR, wL, wR, rampValues[kPredelayRamp], rampValues[kSizeRamp], rampValues[kShimmerRamp], len, true);

        // Dry path plus the wet signal, high-passed at 105 Hz, then chorus (y replaces x).
        // Both channels and both chorus voices share one loop.
        {
            const float* amount = rampValues[kChorusRamp];
            ChorusVoice voiceL(*this, 0), voiceR(*this, 1);
            float lpL = postLp[0], lpR = postLp[1];
            const float c = postCoef;
            for (int i = 0; i < len; ++i)
            {
                float yL = 0.55f * xL[i] + wL[i];
                float yR = 0.55f * xR[i] + wR[i];
                lpL += (yL - lpL) * c;
                lpR += (yR - lpR) * c;
                yL -= lpL;
                yR -= lpR;
                if (chorusOn && amount[i] > 0.001f)
                {
                    yL = voiceL.run(yL, amount[i]);
                    yR = voiceR.run(yR, amount[i]);
                }
                else
                {
                    voiceL.listen(yL);
                    voiceR.listen(yR);
                }
                xL[i] = yL;
                xR[i] = yR;
            }
            postLp[0] = lpL;
            postLp[1] = lpR;
        }

        if (staticOn)
        {
            for (int i = 0; i < len; ++i)
            {
                if (staticLevel[i] > 0.0001f)
                {
                    const float noise = 0.3f * staticLevel[i] * staticBed[i];
                    xL[i] += noise;
                    xR[i] += noise;
                }
            }
        }

        // Warmth, then the glue envelope in the same loop (two short chains side by side).
        const bool warm = warmth > 0.001f, glued = glue > 0.001f;
        float* gain = wL; // the wet signal is used up
        if (warm || glued)
        {
            float lpL = warmLp[0], lpR = warmLp[1], env = glueEnv;
            const float c = warmCoef, k = warmth, dryGain = 1.0f - 0.35f * k;
            for (int i = 0; i < len; ++i)
            {
                float yL = xL[i], yR = xR[i];
                if (warm)
                {
                    lpL += (yL - lpL) * c;
                    lpR += (yR - lpR) * c;
                    yL = yL * dryGain + lpL * 2.2f * k;
                    yR = yR * dryGain + lpR * 2.2f * k;
                    xL[i] = yL;
                    xR[i] = yR;
                }
                if (glued)
                {
                    const float e = juce::jmax(std::abs(yL), std::abs(yR));
                    env += (e - env) * fast::pick(e > env, 0.014f, 0.001f);
                    gain[i] = env;
                }
            }
            warmLp[0] = lpL;
            warmLp[1] = lpR;
            glueEnv = env;
        }
        if (glued)
        {
            const float makeup = 1.0f + 0.5f * glue, power = 0.6f * glue;
            for (int i = 0; i < len; ++i)
            {
                const float env = gain[i];
                gain[i] = makeup * (env > 0.15f ? fast::pow(0.15f / env, power) : 1.0f);
            }
        }

        // Mix with the untouched input, then the safety limiter.
        {
            const float* mix = rampValues[kMixRamp];
            float env = limEnv;
            for (int i = 0; i < len; ++i)
            {
                const float yL = glued ? xL[i] * gain[i] : xL[i];
                const float yR = glued ? xR[i] * gain[i] : xR[i];
                const float m = mix[i];
                const float oL = 1.5f * (yL * m + inL[i] * (1.0f - m));
                const float oR = 1.5f * (yR * m + inR[i] * (1.0f - m));
                const float limGain = limiterGain(env, juce::jmax(std::abs(oL), std::abs(oR)));
                xL[i] = oL * limGain;
                xR[i] = oR * limGain;
            }
            limEnv = env;
        }

        // Soft clip above 0.85: no state and no branches, so this loop runs in vectors.
        for (int i = 0; i < len; ++i)
        {
            xL[i] = softClip(xL[i]);
            xR[i] = softClip(xR[i]);
        }

        if (crtOn)
            crtBlock(xL, xR, len);

        const float* volume = rampValues[kOutRamp];
        for (int i = 0; i < len; ++i)
            left[start + i] = xL[i] * volume[i];
        if (right != nullptr)
            for (int i = 0; i < len; ++i)
                right[start + i] = xR[i] * volume[i];
    }
}

HALCYRA_HOT void HalcyraEngine::crtBlock(float* xL, float* xR, int n) noexcept
{
    // Sample and hold: the held pair at each sample.
    float* hL = scratchA;
    float* hR = scratchB;
    {
        int counter = holdCounter;
        float l = heldL, r = heldR;
        const int hold = crtHold;
        for (int i = 0; i < n; ++i)
        {
            if (--counter <= 0)
            {
                l = xL[i];
                r = xR[i];
                counter = hold;
            }
            hL[i] = l;
            hR[i] = r;
        }
        holdCounter = counter;
        heldL = l;
        heldR = r;
    }

    // Quantisation (no state: runs in vectors).
    const float levels = crtLevels, step = crtStep;
    for (int i = 0; i < n; ++i)
    {
        hL[i] = fast::roundHalfAway(hL[i] * levels) * step;
        hR[i] = fast::roundHalfAway(hR[i] * levels) * step;
    }
    if (crtMono)
        for (int i = 0; i < n; ++i)
            hL[i] = hR[i] = 0.5f * (hL[i] + hR[i]);

    // Squash, then the stage's own limiter: the squash envelope lags onsets, so its make-up
    // gain would lift them past the ceiling the safety limiter held before the stage.
    float env = sqEnv, limEnvOut = crtLimEnv;
    const float sq = squash, boost = 1.0f + 0.8f * squash;
    for (int i = 0; i < n; ++i)
    {
        const float qL = hL[i], qR = hR[i];
        const float eq = juce::jmax(std::abs(qL), std::abs(qR));
        env += (eq - env) * fast::pick(eq > env, 0.3f, 0.01f);
        // Exactly 1 while the envelope is at or below 0.25.
        const float g = (0.25f / juce::jmax(env, 0.25f) - 1.0f) * sq + 1.0f;
        const float oL = qL * g * boost, oR = qR * g * boost;
        const float limGain = limiterGain(limEnvOut, juce::jmax(std::abs(oL), std::abs(oR)));
        xL[i] = oL * limGain;
        xR[i] = oR * limGain;
    }
    sqEnv = env;
    crtLimEnv = limEnvOut;
}
